// A virtual clock for tests and fuzz targets: a sleep returns at once, moves virtual time on by
// its length and is recorded, so that a test can check every wait exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "win/SysTime.h"

namespace win {

class ManualClock final : public Clock {
  public:
    // Virtual time starts at tick count startTick and at the local time start (its day of the
    // week is worked out from the date).
    explicit ManualClock(uint32_t startTick = 0,
                         const SYSTEMTIME& start = {2026, 1, 0, 5, 8, 0, 0, 0});

    uint32_t TickCount() override;
    void Sleep(uint32_t ms) override;
    SYSTEMTIME LocalTime() override;

    // Lets ms milliseconds pass without a sleep: time the work between sleeps takes.
    void Advance(uint32_t ms);

    // Milliseconds of virtual time since the clock was made.
    uint64_t Elapsed() const;

    // Every sleep requested so far, in order (from all threads).
    std::vector<uint32_t> Sleeps() const;

    void ClearSleeps();

    // Runs after every sleep, on the sleeping thread, once the time has moved on: what happens
    // while a waiter sleeps (work queued for the main thread, a peer's answer, a flag set).
    void OnSleep(std::function<void(uint32_t ms)> hook);

  private:
    mutable std::mutex lock_;
    const uint32_t startTick_;
    const int64_t startMs_;  // the start's local time as milliseconds since 1970-01-01
    uint64_t elapsed_ = 0;
    std::vector<uint32_t> sleeps_;
    std::function<void(uint32_t)> onSleep_;
};

}  // namespace win
