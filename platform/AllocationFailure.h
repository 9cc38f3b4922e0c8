#pragma once
// What an allocation that failed asked for, for the one line that says a command ran out of
// memory. A host program's operator new notes each failed request; any code may note a failed
// mapping or reservation of its own.
#include <cstddef>
#include <string>

namespace platform {

void NoteFailedAllocation(size_t bytes);
// The largest request that failed in this process so far; 0 when none has.
size_t LargestFailedAllocation();
// "out of memory (needs about N MB)" with the largest failed request, or "out of memory" when
// none was noted.
std::string OutOfMemoryText();

}  // namespace platform
