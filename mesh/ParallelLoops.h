#pragma once
// The kernels' loop shapes over TBB's workers.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/partitioner.h>

namespace korvane {

// Below this many elements a loop runs on the calling thread.
constexpr int kParallelElements = 4096;

// Over count elements: a small mesh is blended sooner than the workers wake (and spin) for it.
template <class Body>
void ParallelFor(int count, const Body& body) {
    if (count < kParallelElements) return body(tbb::blocked_range<int>(0, count, 1));
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), body, tbb::auto_partitioner());
}

// Over blocks that each hold thousands of elements: only a single block runs here.
template <class Body>
void ParallelForBlocks(int blocks, const Body& body) {
    if (blocks <= 1) return body(tbb::blocked_range<int>(0, blocks, 1));
    tbb::parallel_for(tbb::blocked_range<int>(0, blocks, 1), body, tbb::auto_partitioner());
}

// Two independent parts of a blend of count elements side by side, so that the workers that finish
// one (bound by memory) help with the other (bound by the processors): one join, not two.
template <class First, class Second>
void ParallelPair(int count, const First& first, const Second& second) {
    if (count < kParallelElements) {
        first();
        second();
        return;
    }
    tbb::parallel_invoke(first, second);
}

}  // namespace korvane
