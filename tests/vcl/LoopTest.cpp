// Timers on the virtual clock, the loop, ProcessMessages and threads with their call-over to
// the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "VclFixture.h"
#include "vcl/Classes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Input.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace {

// One run of a timer's handler: which timer, and the virtual time at that moment.
struct Tick {
    int timer;
    uint64_t at;
    bool operator==(const Tick& other) const { return timer == other.timer && at == other.at; }
};

class TimerTest : public VclTest {
  protected:
    vcl::TTimer* MakeTimer(int id, unsigned interval) {
        // Owned by the form and running from the start: it is never enabled by hand.
        auto* timer = new vcl::TTimer(form);
        timer->SetInterval(interval);
        // The clock is read inside the handler, so a tick carries its own due time and not the end
        // of the advance it fell into.
        timer->OnTimer = [this, id](vcl::TComponent*) { ticks.push_back({id, backend().Now()}); };
        return timer;
    }
    std::vector<Tick> ticks;
};

TEST_F(TimerTest, TimersFireInOrderOfDueTime) {
    MakeTimer(1, 30);
    MakeTimer(2, 20);
    auto* off = MakeTimer(3, 10);
    off->SetEnabled(false);
    MakeTimer(4, 0);  // an interval of 0 never fires
    backend().AdvanceTime(60);
    // Counted from the start, timer 2 fires at 20, 40 and 60 and timer 1 at 30 and 60, so Now() -
    // 40 is 20. At 60 both are due and timer 1 goes first.
    EXPECT_EQ(ticks, (std::vector<Tick>{{2, backend().Now() - 40},
                                        {1, backend().Now() - 30},
                                        {2, backend().Now() - 20},
                                        {1, backend().Now()},
                                        {2, backend().Now()}}));
}

TEST_F(TimerTest, ChangingIntervalOrEnabledWhileRunningStartsTheCountAnew) {
    const uint64_t start = backend().Now();
    vcl::TTimer* timer = MakeTimer(1, 100);
    backend().AdvanceTime(50);
    // Half of the 100 ms has passed, but the count begins again: the tick comes at 50 + 10 = 60.
    timer->SetInterval(10);
    backend().AdvanceTime(15);
    timer->SetEnabled(false);
    backend().AdvanceTime(100);
    // Stopped at 65 and started at 165, it fires at 175; nothing is made up for the time it was
    // off.
    timer->SetEnabled(true);
    backend().AdvanceTime(10);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1, start + 60}, {1, start + 175}}));
    delete timer;  // a freed timer stops
    backend().AdvanceTime(100);
    EXPECT_EQ(ticks.size(), 2u);
}

// The self-test lock's pattern: a 10 ms tick lengthens its own interval, the next one ends it.
TEST_F(TimerTest, AHandlerRearmsAndStopsItsOwnTimer) {
    auto* lock = new vcl::TTimer(form);
    lock->SetEnabled(false);
    lock->SetInterval(10);
    std::vector<uint64_t> at;
    lock->OnTimer = [&](vcl::TComponent*) {
        at.push_back(backend().Now());
        // The interval doubles as the state: 2000 means the first tick has already been and this
        // is the closing one. Putting it back to 10 readies the timer for its next use.
        if (lock->Interval() == 2000) {
            lock->SetInterval(10);
            lock->SetEnabled(false);
            return;
        }
        lock->SetInterval(2000);
    };
    const uint64_t start = backend().Now();
    lock->SetEnabled(true);
    // Far beyond the second tick at 10 + 2000 = 2010, so a timer that failed to stop would show up
    // as further entries.
    backend().AdvanceTime(5000);
    EXPECT_EQ(at, (std::vector<uint64_t>{start + 10, start + 2010}));
    EXPECT_FALSE(lock->Enabled());
    EXPECT_EQ(lock->Interval(), 10u);
    EXPECT_FALSE(backend().TimerRunning(*lock));
}

TEST_F(TimerTest, AFailingTickIsReportedAndTheTimerGoesOn) {
    auto* timer = new vcl::TTimer(form);
    timer->SetInterval(10);
    int count = 0;
    timer->OnTimer = [&](vcl::TComponent*) {
        // Counts before throwing, so the failure happens once and the ticks at 20 and 30 succeed.
        if (++count == 1) throw std::runtime_error("tick failed");
    };
    backend().AdvanceTime(30);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(backend().Errors(), std::vector<String>{u"tick failed"});
}

TEST_F(TimerTest, RunMovesTheClockToTheNextTimerUntilTerminated) {
    vcl::Application->SetMainForm(form);
    vcl::TTimer* timer = MakeTimer(1, 500);
    int runs = 0;
    // Replaces the recording handler that MakeTimer installed.
    timer->OnTimer = [&](vcl::TComponent*) {
        if (++runs == 3) vcl::Application->Terminate();
    };
    const uint64_t start = backend().Now();
    vcl::Application->Run();
    EXPECT_EQ(runs, 3);
    // Three intervals of 500 on the virtual clock; Run does not wait for them in real time.
    EXPECT_EQ(backend().Now(), start + 1500);
    EXPECT_TRUE(form->Visible());  // Run shows the main form
}

// A wait that keeps handling messages, as DelayMs does: sleeps in steps, then pumps.
template <typename Done>
bool WaitPumping(Done done) {
    // Measured in real time, so a condition that never comes true fails the test instead of
    // hanging it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Sleeping alone would not do: a worker inside Synchronize is waiting for the main thread
        // to run its function.
        vcl::Application->ProcessMessages();
    }
    return true;
}

TEST_F(VclTest, ProcessMessagesServesNativeInputQueuedWorkAndRealTimeTimers) {
    auto* button = Add<vcl::TButton>(0, 0, 80, 30);
    form->Show();
    int clicks = 0;
    button->OnClick = [&](vcl::TComponent*) { ++clicks; };
    // Only queued here; the click takes effect when the messages are processed.
    backend().PostInput([&] { vcl::input::Click(*button); });
    EXPECT_EQ(clicks, 0);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);

    // WaitPumping lets real time pass and never advances the virtual clock, so without this the
    // timer would not become due.
    backend().SetClockFollowsRealTime(true);
    auto* timer = new vcl::TTimer(form);
    timer->SetInterval(20);
    int ticks = 0;
    timer->OnTimer = [&](vcl::TComponent*) { ++ticks; };
    EXPECT_TRUE(WaitPumping([&] { return ticks >= 3; }));
    backend().SetClockFollowsRealTime(false);
}

// A worker as the window's workers are: created suspended, frees itself, hands results over.
class Worker : public vcl::TThread {
  public:
    Worker(std::vector<int>& results, std::atomic<int>& freed, int id)
        : results_(results), freed_(freed), id_(id) {
        FreeOnTerminate = true;
    }
    // Raised from the destructor, so the test can tell that a worker has really been freed. Atomic
    // because the test reads it while workers run.
    ~Worker() override { freed_.fetch_add(1); }

  protected:
    void Execute() override {
        // Synchronize returns after the function has run, so capturing this is sound here. Run on
        // any other thread it would add nothing, and the test would miss the id.
        Synchronize([this] {
            if (vcl::Application->IsMainThread()) results_.push_back(id_);
        });
        // Queued work outlives a thread that frees itself: it takes what it needs along.
        Queue([&results = results_, id = id_] { results.push_back(-id); });
    }

  private:
    std::vector<int>& results_;  // main thread only
    std::atomic<int>& freed_;
    int id_;
};

TEST_F(VclTest, ThreadsSynchronizeWithTheMainThreadAndFreeThemselves) {
    std::vector<int> results;
    std::atomic<int> freed{0};
    constexpr int kWorkers = 16;
    // Ids start at 1 because the queued result is stored as the negative id, and 0 could not be
    // told from its own negative.
    for (int id = 1; id <= kWorkers; ++id) (new Worker(results, freed, id))->Start();
    // Both conditions are needed: a worker may be freed while its queued function is still
    // waiting, and that function writes to the vector declared here.
    EXPECT_TRUE(WaitPumping([&] {
        return freed.load() == kWorkers && static_cast<int>(results.size()) == 2 * kWorkers;
    }));
    for (int id = 1; id <= kWorkers; ++id) {
        const auto sync = std::find(results.begin(), results.end(), id);
        const auto queued = std::find(results.begin(), results.end(), -id);
        ASSERT_NE(sync, results.end()) << id;
        // Results of different workers may mix; what holds is that a worker's synchronised result
        // comes before its queued one.
        EXPECT_LT(sync, queued) << id;  // the worker's own order holds
    }
}

class Failing : public vcl::TThread {
  public:
    std::string caught;  // written before tried is set
    std::atomic<bool> tried{false};

  protected:
    void Execute() override {
        try {
            // Thrown on the main thread, but caught here in the worker: Synchronize carries the
            // error back to its caller.
            Synchronize([] { throw vcl::EConvertError(u"over there"); });
        } catch (const vcl::EConvertError& error) {
            caught = error.what();
        }
        // Tells the main thread that the caught text is complete. The loop after it keeps the
        // thread alive until Terminate is called.
        tried.store(true);
        while (!Terminated()) std::this_thread::yield();
        throw std::runtime_error("escaped Execute");
    }
};

TEST_F(VclTest, ThreadErrorsComeBackToTheCallerOrTheErrorDisplay) {
    // Lives on the stack and does not free itself, so it must have finished before the test leaves
    // this scope; WaitFor sees to that.
    Failing thread;
    thread.Start();
    thread.Start();  // a second start does nothing
    EXPECT_TRUE(WaitPumping([&] { return thread.tried.load(); }));
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.caught, "over there");
    // The escaped error reaches the display through the main thread, so messages are pumped until
    // it arrives.
    EXPECT_TRUE(WaitPumping([&] { return !backend().Errors().empty(); }));
    EXPECT_EQ(backend().Errors(), std::vector<String>{u"escaped Execute"});
}

TEST_F(VclTest, SynchronizeOnTheMainThreadRunsAtOnce) {
    bool ran = false;
    // Queueing and waiting would block for good here, since the thread that waits is the one that
    // would run the function.
    vcl::TThread::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
