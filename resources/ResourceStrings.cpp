/*
 * Hands out the library's strings by id from the built-in table. GetString copies into a ring of
 * static buffers shared by all threads and needs the instance set at process attach, while
 * GetStringObject returns an owned string and does not look at the instance.
 */
#include "resources/ResourceStrings.h"

#include <atomic>
#include <cwchar>

#include "resources/StringTable.h"

namespace {
constexpr int kRingSize = 4;
constexpr int kBufferChars = 256;
wchar_t ring[kRingSize][kBufferChars];
std::atomic<unsigned> slotCounter{0};
std::atomic<void*> resourceInstance{nullptr};
}  // namespace

void SetResourceInstance(void* instance) { resourceInstance = instance; }
void* GetResourceInstance() { return resourceInstance.load(); }

const wchar_t* GetString(int id) {
    if (!resourceInstance.load()) return nullptr;
    const wchar_t* text = StringTableText(id);
    if (!text) return nullptr;
    // The atomic counter gives concurrent callers different slots. Its wrap to 0 keeps the order,
    // as the unsigned range is a multiple of 4.
    wchar_t* buffer = ring[slotCounter++ % kRingSize];
    std::wcsncpy(buffer, text, kBufferChars - 1);
    // wcsncpy writes no terminator when the text fills the 255 characters it may copy.
    buffer[kBufferChars - 1] = L'\0';
    return buffer;
}

std::wstring GetStringObject(int id) {
    // Not limited to the ring's buffer size, so a text of any length comes back whole.
    const wchar_t* text = StringTableText(id);
    return text ? std::wstring(text) : std::wstring();
}
