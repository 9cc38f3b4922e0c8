/*
 * Checks SleepEx, which runs the calls waiting in an ApcQueue on the thread that sleeps, and
 * WaitAny, which takes one signal out of several objects. Calls reach the queue from another
 * thread or from a source tied to a descriptor, and their effects are read once the sleep has
 * returned. A time-out of 0 polls, giving kWaitTimeout when nothing is ready.
 */
#include "platform/AlertableWait.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Semaphore.h"

namespace {

using platform::ApcQueue;

TEST(AlertableWait, QueuedCallsRunInOrderOnTheWaitingThread) {
    ApcQueue queue;
    std::vector<int> ran;
    const std::thread::id waiter = std::this_thread::get_id();
    std::thread other([&] {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.Queue([&ran, i, waiter] {
                EXPECT_EQ(std::this_thread::get_id(), waiter);
                ran.push_back(i);
            }));
        }
    });
    // Joining first puts all three calls in the queue, so one sleep has to run them all and the
    // next must find none.
    other.join();
    EXPECT_EQ(platform::SleepEx(platform::kInfinite, queue), platform::kWaitIoCompletion);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(platform::SleepEx(0, queue), platform::kWaitTimeout);
}

TEST(AlertableWait, ACallFromAnotherThreadWakesAnEndlessSleep) {
    ApcQueue queue;
    bool ran = false;
    std::thread other([&] { queue.Queue([&ran] { ran = true; }); });
    // The call runs inside SleepEx on this thread, so ran needs no lock.
    while (!ran)
        EXPECT_EQ(platform::SleepEx(platform::kInfinite, queue), platform::kWaitIoCompletion);
    other.join();
}

TEST(AlertableWait, WaitAnyTakesTheFirstSignalledObject) {
    platform::Event stop(platform::Event::Kind::AutoReset);
    platform::Semaphore notices(0, 10);
    platform::Waitable* objects[] = {&stop, &notices};
    EXPECT_EQ(platform::WaitAny(objects, 0), platform::kWaitTimeout);
    ASSERT_TRUE(notices.Release(2));
    // Two counts were released and this takes one. With both objects signalled the lower index
    // wins, then the second count gives 1 again, and the last wait times out.
    EXPECT_EQ(platform::WaitAny(objects, 0), 1);
    stop.Set();
    EXPECT_EQ(platform::WaitAny(objects, platform::kInfinite), 0);
    EXPECT_EQ(platform::WaitAny(objects, platform::kInfinite), 1);
    EXPECT_EQ(platform::WaitAny(objects, 1), platform::kWaitTimeout);
}

TEST(AlertableWait, ASourceRunsWhenItsDescriptorIsReady) {
    ApcQueue queue;
    platform::Event ready(platform::Event::Kind::AutoReset);
    int runs = 0;
    // The source takes the signal itself, so runs counts the calls that found the event set.
    queue.AddSource(ready.Descriptor(), [&] { runs += ready.TryTake() ? 1 : 0; });
    EXPECT_EQ(platform::SleepEx(0, queue), platform::kWaitTimeout);
    ready.Set();
    EXPECT_EQ(platform::SleepEx(platform::kInfinite, queue), platform::kWaitIoCompletion);
    EXPECT_EQ(runs, 1);
    queue.RemoveSource(ready.Descriptor());
    ready.Set();
    EXPECT_EQ(platform::SleepEx(0, queue), platform::kWaitTimeout);
    EXPECT_EQ(runs, 1);
}

}  // namespace
