/*
 * Checks the free functions for text splitting, address checks, file and ini reading, fonts and
 * delays. Table-driven cases pin down the edge results, while small fixtures fill the global path,
 * language and font variables that the functions read and empty them again afterwards. The delay
 * tests swap in a manual clock that records each sleep, so they need no real waiting and can tell
 * exactly when posted messages were handled.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TempFolder.h"
#include "mdlFunction.h"
#include "mdlGlobal.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "win/ManualClock.h"

namespace {

using Pieces = std::vector<String>;

// The result has one piece more than there are delimiters, so empty pieces at the start, middle
// and end are kept: "a.b." has two dots and gives "a", "b" and "". An empty text therefore still
// gives one empty piece, not an empty list.
TEST(SplitTextTest, Cases) {
    struct Case {
        String text, delimiter;
        Pieces expected;
    } cases[] = {
        {u"192.168.1.20", u".", {u"192", u"168", u"1", u"20"}},
        {u"a.b.", u".", {u"a", u"b", u""}},
        {u"", u".", {u""}},
        {u"whole", u".", {u"whole"}},
        {u"one\r\ntwo\r\nthree", u"\r\n", {u"one", u"two", u"three"}},
        {u"one\r\ntwo\r\n", u"\r\n", {u"one", u"two", u""}},
        {u"aaa", u"aa", {u"", u"a"}},  // left to right, no overlap
        {u"a,,b", u",", {u"a", u"", u"b"}},
        {u"xAx", u"a", {u"xAx"}},  // case-sensitive
    };
    for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.delimiter), c.expected);
}

TEST(CheckIPTest, Cases) {
    struct Case {
        String text;
        bool valid;
    } cases[] = {
        {u"192.168.1.1", true}, {u"10.0.0.254", true},       {u"0.0.0.0", true},
        {u"0x0A.0.0.1", true},  {u"255.255.255.255", false}, {u"192.168.1", false},
        {u"1.2.3.4.5", false},  {u"a.b.c.d", false},         {u"", false},
        {u"256.1.1.1", false},  {u"1.2.3.4 x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckIP(c.text), c.valid) << std::string(c.text.begin(), c.text.end());
    }
    // Counting does not overlap: "aaaa" holds "aa" twice, at positions 0 and 2, not three times.
    // Adjacent dots count separately, so "1..2.3" gives 3.
    EXPECT_EQ(CountSubText(u".", u"1..2.3"), 3);
    EXPECT_EQ(CountSubText(u"aa", u"aaaa"), 2);
    EXPECT_EQ(CountSubText(u".", u""), 0);
}

TEST(ReadTextLinesTest, KeepsNonBlankLinesAsRead) {
    TempFolder folder;
    // Rewrites the same file on each call, so later checks in this test read whatever the last
    // call left there.
    const auto lines = [&](const std::string& content) {
        folder.Write("view.txt", content);
        return ReadTextLines(folder.Text("view.txt"));
    };
    // Lines of blanks alone are dropped, but a kept line is not trimmed: " 7 " keeps both its
    // spaces.
    EXPECT_EQ(lines("5\r\n\r\n   \r\n 7 \r\n"), (Pieces{u"5", u" 7 "}));
    // The middle line holds a tab and the control character 1 and still counts as blank, so
    // control characters do not make a line worth keeping.
    EXPECT_EQ(lines("5\r\t\x01\r7"), (Pieces{u"5", u"7"}));  // CR alone, no final line end
    EXPECT_EQ(lines("a\nb\n"), (Pieces{u"a", u"b"}));
    // The second argument limits the number of lines returned: the file still holds "a" and "b",
    // and only "a" comes back.
    EXPECT_EQ(ReadTextLines(folder.Text("view.txt"), 1), Pieces{u"a"});
    EXPECT_EQ(lines(""), Pieces{});
    EXPECT_EQ(ReadTextLines(folder.Text("missing.txt")), Pieces{});
    EXPECT_EQ(ReadTextLines(folder.Text("")), Pieces{});  // a folder
    ScopedEnv gbk("BRAMBLEWAY_CODEPAGE", "GBK");
    // The four bytes are two double-byte GBK characters, so the file's bytes are decoded by the
    // code page in force.
    EXPECT_EQ(lines("\xB4\xF2\xD3\xA1\r\n"), Pieces{u"打印"});
}

// Guards against limits on file or line size and against stopping at bytes that are no text. The
// NUL bytes count as blank, so 100 MB of them form one line that is dropped.
TEST(ReadTextLinesTest, HugeAndBinaryFiles) {
    TempFolder folder;
    folder.Write("zeros.txt", std::string(100u * 1024 * 1024, '\0'));  // blank throughout
    EXPECT_EQ(ReadTextLines(folder.Text("zeros.txt")), Pieces{});
    const std::string longLine(1024 * 1024, 'x');
    ScopedEnv utf8("BRAMBLEWAY_CODEPAGE", "UTF-8");
    // None of the three leading bytes is valid UTF-8, so each becomes its own U+FFFD. FF FE must
    // not be taken for a UTF-16 mark here, which would garble the long line after it.
    folder.Write("long.txt", "\xFF\xFE\x80\n" + longLine);
    const auto lines = ReadTextLines(folder.Text("long.txt"));
    // Stops the test here on a wrong count, since the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(lines[1].size(), longLine.size());
}

// Points the global path, file name and language at a temporary folder. They are shared by the
// whole test program, so TearDown empties them again.
class IniTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FilesPath = folder.Text();
        LangFileName = u"lang.ini";
        LangID = u"1033";
    }
    void TearDown() override { FilesPath = LangFileName = LangID = u""; }
    TempFolder folder;
};

TEST_F(IniTextTest, MissingFileSectionOrKeyGiveTheEmptyText) {
    EXPECT_EQ(ReadIniText(u"none.ini", u"1033", u"_Version"), u"");
    folder.Write("lang.ini", "[1033]\n_MSG_Title_Error=Error\n");
    EXPECT_EQ(ReadIniText(u"lang.ini", u"2052", u"_MSG_Title_Error"), u"");
    EXPECT_EQ(ReadIniText(u"lang.ini", u"1033", u"_Version"), u"");
    EXPECT_EQ(ReadIniText(u"lang.ini", u"1033", u"_MSG_Title_Error"), u"Error");
    // Rewrites the file between two reads of the same key: the second read must give the new text,
    // so values may not be cached.
    folder.Write("lang.ini", "[1033]\n_MSG_Title_Error=Changed\n");
    EXPECT_EQ(ReadIniText(u"lang.ini", u"1033", u"_MSG_Title_Error"), u"Changed");
}

// LoadMessageTexts takes no arguments; it finds the file and section through the globals that
// SetUp filled and puts its results into globals too.
TEST_F(IniTextTest, LoadMessageTexts) {
    folder.Write("lang.ini",
                 "[1033]\n_MSG_Title_Message=Message\n_MSG_Title_Error=Error\n"
                 "_MSG_Title_Warn=Warning\n_Err_OpenPort=No link\n_Err_WriteData=Refused\n");
    LoadMessageTexts();
    EXPECT_EQ(MsgTitleMessage, u"Message");
    EXPECT_EQ(MsgTitleError, u"Error");
    EXPECT_EQ(MsgTitleWarn, u"Warning");
    EXPECT_EQ(ErrOpenPort, u"No link");
    EXPECT_EQ(ErrWriteData, u"Refused");
}

// Both paths must end with a delimiter, because file names are appended to them directly.
TEST(InitPathsTest, FoldersOfTheExecutable) {
    ScopedEnv exe("BRAMBLEWAY_EXE_FOLDER", "/opt/tool");
    InitPaths();
    EXPECT_EQ(AppPath, u"/opt/tool" + win::PathDelim);
    EXPECT_EQ(FilesPath, u"/opt/tool" + Delimited(u"/files/"));
    EXPECT_EQ(CmdListPrefix, u"CommandList_");
}

// One control of every kind the routine knows, plus the memo and a timer that keep their fonts.
class ApplyFormFontTest : public ::testing::Test {
  protected:
    struct Row {
        const char* kind;
        vcl::TControl* control;
        bool takesFormFont;
    };

    ApplyFormFontTest() {
        using namespace vcl;
        // The form is the owner given to each control, so the rows hold plain pointers and must
        // not delete them.
        rows = {
            {"TLabel", new TLabel(&form), true},
            {"TButton", new TButton(&form), true},
            {"TListView", new TListView(&form), true},
            {"TGroupBox", new TGroupBox(&form), true},
            {"TEdit", new TEdit(&form), true},
            {"TPageControl", new TPageControl(&form), true},
            {"TRadioButton", new TRadioButton(&form), true},
            {"TCheckBox", new TCheckBox(&form), true},
            {"TComboBox", new TComboBox(&form), true},
            {"TRichEdit", new TRichEdit(&form), true},
            {"TRadioGroup", new TRadioGroup(&form), true},
            {"TPanel", new TPanel(&form), true},
            {"TMemo", new TMemo(&form), false},
        };
        // Form and controls start with a font that differs from the one to be applied in name,
        // size and charset, so an untouched control can be told from a changed one.
        form.SetFont(own);
        for (const Row& row : rows) row.control->SetFont(own);
        // The timer has no row because it shows no text; it is there so that the routine meets a
        // component that is not a control.
        new vcl::TTimer(&form);
        FontName = u"SimSun";
        FontSize = u"9";
        FontCharset = u"134";
    }
    ~ApplyFormFontTest() override { FontName = FontSize = FontCharset = u""; }

    const vcl::TFont own{u"Own", 12, 0};
    vcl::TForm form{nullptr};
    std::vector<Row> rows;
};

TEST_F(ApplyFormFontTest, FormAndEveryKindButTheMemo) {
    ApplyFormFont(form);
    const vcl::TFont applied{u"SimSun", 9, 134};
    EXPECT_TRUE(form.Font() == applied);
    for (const Row& row : rows) {
        EXPECT_TRUE(row.control->Font() == (row.takesFormFont ? applied : own)) << row.kind;
    }
}

// Shows the order of the work: name, size, then charset on the form, and the controls only after
// that. A charset that is no number raises when the size 9 is already set, and nothing is rolled
// back. With an empty size the name has already changed, while the size stays at 12.
TEST_F(ApplyFormFontTest, NoDecimalSizeOrCharsetRaisesAndLeavesTheRest) {
    for (const String bad : {u"", u"9pt"}) {
        FontSize = u"9";
        FontCharset = bad;
        EXPECT_THROW(ApplyFormFont(form), vcl::EConvertError);
        EXPECT_EQ(form.Font().Size, 9);
        for (const Row& row : rows) EXPECT_TRUE(row.control->Font() == own) << row.kind;
    }
    FontSize = u"";
    form.SetFont(own);
    EXPECT_THROW(ApplyFormFont(form), vcl::EConvertError);
    EXPECT_EQ(form.Font().Name, u"SimSun");
    EXPECT_EQ(form.Font().Size, 12);
}

using Sleeps = std::vector<uint32_t>;

// The time is rounded up to whole steps: 101 ms needs two sleeps of 100 ms, and 201 ms needs
// three. Zero sleeps not at all.
TEST(DelayMsTest, WholeStepsOf100Ms) {
    struct Case {
        uint32_t ms;
        Sleeps sleeps;
    } cases[] = {
        {0, {}},
        {1, {100}},
        {50, {100}},
        {100, {100}},
        {101, {100, 100}},
        {200, {100, 100}},
        {201, {100, 100, 100}},
    };
    for (const auto& c : cases) {
        win::ManualClock clock;
        win::ScopedClock use(clock);
        DelayMs(c.ms);
        EXPECT_EQ(clock.Sleeps(), c.sleeps) << c.ms;
    }
}

TEST(DelayMsTest, HandlesWhatArrivedAfterEachStep) {
    vcl::Application->Initialize();
    win::ManualClock clock;
    win::ScopedClock use(clock);
    std::vector<size_t> handledAfterStep;
    // Something for the window arrives during every step.
    clock.OnSleep([&](uint32_t) {
        // The handler notes how many sleeps are done when it runs. The result 1, 2, 3 proves that
        // messages are handled after each step and not in one batch at the end.
        vcl::Application->Post([&] { handledAfterStep.push_back(clock.Sleeps().size()); });
    });
    DelayMs(300);
    EXPECT_EQ(handledAfterStep, (std::vector<size_t>{1, 2, 3}));
    bool ran = false;
    vcl::Application->Post([&] { ran = true; });
    // With no step there is no message handling either, so the posted call stays in the queue.
    DelayMs(0);
    EXPECT_FALSE(ran);
    // Empties the queue before the test returns, because the waiting call refers to the local
    // variable ran.
    vcl::Application->ProcessMessages();
}

// Messages belong to the main thread, so a worker's delay must leave them alone. The 150 ms still
// round up to two sleeps, and the posted call runs only once the main thread processes messages
// itself.
TEST(DelayMsTest, OnAWorkerItOnlySleeps) {
    vcl::Application->Initialize();
    win::ManualClock clock;
    win::ScopedClock use(clock);
    bool ran = false;
    vcl::Application->Post([&] { ran = true; });
    std::thread worker([] { DelayMs(150); });
    worker.join();
    EXPECT_EQ(clock.Sleeps(), (Sleeps{100, 100}));
    EXPECT_FALSE(ran);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(ran);
}

}  // namespace
