// "PrinterView.txt": which files give a view, and the bytes a close writes.
#include <gtest/gtest.h>

#include "../core/TempFolder.h"
#include "SavedView.h"
#include "testsupport/System.h"
#include "vcl/SysUtils.h"

namespace {

// Puts the bytes in a file of a fresh folder and reads it back through ReadSavedView, so each case
// takes the real file path and starts with nothing left from the one before.
std::optional<SavedView> Read(const std::string& content) {
    TempFolder folder;
    folder.Write("PrinterView.txt", content);
    return ReadSavedView(folder.Text("PrinterView.txt"));
}

TEST(SavedViewRead, Lines) {
    struct Case {
        // A std::string, not a char pointer, so that a case can hold a zero byte; such a case
        // gives its length, since a plain literal would end at the zero.
        std::string content;
        bool taken;
        String interval;
        // Only a second line of exactly "0" turns this off: " 0" and "yes" both read as on.
        bool monitoring;
    } cases[] = {
        {"12\r\n1\r\n", true, u"12", true},
        {"12\r\n0\r\n", true, u"12", false},
        {"12\r\n 0\r\n", true, u"12", true},  // compared as it stands
        {"12\r\nyes\r\n", true, u"12", true},
        {" 12\r\n0\r\n", true, u" 12", false},  // kept as read; counts as 12
        {"\r\n  \r\n7\r\n\r\n0\r\nrow,a,b\r\n", true, u"7", false},
        {"0007\n1", true, u"0007", true},
        {"-3\r\n1\r\n", true, u"-3", true},  // the interval clamp makes it 5
        {"12\r\n", true, u"12", false},      // line 1 alone: monitoring off
        {"", false, u"", false},
        {"\r\n \r\n", false, u"", false},
        {"twelve\r\n1\r\n", false, u"", false},  // no whole number: as without a file
        {"12a\r\n1\r\n", false, u"", false},
        {"99999999999\r\n1\r\n", false, u"", false},
        {std::string("\x00\x01\xFF\xFE\r\n1", 6), false, u"", false},
    };
    for (const Case& c : cases) {
        const auto view = Read(c.content);
        // An ASSERT, because the lines below follow the optional, which must not be done when it
        // is empty.
        ASSERT_EQ(view.has_value(), c.taken) << c.content;
        if (!view) continue;
        EXPECT_EQ(view->interval, c.interval) << c.content;
        EXPECT_EQ(view->monitoring, c.monitoring) << c.content;
    }
    // A path with no file and a path that names a folder both give an empty result, not an
    // exception.
    TempFolder folder;
    EXPECT_FALSE(ReadSavedView(folder.Text("missing.txt")));
    EXPECT_FALSE(ReadSavedView(folder.Text("")));  // a folder
}

TEST(SavedViewRead, HugeFileReadsOnlyItsFirstLines) {
    if (testsupport::RunsOnWindows()) {
        GTEST_SKIP() << "a 100 MB line becomes 200 MB of UTF-16 in one piece, more than the "
                        "32-bit Windows build's address space gives here";
    }
    std::string content = "30\r\n1\r\n";
    // 66 bytes a row, so about 1.6 million rows follow the two lines that count.
    const std::string row = "n,m,127.0.10.1,00:11:22:33:44:55,255.255.255.0,127.0.0.1,9100,ON\r\n";
    while (content.size() < 100u * 1024 * 1024) content += row;
    const auto view = Read(content);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->interval, u"30");
    EXPECT_TRUE(view->monitoring);
    EXPECT_FALSE(Read(std::string(100u * 1024 * 1024, 'x')));  // one huge line, no number
}

TEST(SavedViewWrite, Bytes) {
    EXPECT_EQ(FormatSavedView(u"12", true, {}), "12\r\n1\r\n");
    // A row line is the name and seven columns. The first row has three columns more, which are
    // dropped; the last has none, and its seven commas still stand. The comma in "a,b" is written
    // unquoted, so that line has eight.
    const std::vector<String> rows{
        SavedRowLine(u"P1", {u"QN518", u"127.0.10.1", u"00:11", u"255.0.0.0", u"127.0.0.1", u"9100",
                             u"ON", u"Normal", u"V1", u"SN"}),
        SavedRowLine(u"a,b", {u"QN", u"", u"", u"", u"", u"9100", u"OFF"}),
        SavedRowLine(u"", {}),
    };
    EXPECT_EQ(FormatSavedView(u"5", false, rows),
              "5\r\n0\r\n"
              "P1,QN518,127.0.10.1,00:11,255.0.0.0,127.0.0.1,9100,ON\r\n"
              "a,b,QN,,,,,9100,OFF\r\n"
              ",,,,,,,\r\n");
}

TEST(SavedViewWrite, SystemCodePage) {
    ScopedEnv gbk("BRAMBLEWAY_CODEPAGE", "GBK");
    EXPECT_EQ(FormatSavedView(u"9", false, {SavedRowLine(u"打印", {})}),
              "9\r\n0\r\n\xB4\xF2\xD3\xA1,,,,,,,\r\n");
}

TEST(SavedViewWrite, FileAndItsFailure) {
    TempFolder folder;
    const String path = folder.Text("PrinterView.txt");
    // Longer than the six bytes written next, so an overwrite that did not cut the old file would
    // leave x's behind them.
    folder.Write("PrinterView.txt", std::string(1000, 'x'));
    WriteSavedView(path, "5\r\n0\r\n");
    EXPECT_EQ(TempFolder::Read(folder.Path() / "PrinterView.txt"), "5\r\n0\r\n");
    EXPECT_THROW(WriteSavedView(folder.Text("no/such/PrinterView.txt"), "5\r\n"),
                 vcl::EFCreateError);
    EXPECT_THROW(WriteSavedView(folder.Text(""), "5\r\n"), vcl::EFCreateError);  // a folder
}

}  // namespace
