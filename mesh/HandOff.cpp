#include "mesh/HandOff.h"

#include <algorithm>

namespace {
// Enough blocks for a large pool to share, few enough that blocks × ranges lists stay cheap.
constexpr int kBlockFaces = 4096;
constexpr int kMaxBlocks = 256;
}  // namespace

CornerSplit::CornerSplit(int faces, int ids)
    : faces(faces), ids(ids), blocks(std::clamp(faces / kBlockFaces, 1, kMaxBlocks)) {}

int CornerSplit::RangeOf(int id) const {
    int q = int(int64_t(id) * blocks / std::max(ids, 1));
    while (q + 1 < blocks && RangeStart(q + 1) <= id) ++q;
    while (q > 0 && RangeStart(q) > id) --q;
    return q;
}
