#include "mesh/CornerSplit.h"

#include <algorithm>

namespace korvane {

namespace {
// Enough blocks for a large pool to share, few enough that blocks × ranges lists stay cheap.
constexpr int kBlockFaces = 4096;
constexpr int kMaxBlocks = 256;
}  // namespace

CornerSplit::CornerSplit(int faces, int ids)
    : faces(faces),
      ids(ids),
      blocks(std::clamp(faces / kBlockFaces, 1, kMaxBlocks)),
      rangeSize(std::max(1, int((int64_t(ids) + blocks - 1) / blocks))) {}

}  // namespace korvane
