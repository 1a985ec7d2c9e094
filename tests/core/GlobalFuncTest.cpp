/*
 * Checks the tick arithmetic, the message-handling delay and the lifetime of the global helper
 * object. The delay tests run on a manual clock, where a sleep moves the counter at once and is
 * recorded, so the number of steps can be compared exactly. The elapsed-time rule tested first
 * also explains the step counts expected across the counter's wrap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mdlGlobalFunc.h"
#include "vcl/Forms.h"
#include "win/ManualClock.h"

namespace {

// Once the counter has wrapped, the result is the distance to the maximum plus the new value: from
// 4294967280 to 16 that is 15 + 16 = 31, one less than the true 32.
TEST(GlobalFuncTest, ElapsedMsAcrossTheWrap) {
    TGlobalFunc func;
    struct Case {
        uint32_t start, now, elapsed;
    } cases[] = {
        {10, 30, 20},
        {7, 7, 0},
        {4294967280u, 16, 31},
        {4294967295u, 0, 0},
        {0, 4294967295u, 4294967295u},
    };
    for (const auto& c : cases) EXPECT_EQ(func.ElapsedMs(c.start, c.now), c.elapsed);
}

using Sleeps = std::vector<uint32_t>;

// The wait ends only when the elapsed time is greater than the time asked for. For 50 ms the first
// check reads exactly 50 and goes on, so two steps are needed; 500 ms ends at 550, after eleven.
TEST(GlobalFuncTest, DelayTickChecksEvery50MsUntilMoreThanItsTimeHasPassed) {
    struct Case {
        uint32_t startTick, ms;
        size_t steps;
    } cases[] = {
        {1000, 0, 1},  // the first check after the counter has moved
        {1000, 49, 1},
        {1000, 50, 2},
        {1000, 500, 11},
        // Across the wrap, the elapsed time reads one less: 49 after the first step.
        {0xFFFFFFF0u, 49, 2},
    };
    for (const auto& c : cases) {
        win::ManualClock clock(c.startTick);
        win::ScopedClock use(clock);
        TGlobalFunc().DelayTick(c.ms);
        EXPECT_EQ(clock.Sleeps(), Sleeps(c.steps, 50)) << c.startTick << " " << c.ms;
    }
}

// The delay measures the clock and does not count its steps. Each round takes 50 ms of sleep plus
// 120 ms of handling, so three rounds are enough where an idle wait of 500 ms takes eleven.
TEST(GlobalFuncTest, DelayTickHandlesMessagesAndCountsTheirTime) {
    vcl::Application->Initialize();
    win::ManualClock clock;
    win::ScopedClock use(clock);
    std::vector<size_t> handledAfterStep;
    // A click arrives during every step; handling it takes 120 ms.
    clock.OnSleep([&](uint32_t) {
        vcl::Application->Post([&] {
            handledAfterStep.push_back(clock.Sleeps().size());
            clock.Advance(120);
        });
    });
    TGlobalFunc().DelayTick(500);
    // Checks at 170, 340 and 510 ms.
    EXPECT_EQ(clock.Sleeps(), Sleeps(3, 50));
    EXPECT_EQ(handledAfterStep, (std::vector<size_t>{1, 2, 3}));
}

// A second creation keeps the existing object, so pointers to it stay valid, and freeing sets the
// global to null, which makes a repeated free harmless.
TEST(GlobalFuncTest, CreateAndFreeAreIdempotent) {
    CreateGlobalFunc();
    TGlobalFunc* first = GlobalFunc;
    ASSERT_NE(first, nullptr);
    CreateGlobalFunc();
    EXPECT_EQ(GlobalFunc, first);
    FreeGlobalFunc();
    EXPECT_EQ(GlobalFunc, nullptr);
    FreeGlobalFunc();
    EXPECT_EQ(GlobalFunc, nullptr);
    bool flag = true;
    String text = u"x";
    TGlobalFunc().SetBool(flag, false);
    TGlobalFunc().SetStr(text, u"");
    EXPECT_FALSE(flag);
    EXPECT_EQ(text, u"");
}

}  // namespace
