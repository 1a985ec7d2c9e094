#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mdlGlobalFunc.h"
#include "vcl/Forms.h"
#include "win/SysTime.h"

namespace {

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

TEST(GlobalFuncTest, DelayTickWaitsMoreThanItsTimeAndHandlesMessages) {
    vcl::Application->Initialize();
    TGlobalFunc func;
    std::atomic<bool> handled{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        vcl::Application->Post([&] { handled = vcl::Application->IsMainThread(); });
    });
    const uint32_t start = win::GetTickCount();
    func.DelayTick(500);
    const uint32_t elapsed = win::GetTickCount() - start;
    poster.join();
    EXPECT_GT(elapsed, 500u);
    EXPECT_TRUE(handled.load());
}

TEST(GlobalFuncTest, DelayTickZeroEndsOnceTheCounterMoves) {
    TGlobalFunc func;
    const uint32_t start = win::GetTickCount();
    func.DelayTick(0);
    EXPECT_GT(win::GetTickCount(), start);
}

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
