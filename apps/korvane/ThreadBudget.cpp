#include "ThreadBudget.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "platform/SystemInfo.h"

namespace {

// A worker costs its stack and, with it, address space for its own heap; a thread per this much of
// the limit keeps that cost a few percent of it.
constexpr unsigned long long kLimitBytesPerThread = 48ull << 20;

}  // namespace

ThreadBudget::ThreadBudget() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    // Each further malloc arena reserves 64 MiB of address space: the threads share the first.
    ::mallopt(M_ARENA_MAX, 1);
    const int threads = int(std::clamp<unsigned long long>(limit.rlim_cur / kLimitBytesPerThread, 1,
                                                 static_cast<unsigned long long>(platform::ProcessorCount())));
    control = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, size_t(threads));
    // Starts the workers now: one task a thread, each waiting until every thread has joined (or a
    // few seconds have passed on a machine too busy to run them). Started workers stay.
    std::atomic<int> joined{0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    tbb::parallel_for(
        tbb::blocked_range<int>(0, threads, 1),
        [&](const tbb::blocked_range<int>&) {
            ++joined;
            while (joined.load() < threads && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        },
        tbb::simple_partitioner());
}

ThreadBudget::~ThreadBudget() = default;
