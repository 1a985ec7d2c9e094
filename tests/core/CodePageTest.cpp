/*
 * Checks how the ANSI code page is chosen and how text is converted between it and UTF-16. Tests
 * that need a certain code page name it in the environment variable BRAMBLEWAY_CODEPAGE, which the
 * fixture removes after each test so that the choice does not reach the next one. Where Windows
 * and this layer may answer differently, the expected value depends on RunsOnWindows. Tests of
 * failing calls clear the last error first, so that an old code cannot satisfy them.
 */
#include <gtest/gtest.h>

#include <string>

#include "testsupport/System.h"
#include "win/CodePage.h"

namespace {

class CodePageTest : public ::testing::Test {
  protected:
    void TearDown() override { testsupport::UnsetEnv("BRAMBLEWAY_CODEPAGE"); }
    // May be called several times in one test: the next conversion or GetACP has to follow the new
    // name, so the code page must not be remembered from an earlier call.
    static void Use(const char* codeset) { testsupport::SetEnv("BRAMBLEWAY_CODEPAGE", codeset); }
};

TEST_F(CodePageTest, SystemCodePageFollowsTheHook) {
    Use("GBK");
    EXPECT_EQ(win::GetACP(), 936u);
    Use("UTF-8");
    EXPECT_EQ(win::GetACP(), 65001u);
    Use("windows-1252");
    EXPECT_EQ(win::GetACP(), 1252u);
    Use("CP1257");
    EXPECT_EQ(win::GetACP(), 1257u);
    Use("KOI8-R");
    EXPECT_EQ(win::GetACP(), 20866u);
    // A name without a Windows number: here none, on Windows the system's own code page.
    Use("NOT-A-CODESET");
    if (testsupport::RunsOnWindows()) {
        EXPECT_NE(win::GetACP(), 0u);
    } else {
        EXPECT_EQ(win::GetACP(), 0u);
    }
}

TEST_F(CodePageTest, AsciiLocaleCountsAsUtf8) {
    if (!testsupport::LanguageFollowsLocaleVariables()) {
        GTEST_SKIP() << "Windows: the code page is the system's ANSI code page, not the locale's";
    }
    // The hook is left unset here, so that the locale decides. ASCII text has the same bytes in
    // UTF-8.
    testsupport::ScopedEnv ascii("LC_ALL", "C");
    EXPECT_EQ(win::SystemCodesetName(), "UTF-8");
    EXPECT_EQ(win::GetACP(), 65001u);
}

TEST_F(CodePageTest, ChineseRoundTripsInGbkAndUtf8) {
    // The last word is in traditional characters, which GBK has but the smaller GB2312 lacks.
    const std::u16string text = u"打印机 Printer 印表機";
    for (const char* codeset : {"GBK", "UTF-8"}) {
        Use(codeset);
        EXPECT_EQ(win::AnsiToUtf16(win::Utf16ToAnsi(text)), text) << codeset;
    }
    Use("GBK");
    EXPECT_EQ(win::Utf16ToAnsi(u"打印"), "\xB4\xF2\xD3\xA1");
    EXPECT_EQ(win::AnsiToUtf16("\xB4\xF2\xD3\xA1"), u"打印");
}

TEST_F(CodePageTest, SizeQueryAndInsufficientBuffer) {
    Use("UTF-8");
    const char* src = "ab\xE4\xB8\xAD";  // "ab中"
    // A count of -1 reads up to the closing zero and counts it: a, b, 中 and the zero make 4. With
    // the count of 5 bytes below there is no zero, hence 3.
    EXPECT_EQ(win::MultiByteToWideChar(win::kCodePageAnsi, 0, src, -1, nullptr, 0),
              4);  // with the zero
    EXPECT_EQ(win::MultiByteToWideChar(win::kCodePageAnsi, 0, src, 5, nullptr, 0), 3);
    char16_t small[2];
    win::SetLastError(0);
    // Three units are needed and there is room for two, so the call fails instead of cutting the
    // text.
    EXPECT_EQ(win::MultiByteToWideChar(win::kCodePageAnsi, 0, src, 5, small, 2), 0);
    EXPECT_EQ(win::GetLastError(), win::kErrorInsufficientBuffer);
    // Filled beforehand so that a write past the three converted units would show in the fourth.
    char16_t room[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(win::MultiByteToWideChar(win::kCodePageUtf8, 0, src, 5, room, 4), 3);
    EXPECT_EQ(std::u16string(room, 4), u"ab中x");  // no zero added
    char out[8];
    // Three bytes for 中 and one for the zero that -1 includes.
    EXPECT_EQ(win::WideCharToMultiByte(win::kCodePageUtf8, 0, u"中", -1, out, 8), 4);
    EXPECT_STREQ(out, "\xE4\xB8\xAD");
}

TEST_F(CodePageTest, InvalidArgumentsFail) {
    char16_t dst[4];
    char bytes[4];
    // Each case breaks one argument and leaves the others usable, so the failure can only come
    // from that one. An empty source is an error too, not an empty result.
    struct Case {
        unsigned codePage;
        const char* src;
        int count;
        char16_t* dst;
        int room;
    } cases[] = {
        {win::kCodePageUtf8, "a", 0, dst, 4},      // empty source
        {win::kCodePageUtf8, nullptr, 1, dst, 4},  // no source
        {win::kCodePageUtf8, "a", -2, dst, 4},     // bad count
        {win::kCodePageUtf8, "a", 1, nullptr, 4},  // room without buffer
        {win::kCodePageUtf8, "a", 1, dst, -1},     // negative room
        {12345, "a", 1, dst, 4},                   // unknown code page
    };
    for (const auto& c : cases) {
        win::SetLastError(0);
        EXPECT_EQ(win::MultiByteToWideChar(c.codePage, 0, c.src, c.count, c.dst, c.room), 0);
        EXPECT_EQ(win::GetLastError(), win::kErrorInvalidParameter);
    }
    win::SetLastError(0);
    EXPECT_EQ(win::WideCharToMultiByte(win::kCodePageUtf8, 0, u"a", 0, bytes, 4), 0);
    EXPECT_EQ(win::GetLastError(), win::kErrorInvalidParameter);
}

TEST_F(CodePageTest, ReplacementCharacters) {
    Use("UTF-8");
    // The literal is split because b is a hex digit and would otherwise be read as part of \xFF.
    EXPECT_EQ(win::AnsiToUtf16("a\xFF"
                               "b"),
              u"a\uFFFDb");
    // The two bytes of the unfinished sequence give one U+FFFD together, not one each.
    EXPECT_EQ(win::AnsiToUtf16("a\xE4\xB8"), u"a\uFFFD");  // a sequence cut off by the end
    // A lone surrogate in UTF-8: the Windows call writes U+FFFD, this layer elsewhere '?'.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(win::Utf16ToAnsi(lone), testsupport::RunsOnWindows() ? "a\xEF\xBF\xBD"
                                                                     "b"
                                                                   : "a?b");
    Use("GBK");
    // A unit GBK lacks is '?'; a surrogate pair is one '?' here, one or two on Windows.
    const std::string pair = win::Utf16ToAnsi(u"a😀b€");
    // The euro sign is the single byte 0x80 in this code page, so it must not become '?'.
    EXPECT_TRUE(pair == "a?b\x80" || (testsupport::RunsOnWindows() && pair == "a??b\x80")) << pair;
    EXPECT_EQ(win::Utf16ToAnsi(u"a\u0E01b"), "a?b");
    // The length is given explicitly on both sides: a zero inside the text is converted like other
    // characters and does not end it.
    EXPECT_EQ(win::AnsiToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

}  // namespace
