/*
 * Checks the lookup of a key in INI content: first the parsing rules on strings in memory, then
 * the decoding of byte order marks and code pages, then real files. The in-memory tests go through
 * Lookup, which fixes the default; the file tests call ReadProfileString and pass their own.
 * Whatever cannot be read or matched must end in the default, not in an error.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "win/Profile.h"

namespace {

// The default is a text that none of the contents hold, so a key with an empty value (Empty=) can
// be told from a missing key.
String Lookup(const std::string& content, const String& section, const String& key) {
    return win::ProfileStringFromContent(content, section, key, u"<default>");
}

TEST(ProfileTest, WindowsRules) {
    // Blanks round keys and values are dropped first, then one matching pair of quotes, so the
    // blanks inside "  padded  " survive. Unequal quotes stay as they are, and the first = splits
    // the line: Inner==b gives "=b".
    const std::string ini =
        "; comment=not a key\r\n"
        "[Option]\r\n"
        "  ToolType =  NetAmbrel  \r\n"
        "Quoted=\"  padded  \"\r\n"
        "Single='x'\r\n"
        "Unbalanced=\"x'\r\n"
        "Empty=\r\n"
        "Inner==b\r\n"
        "NoEquals\r\n"
        "Dup=first\r\n"
        "dup=second\r\n"
        "[ Other ] trailing\r\n"
        "Dup=other\r\n"
        "[OPTION]\r\n"
        "Late=ignored\r\n";
    struct Case {
        String section, key, expected;
    } cases[] = {
        {u"Option", u"ToolType", u"NetAmbrel"},
        {u"option", u"TOOLTYPE", u"NetAmbrel"},
        {u"Option", u"Quoted", u"  padded  "},
        {u"Option", u"Single", u"x"},
        {u"Option", u"Unbalanced", u"\"x'"},
        {u"Option", u"Empty", u""},
        {u"Option", u"Inner", u"=b"},
        {u"Option", u"NoEquals", u"<default>"},
        {u"Option", u"Dup", u"first"},
        {u"Other", u"Dup", u"other"},
        {u"Option", u"Late", u"<default>"},  // only the first section of a name counts
        {u"Missing", u"ToolType", u"<default>"},
        {u"Option", u"Missing", u"<default>"},
        {u"Option", u"; comment", u"<default>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lookup(ini, c.section, c.key), c.expected)
            << std::string(c.section.begin(), c.section.end()) << "/"
            << std::string(c.key.begin(), c.key.end());
    }
}

TEST(ProfileTest, LineEndsAndByteOrderMarks) {
    EXPECT_EQ(Lookup("[S]\rA=1\rB=2", u"S", u"B"), u"2");
    EXPECT_EQ(Lookup("[S]\nA=1\nB=2", u"S", u"B"), u"2");
    EXPECT_EQ(Lookup("[S]\r\n\r\nB=2", u"S", u"B"), u"2");
    EXPECT_EQ(Lookup("\xEF\xBB\xBF[S]\nK=\xE6\x89\x93\xE5\x8D\xB0", u"S", u"K"), u"打印");
    // The length is explicit because of the zero bytes: 2 for the mark and 7 units of 2 bytes make
    // 16. The last unit, 53 62, reads as U+6253 in little-endian order; the big-endian case below
    // swaps each pair.
    const std::string utf16le("\xFF\xFE[\0S\0]\0\n\0K\0=\0\x53\x62", 16);
    EXPECT_EQ(Lookup(utf16le, u"s", u"k"), u"打");
    const std::string utf16be("\xFE\xFF\0[\0S\0]\0\n\0K\0=\x62\x53", 16);
    EXPECT_EQ(Lookup(utf16be, u"S", u"K"), u"打");
}

TEST(ProfileTest, SystemCodePageAndCaseOfNonAsciiNames) {
    ScopedEnv gbk("BRAMBLEWAY_CODEPAGE", "GBK");
    EXPECT_EQ(Lookup("[\xB4\xF2]\nK=\xD3\xA1", u"打", u"K"), u"印");
    // Replaces the GBK setting above while both objects live; C3 84 is Ä only when read as UTF-8.
    ScopedEnv utf8("BRAMBLEWAY_CODEPAGE", "UTF-8");
    EXPECT_EQ(Lookup("[\xC3\x84rger]\nK=v", u"\u00E4RGER", u"k"), u"v");  // Ä matches ä
}

TEST(ProfileTest, BadInputGivesTheDefault) {
    EXPECT_EQ(Lookup("", u"S", u"K"), u"<default>");
    EXPECT_EQ(Lookup(std::string("\0\0\xFF[S]\0K=\xFF\0", 12), u"S", u"K"), u"<default>");
    EXPECT_EQ(Lookup("[S\nK=v", u"S", u"K"), u"<default>");    // no closing bracket
    EXPECT_EQ(Lookup("\xFF\xFE[", u"S", u"K"), u"<default>");  // odd UTF-16 length
    const std::string longLine(100000, 'x');
    // Neither the long line without = nor the long value may be cut: all 100000 characters come
    // back.
    EXPECT_EQ(Lookup("[S]\n" + longLine + "\nK=" + longLine, u"S", u"K"),
              String(longLine.begin(), longLine.end()));
    ScopedEnv utf8("BRAMBLEWAY_CODEPAGE", "UTF-8");
    // A byte that is invalid in UTF-8 becomes U+FFFD; the key still counts as found, so the
    // default is not used.
    EXPECT_EQ(Lookup("[S]\nK=\xFF", u"S", u"K"), u"\uFFFD");
}

TEST(ProfileTest, FileAccess) {
    TempFolder folder;
    folder.Write("a.ini", "[Global]\n_Version=V2\n");
    EXPECT_EQ(win::ReadProfileString(u"Global", u"_Version", u"", folder.Text("a.ini")), u"V2");
    EXPECT_EQ(win::ReadProfileString(u"Global", u"_Version", u"d", folder.Text("none.ini")), u"d");
    // An empty name leaves the path of the folder itself, which cannot be read as a file and so
    // gives the default.
    EXPECT_EQ(win::ReadProfileString(u"Global", u"_Version", u"d", folder.Text("")), u"d");
}

TEST(ProfileTest, FifoIsNoIniFile) {
    TempFolder folder;
    if (!testsupport::MakeFifo(folder.Path() / "fifo.ini")) {
        GTEST_SKIP() << "Windows has no FIFOs in its file system";
    }
    // Opening a FIFO that has no writer normally blocks, so a reader that did not rule it out
    // would hang here.
    EXPECT_EQ(win::ReadProfileString(u"S", u"K", u"d", folder.Text("fifo.ini")), u"d");
}

TEST(ProfileTest, HugeFileWithoutLineEnds) {
    TempFolder folder;
    std::string content = "[S]\nK=found\n[T]\n";
    // 100 MiB in one line without =, placed after [T]: the second lookup has to get past it and
    // still answer the default.
    content.append(100u * 1024 * 1024, 'z');
    folder.Write("huge.ini", content);
    EXPECT_EQ(win::ReadProfileString(u"S", u"K", u"", folder.Text("huge.ini")), u"found");
    EXPECT_EQ(win::ReadProfileString(u"T", u"K", u"none", folder.Text("huge.ini")), u"none");
}

}  // namespace
