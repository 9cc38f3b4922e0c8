// The program's operator new: allocations note what a failed one asked for, so that the line that
// says memory ran out can say how much was wanted (platform/AllocationFailure.h). Defined in the
// program, it serves the plug-ins it loads as well. Memory is malloc's, as the library's own
// operator new takes it, and every operator delete gives it back to free.
#include <cstdlib>
#include <new>

#include "platform/AllocationFailure.h"

void* operator new(size_t size) {
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) {
            platform::NoteFailedAllocation(size);
            throw std::bad_alloc();
        }
        handler();
    }
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
