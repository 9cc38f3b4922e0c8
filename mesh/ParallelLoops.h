#pragma once
// The kernels' two loop shapes over TBB's workers.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

// Over count elements: a small mesh is blended sooner than the workers wake (and spin) for it.
template <class Body>
void ParallelFor(int count, const Body& body) {
    if (count < 4096) return body(tbb::blocked_range<int>(0, count, 1));
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), body, tbb::auto_partitioner());
}

// Over blocks that each hold thousands of elements: only a single block runs here.
template <class Body>
void ParallelForBlocks(int blocks, const Body& body) {
    if (blocks <= 1) return body(tbb::blocked_range<int>(0, blocks, 1));
    tbb::parallel_for(tbb::blocked_range<int>(0, blocks, 1), body, tbb::auto_partitioner());
}
