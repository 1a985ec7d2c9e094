#include <gtest/gtest.h>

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
    bool handledOnMain = false;
    // Work queued by another thread, e.g. a click: only the wait can run it.
    std::thread([&] {
        vcl::Application->Post([&] { handledOnMain = vcl::Application->IsMainThread(); });
    }).join();
    const uint32_t start = win::GetTickCount();
    func.DelayTick(500);
    EXPECT_GT(func.ElapsedMs(start, win::GetTickCount()), 500u);
    EXPECT_TRUE(handledOnMain);
}

TEST(GlobalFuncTest, DelayTickZeroEndsOnceTheCounterMoves) {
    TGlobalFunc func;
    const uint32_t start = win::GetTickCount();
    func.DelayTick(0);
    EXPECT_GT(func.ElapsedMs(start, win::GetTickCount()), 0u);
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
