#pragma once
// How the face corners of a mesh are split for passes that gather per normal id in parallel,
// without atomics and with a result that does not depend on the threads: the faces go in blocks
// and the ids in as many ranges, both fixed by the counts alone (HandOff.h moves the entries
// between them).
#include <algorithm>
#include <cstdint>

namespace korvane {

class CornerSplit {
public:
    CornerSplit(int faces, int ids);
    int Blocks() const { return blocks; }
    int BlockStart(int j) const { return int(int64_t(faces) * j / blocks); }
    int RangeStart(int q) const { return int(std::min<int64_t>(ids, int64_t(q) * rangeSize)); }
    int RangeOf(int id) const { return id / rangeSize; }

private:
    int faces, ids, blocks, rangeSize;
};

}  // namespace korvane
