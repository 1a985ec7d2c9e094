// The system clock, the virtual clock of the tests, and putting one in place of the other.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "win/ManualClock.h"
#include "win/SysTime.h"

namespace {

TEST(ClockTest, SystemSleepLastsItsTimeAndTheTickCountFollows) {
    const auto before = std::chrono::steady_clock::now();
    // The difference taken below is cut to 32 bits, so it stays right when the counter wraps
    // during the sleep.
    const uint32_t start = win::GetTickCount();
    win::Sleep(50);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    // The Windows counter moves in steps of up to 16 ms.
    EXPECT_GE(static_cast<uint32_t>(win::GetTickCount() - start), 50u - 16u);
    const win::SYSTEMTIME now = win::GetLocalTime();
    EXPECT_TRUE(now.wMonth >= 1 && now.wMonth <= 12 && now.wDay >= 1 && now.wDay <= 31);
    EXPECT_LE(now.wDayOfWeek, 6);
    EXPECT_LE(now.wMilliseconds, 999);
}

// Sleep and GetTickCount go to the clock put in place last. The inner one runs from 5000 to 5007
// while the outer stands still, so the outer then reads 1000 + 3 = 1003.
TEST(ClockTest, ScopedClocksNestAndRestore) {
    win::ManualClock outer(1000), inner(5000);
    {
        win::ScopedClock useOuter(outer);
        EXPECT_EQ(win::GetTickCount(), 1000u);
        {
            win::ScopedClock useInner(inner);
            win::Sleep(7);
            EXPECT_EQ(win::GetTickCount(), 5007u);
        }
        win::Sleep(3);
        EXPECT_EQ(win::GetTickCount(), 1003u);
    }
    // Compared by address: the very same system clock must be back once both scopes have ended.
    EXPECT_EQ(&win::CurrentClock(), &win::SystemClock());
    EXPECT_EQ(outer.Sleeps(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(inner.Sleeps(), (std::vector<uint32_t>{7}));
}

// The start is 16 below the wrap at 2^32. 10 + 5 + 0 + 20 = 35 ms pass, so the tick count ends at
// 35 - 16 = 19, while Elapsed does not wrap.
TEST(ClockTest, ManualSleepsRecordAndTicksWrap) {
    win::ManualClock clock(0xFFFFFFF0u);
    clock.Sleep(10);
    clock.Advance(5);  // time passes, but nobody slept
    clock.Sleep(0);
    clock.Sleep(20);
    EXPECT_EQ(clock.TickCount(), 19u);
    EXPECT_EQ(clock.Elapsed(), 35u);
    // A sleep of 0 is recorded as well, but Advance is not.
    EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{10, 0, 20}));
    clock.ClearSleeps();
    EXPECT_TRUE(clock.Sleeps().empty());
    // Clearing the record must not turn back the time.
    EXPECT_EQ(clock.Elapsed(), 35u);
}

TEST(ClockTest, ManualLocalTimeRunsOverDayMonthAndYear) {
    // Wednesday, 31 December 2025, 23:59:59.990.
    win::ManualClock clock(0, {2025, 12, 0, 31, 23, 59, 59, 990});
    // The weekday was given as 0 (Sunday) above, yet 3 is expected: the clock works it out from
    // the date.
    EXPECT_EQ(clock.LocalTime().wDayOfWeek, 3);
    // 990 + 25 = 1015 ms leaves 15 ms and carries one second through minute, hour, day, month and
    // year, to Thursday, 1 January 2026.
    clock.Sleep(25);
    const win::SYSTEMTIME t = clock.LocalTime();
    const uint16_t fields[] = {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                               t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
    EXPECT_EQ(std::vector<uint16_t>(std::begin(fields), std::end(fields)),
              (std::vector<uint16_t>{2026, 1, 4, 1, 0, 0, 0, 15}));
}

TEST(ClockTest, ManualClockTakesSleepsFromManyThreads) {
    win::ManualClock clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) clock.Sleep(2);
        });
    }
    // All threads must be joined before the totals are read: 4 x 250 = 1000 sleeps of 2 ms make
    // 2000 ms, and a lost update would show as less.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clock.Sleeps().size(), 1000u);
    EXPECT_EQ(clock.Elapsed(), 2000u);
}

}  // namespace
