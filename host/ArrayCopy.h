#pragma once
// Copies a set of mesh arrays as one job: every destination is sized first, then all bytes are
// copied in chunks spread over TBB's threads. Copying a large mesh is bound by memory bandwidth,
// which one core cannot use up.
#include <cstddef>
#include <type_traits>
#include <vector>

#include "host/MeshArray.h"

// to gets from's size; its elements are left as they were or uninitialised.
template <class T>
void SizeLike(MeshArray<T>& to, const MeshArray<T>& from) {
    if (to.size() == from.size()) return;
    to.clear();  // no copy of the old elements when the array grows
    to.resize(from.size());
}

class ArrayCopy {
public:
    template <class T>
    void Add(MeshArray<T>& to, const MeshArray<T>& from) {
        static_assert(std::is_trivially_copyable_v<T>);
        SizeLike(to, from);
        if (!from.empty()) AddBytes(to.data(), from.data(), from.size() * sizeof(T));
    }

    void Run() const;

private:
    struct Span {
        void* to;
        const void* from;
        size_t bytes;
    };
    void AddBytes(void* to, const void* from, size_t bytes);

    std::vector<Span> spans;
    size_t totalBytes = 0;
};

// One array on its own.
template <class T>
void CopyArray(MeshArray<T>& to, const MeshArray<T>& from) {
    ArrayCopy copy;
    copy.Add(to, from);
    copy.Run();
}
