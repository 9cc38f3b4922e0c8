/*
 * Tests a counting semaphore with an upper limit: a release that would pass the limit fails as a
 * whole, taking makes room again, and a release on another thread ends an endless wait. The count
 * is measured with Drain, which empties the semaphore, so it comes last in each test.
 */
#include "platform/Semaphore.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::Semaphore;

// A wait of 0 does not block but fails once the count is zero, so the number of successful waits
// is the count before the call.
int Drain(Semaphore& semaphore) {
    int taken = 0;
    while (semaphore.Wait(0)) ++taken;
    return taken;
}

TEST(Semaphore, ReleasePastTheMaximumFailsWithTooManyPosts) {
    struct Case {
        int32_t initial;
        int32_t maximum;
        int32_t release;
        bool succeeds;
        int countAfter;
    };
    // A refused release adds nothing: 3 + 3 passes the maximum of 5, and the count stays 3 rather
    // than rising to 5.
    const Case cases[] = {
        {0, 1000, 1, true, 1},      {0, 1000, 1000, true, 1000},  {0, 1000, 1001, false, 0},
        {999, 1000, 1, true, 1000}, {1000, 1000, 1, false, 1000}, {3, 5, 3, false, 3},
        {0, 1, 1, true, 1},         {1, 1, 1, false, 1},
    };
    for (const Case& c : cases) {
        Semaphore semaphore(c.initial, c.maximum);
        ASSERT_TRUE(semaphore.IsValid());
        const platform::SemaphoreRelease result = semaphore.Release(c.release);
        EXPECT_EQ(static_cast<bool>(result), c.succeeds) << c.initial << "+" << c.release;
        if (!c.succeeds) {
            EXPECT_EQ(result.error, platform::kErrorTooManyPosts);
            EXPECT_EQ(result.reason, "too many posts");
        }
        EXPECT_EQ(Drain(semaphore), c.countAfter) << c.initial << "+" << c.release;
    }
}

TEST(Semaphore, TakingMakesRoomForReleasesAgain) {
    Semaphore semaphore(0, 2);
    ASSERT_TRUE(semaphore.Release(2));
    // The count is at its maximum of 2, so even one more is refused until the wait below brings it
    // down to 1.
    EXPECT_FALSE(semaphore.Release());
    ASSERT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Release());
    EXPECT_EQ(Drain(semaphore), 2);
}

TEST(Semaphore, ReleaseOnAnotherThreadWakesAnEndlessWait) {
    Semaphore semaphore(0, 1);
    // Either thread may come first. If the release wins, the count is already 1 and the wait
    // returns at once; in both orders the wait uses it up and leaves 0.
    std::thread releaser([&semaphore] { semaphore.Release(); });
    EXPECT_TRUE(semaphore.Wait(platform::kInfinite));
    releaser.join();
    EXPECT_EQ(Drain(semaphore), 0);
}

}  // namespace
