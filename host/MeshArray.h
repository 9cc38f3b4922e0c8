#pragma once
// A vector whose resize leaves new elements uninitialised: importers and blends size their arrays
// once and write every element, so zero-filling hundreds of megabytes first would be wasted work.
#include <memory>
#include <type_traits>
#include <vector>

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    // Point3, Face and the like carry default member values, so even default-initialising them
    // writes memory; they are implicit-lifetime types, so their storage needs no construction.
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        if constexpr (!(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>))
            ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using MeshArray = std::vector<T, DefaultInitAllocator<T>>;
