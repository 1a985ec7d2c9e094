/*
 * Exercises the application's work queue and loop, component ownership and the small text helpers.
 * Work is posted from the main thread or others and run by Run or ProcessMessages on the main
 * thread; an error that escapes it lands in the headless backend's record. Application and backend
 * are reached through globals, so the fixture clears the records before a test and takes the main
 * form away after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "headless/HeadlessBackend.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

namespace {

class ApplicationTest : public ::testing::Test {
  protected:
    ApplicationTest() {
        app->Initialize();
        headless().ClearRecords();
    }
    // This body runs before form_ is destroyed, so the application is not left pointing at a dead
    // form.
    ~ApplicationTest() override { app->SetMainForm(nullptr); }
    static vcl::headless::HeadlessBackend& headless() { return vcl::headless::Current(); }
    // The loop only asks whether a main form is set.
    void SetSomeMainForm() { app->SetMainForm(&form_); }

    vcl::TApplication* const app = vcl::Application;

  private:
    vcl::TForm form_{nullptr};
};

TEST_F(ApplicationTest, RunWithoutMainFormReturnsAtOnce) {
    app->Run();
    // Run came back for want of a main form, not because it was told to stop.
    EXPECT_FALSE(app->Terminated());
}

TEST_F(ApplicationTest, RunHandlesWorkFromManyThreadsUntilTerminated) {
    SetSomeMainForm();
    constexpr int kThreads = 8;
    constexpr int kPosts = 200;
    // Atomic because it would be raised on the wrong thread in just the case it is there to
    // detect.
    std::atomic<int> offMain{0};
    int handled = 0;  // main thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i) {
                app->Post([&] {
                    if (!app->IsMainThread()) ++offMain;
                    // The 1600th call (8 threads times 200 posts) ends the loop, so Run cannot
                    // return before all of them have run.
                    if (++handled == kThreads * kPosts) app->Terminate();
                });
            }
        });
    }
    app->Run();
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(handled, kThreads * kPosts);
    EXPECT_EQ(offMain.load(), 0);
}

TEST_F(ApplicationTest, ProcessMessagesRunsOnlyOnTheMainThread) {
    bool ran = false;
    app->Post([&] { ran = true; });
    // The item must stay queued when another thread pumps. The join comes before the flag is read,
    // so the read cannot race with that thread.
    std::thread([&] { app->ProcessMessages(); }).join();
    EXPECT_FALSE(ran);
    app->ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST_F(ApplicationTest, EscapingErrorsGoToTheErrorDisplayAndTheQueueGoesOn) {
    bool after = false;
    app->Post([] { throw vcl::EConvertError(u"'x' is not a valid integer value"); });
    app->Post([] { throw std::runtime_error("plain"); });
    app->Post([&] { after = true; });
    app->ProcessMessages();
    EXPECT_EQ(headless().Errors(),
              (std::vector<String>{u"'x' is not a valid integer value", u"plain"}));
    EXPECT_TRUE(after);
}

TEST(ComponentTest, OwnerListsAndFreesWhatItOwns) {
    // Notes its id on destruction, so the vector shows the order of teardown.
    struct Counted : vcl::TComponent {
        Counted(vcl::TComponent* owner, std::vector<int>& freed, int id)
            : vcl::TComponent(owner), freed_(freed), id_(id) {}
        ~Counted() override { freed_.push_back(id_); }
        std::vector<int>& freed_;
        int id_;
    };
    std::vector<int> freed;
    auto* form = new Counted(nullptr, freed, 0);
    auto* first = new Counted(form, freed, 1);
    auto* second = new Counted(form, freed, 2);
    new Counted(second, freed, 3);
    new Counted(form, freed, 4);
    // The pointer of component 4 was not kept, so the list supplies its own third entry. What is
    // compared is the count of three and the first two in order of creation; component 3 belongs
    // to second and is not listed here.
    EXPECT_EQ(form->Components(),
              (std::vector<vcl::TComponent*>{first, second, form->Components()[2]}));
    delete first;
    EXPECT_EQ(form->Components().size(), 2u);
    EXPECT_EQ(form->Components()[0], second);
    delete form;  // each class's own teardown runs before its base frees the owned ones
    // 1 was deleted by hand. Then the form notes 0 and its base frees the rest, last created
    // first: 4, then 2, which notes itself before its own base frees 3.
    EXPECT_EQ(freed, (std::vector<int>{1, 0, 4, 2, 3}));
}

TEST(StrToIntTest, Cases) {
    EXPECT_EQ(vcl::StrToInt(u"134"), 134);
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(vcl::StrToInt(u"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(vcl::StrToInt(u"+9"), 9);
    // Blanks are not trimmed, and 2147483648 is one above the largest int.
    for (const String bad : {u"", u"-", u" 9", u"9 ", u"2147483648", u"1e3", u"0x10"}) {
        EXPECT_THROW(vcl::StrToInt(bad), vcl::EConvertError);
    }
}

TEST(TrimTest, Cases) {
    EXPECT_EQ(vcl::Trim(u" \t12\r\n"), u"12");
    EXPECT_EQ(vcl::Trim(u"a b"), u"a b");
    // Control characters count as blanks as well, so nothing is left.
    EXPECT_EQ(vcl::Trim(u" \x01 "), u"");
    EXPECT_EQ(vcl::Trim(u"\u3000x"), u"\u3000x");  // only up to ' '
}

TEST(FormatDateTimeTest, Patterns) {
    // The third field of SYSTEMTIME is the day of the week, so 5 is Friday and 29 is the day.
    // Minutes are written nn because mm is the month.
    const win::SYSTEMTIME time{2019, 11, 5, 29, 15, 50, 1, 7};
    EXPECT_EQ(vcl::FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", time), u"2019-11-29 15:50:01.007");
    EXPECT_EQ(vcl::FormatDateTime(u"yyyy-mm-dd hh:nn:ss-zzz", time), u"2019-11-29 15:50:01-007");
    EXPECT_EQ(vcl::FormatDateTime(u"yyyymmdd", time), u"20191129");
}

}  // namespace
