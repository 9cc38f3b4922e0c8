/*
 * Checks how many waits a signalled Event lets through, and that a Set on another thread ends an
 * endless wait. An auto-reset event is cleared by the wait that takes it, and repeated sets do not
 * add up. A manual-reset event stays signalled through repeated waits.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::Event;

TEST(Event, TakesAsItsKindSays) {
    struct Case {
        const char* name;
        Event::Kind kind;
        bool initiallySignalled;
        int sets;
        int takes;  // how many zero-time-out waits succeed in a row
    };
    const Case cases[] = {
        {"auto, never set", Event::Kind::AutoReset, false, 0, 0},
        {"auto, initially set", Event::Kind::AutoReset, true, 0, 1},
        {"auto, set once", Event::Kind::AutoReset, false, 1, 1},
        {"auto, set three times lets one wait through", Event::Kind::AutoReset, false, 3, 1},
        {"manual, never set", Event::Kind::ManualReset, false, 0, 0},
        {"manual, set stays set", Event::Kind::ManualReset, false, 2, 5},
        {"manual, initially set", Event::Kind::ManualReset, true, 0, 5},
    };
    for (const Case& c : cases) {
        Event event(c.kind, c.initiallySignalled);
        ASSERT_TRUE(event.IsValid());
        for (int i = 0; i < c.sets; ++i) event.Set();
        // Counting stops at 5, so a 5 in the table means that the waits kept succeeding.
        int takes = 0;
        while (takes < 5 && event.Wait(0)) ++takes;
        EXPECT_EQ(takes, c.takes) << c.name;
    }
}

TEST(Event, SetOnAnotherThreadWakesAnEndlessWait) {
    Event event(Event::Kind::AutoReset);
    // Either order works: a Set that comes before the Wait stays signalled until the wait takes
    // it.
    std::thread setter([&event] { event.Set(); });
    EXPECT_TRUE(event.Wait(platform::kInfinite));
    setter.join();
}

}  // namespace
