#pragma once
// A counting semaphore with a maximum count (CreateSemaphoreW). Release may be called from any
// thread; a release that would pass the maximum fails and leaves the count as it was.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/AlertableWait.h"

namespace platform {

// The failure of a release past the maximum (ERROR_TOO_MANY_POSTS).
inline constexpr uint32_t kErrorTooManyPosts = 298;
inline constexpr std::string_view kTooManyPostsText = "too many posts";

struct SemaphoreRelease {
    uint32_t error = 0;       // 0 on success
    std::string_view reason;  // empty on success
    explicit operator bool() const { return error == 0; }
};

class Semaphore final : public Waitable {
public:
    // IsValid is false when the system gave no descriptor; every release then fails.
    Semaphore(int32_t initialCount, int32_t maximumCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    bool IsValid() const { return descriptor >= 0; }
    // Adds count (ReleaseSemaphore).
    SemaphoreRelease Release(int32_t count = 1);
    // True when one count was taken within timeoutMs (WaitForSingleObject).
    bool Wait(uint32_t timeoutMs);

    int Descriptor() const override { return descriptor; }
    bool TryTake() override;

private:
    const int32_t maximum;
    // Never below the descriptor's counter, so that counter never passes the maximum.
    std::atomic<int32_t> count;
    int descriptor;
};

}  // namespace platform
