/*
 * A clock that moves only when told to. Sleep and Advance add to one elapsed count, and both the
 * tick counter and the local time are derived from it, so the two stay in step. Sleep does not
 * wait itself but also records the duration and calls the hook, which Advance does not. One lock
 * guards the changing state.
 */
#include "win/ManualClock.h"

#include <chrono>

namespace win {
namespace {

using Millis = std::chrono::sys_time<std::chrono::milliseconds>;

// The weekday field is not read; FromMillis works it out again from the date.
Millis ToMillis(const SYSTEMTIME& t) {
    using namespace std::chrono;
    const sys_days date{year{t.wYear} / month{t.wMonth} / day{t.wDay}};
    return date + hours{t.wHour} + minutes{t.wMinute} + seconds{t.wSecond} +
           milliseconds{t.wMilliseconds};
}

SYSTEMTIME FromMillis(Millis at) {
    using namespace std::chrono;
    // floor rounds towards the earlier day even before 1970, so the time of day left over is never
    // negative.
    const sys_days date = floor<days>(at);
    const year_month_day ymd{date};
    const hh_mm_ss time{at - date};
    // The values follow the field order of SYSTEMTIME, in which the weekday, with Sunday as 0,
    // stands between month and day.
    return {static_cast<uint16_t>(static_cast<int>(ymd.year())),
            static_cast<uint16_t>(static_cast<unsigned>(ymd.month())),
            static_cast<uint16_t>(weekday{date}.c_encoding()),
            static_cast<uint16_t>(static_cast<unsigned>(ymd.day())),
            static_cast<uint16_t>(time.hours().count()),
            static_cast<uint16_t>(time.minutes().count()),
            static_cast<uint16_t>(time.seconds().count()),
            static_cast<uint16_t>(time.subseconds().count())};
}

}  // namespace

ManualClock::ManualClock(uint32_t startTick, const SYSTEMTIME& start)
    : startTick_(startTick), startMs_(ToMillis(start).time_since_epoch().count()) {}

uint32_t ManualClock::TickCount() {
    std::lock_guard guard(lock_);
    return static_cast<uint32_t>(startTick_ + elapsed_);  // wraps like the Windows counter
}

void ManualClock::Sleep(uint32_t ms) {
    std::function<void(uint32_t)> hook;
    {
        std::lock_guard guard(lock_);
        elapsed_ += ms;
        sleeps_.push_back(ms);
        // Copied under the lock, since OnSleep may replace the hook while this call is running it.
        hook = onSleep_;
    }
    if (hook) hook(ms);  // unlocked, so that the hook may use the clock
}

SYSTEMTIME ManualClock::LocalTime() {
    std::lock_guard guard(lock_);
    const auto at = startMs_ + static_cast<int64_t>(elapsed_);
    return FromMillis(Millis{std::chrono::milliseconds{at}});
}

void ManualClock::Advance(uint32_t ms) {
    std::lock_guard guard(lock_);
    elapsed_ += ms;
}

uint64_t ManualClock::Elapsed() const {
    std::lock_guard guard(lock_);
    return elapsed_;
}

std::vector<uint32_t> ManualClock::Sleeps() const {
    std::lock_guard guard(lock_);
    return sleeps_;
}

void ManualClock::ClearSleeps() {
    std::lock_guard guard(lock_);
    sleeps_.clear();
}

void ManualClock::OnSleep(std::function<void(uint32_t ms)> hook) {
    std::lock_guard guard(lock_);
    onSleep_ = std::move(hook);
}

}  // namespace win
