/*
 * Checks a bounded queue of change notices: their order, the semaphore count that wakes the
 * reader, and the discard when a push exceeds the capacity. Each test pushes and pops on its own
 * thread, so zero-length waits show whether a count is left without blocking.
 */
#include "watch/ChangeQueue.h"

#include <gtest/gtest.h>

#include "watch/FileWatch.h"

using korvane::ChangeNotification;
using korvane::ChangeQueue;
using korvane::FileWatch;

namespace {

std::vector<ChangeNotification> PopAll(ChangeQueue& queue) {
    std::vector<ChangeNotification> notices;
    ChangeNotification notice;
    while (queue.Pop(notice.action, notice.path)) notices.push_back(notice);
    return notices;
}

TEST(ChangeQueue, HandsOutNoticesInOrder) {
    ChangeQueue queue(FileWatch::kQueueCapacity);
    queue.Push(1, L"/a\\x.obj");
    queue.Push(3, L"/a\\y.obj");
    queue.Push(2, L"/a\\x.obj");
    const std::vector<ChangeNotification> notices = PopAll(queue);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].action, 1u);
    EXPECT_EQ(notices[1].path, L"/a\\y.obj");
    EXPECT_EQ(notices[2].action, 2u);
    EXPECT_FALSE(queue.Overflowed());
}

TEST(ChangeQueue, AnEmptyPopLeavesNoCountBehind) {
    ChangeQueue queue(4);
    queue.Push(3, L"/a\\x.obj");
    EXPECT_EQ(PopAll(queue).size(), 1u);  // taken without waiting on the count
    // The loop in PopAll ends on an empty pop; a count left after that would wake the dispatch
    // thread for nothing.
    EXPECT_FALSE(queue.Semaphore().Wait(0));
}

TEST(ChangeQueue, OverflowDiscardsEverythingQueued) {
    struct Case {
        int32_t capacity;
        int pushes;
        bool overflows;
    };
    // Exactly full is not yet an overflow: capacity 3 takes three pushes and the fourth overflows,
    // and kQueueCapacity takes 1000 but not 1001.
    const Case cases[] = {{3, 3, false},
                          {3, 4, true},
                          {FileWatch::kQueueCapacity, 1000, false},
                          {FileWatch::kQueueCapacity, 1001, true}};
    for (const Case& c : cases) {
        ChangeQueue queue(c.capacity);
        for (int i = 0; i < c.pushes; ++i) queue.Push(3, L"/a\\f" + std::to_wstring(i));
        ASSERT_TRUE(queue.Semaphore().Wait(0));  // the dispatch thread's wake
        EXPECT_EQ(queue.Overflowed(), c.overflows) << c.pushes;
        if (!c.overflows) continue;
        // The flag is read before this pop, because it is down again afterwards.
        EXPECT_TRUE(PopAll(queue).empty());
        EXPECT_FALSE(queue.Semaphore().Wait(0));
        EXPECT_FALSE(queue.Overflowed());
        // The queue works again afterwards.
        queue.Push(1, L"/a\\again");
        EXPECT_TRUE(queue.Semaphore().Wait(0));
        EXPECT_EQ(PopAll(queue).size(), 1u);
    }
}

}  // namespace
