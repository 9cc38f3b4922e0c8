#pragma once
// An event (CreateEventW): auto-reset events let one wait through per Set, manual-reset events
// stay signalled. Set may be called from any thread.
#include "platform/AlertableWait.h"

namespace platform {

class Event final : public Waitable {
public:
    enum class Kind { AutoReset, ManualReset };

    // IsValid is false when the system gave no descriptor (CreateEventW returning null).
    explicit Event(Kind kind, bool initiallySignalled = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool IsValid() const { return descriptor >= 0; }
    void Set();
    // True when the event was taken within timeoutMs (WaitForSingleObject).
    bool Wait(uint32_t timeoutMs);

    int Descriptor() const override { return descriptor; }
    bool TryTake() override;

private:
    Kind kind;
    int descriptor;
};

}  // namespace platform
