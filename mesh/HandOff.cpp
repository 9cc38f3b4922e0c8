#include "mesh/HandOff.h"

#include <tbb/task_arena.h>

namespace {
// Fewer faces or ids than these are not worth a task of their own.
constexpr int kMinBlockFaces = 1024;
constexpr int kMinRangeIds = 256;
}  // namespace

CornerSplit::CornerSplit(int faces, int ids) : faces(faces), ids(ids) {
    const int threads = tbb::this_task_arena::max_concurrency();
    blocks = std::clamp(faces / kMinBlockFaces, 1, 4 * threads);
    ranges = std::clamp(ids / kMinRangeIds, 1, 2 * threads);
    rangeSize = std::max(1, int((int64_t(ids) + ranges - 1) / ranges));
}
