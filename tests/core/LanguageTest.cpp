/*
 * Checks that the default language id follows the locale variables where the platform uses them,
 * and that language names are written to a caller's buffer with their length returned. The table
 * test and the exact-text test are skipped on Windows, where the system's settings and wording
 * decide. The middle test runs everywhere, so it asserts only what holds on both.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "win/Language.h"

namespace {

struct Locale {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    uint16_t langId;
};

TEST(LanguageTest, LocaleVariablesInPosixOrder) {
    if (!testsupport::LanguageFollowsLocaleVariables()) {
        GTEST_SKIP() << "Windows: the system default language is the system's own setting";
    }
    // An empty value passes the choice on: LC_ALL beats LC_MESSAGES, which beats LANG, so zh_HK
    // wins in the third row. An unknown region falls back to its language (es_ZZ gives 0x0C0A), an
    // unknown language to 0x0409.
    const Locale cases[] = {
        {"", "", "zh_CN.UTF-8", 0x0804},
        {"", "zh_TW", "en_US.UTF-8", 0x0404},
        {"zh_HK", "zh_TW", "en_US", 0x0C04},
        {"", "", "", 0x0409},
        {"", "", "C.UTF-8", 0x0409},
        {"", "", "zh", 0x0804},
        {"", "", "es_AR.ISO-8859-1", 0x2C0A},
        {"", "", "pt-PT", 0x0816},
        {"", "", "xx_YY", 0x0409},
        {"", "", "es_ZZ", 0x0C0A},
    };
    for (const auto& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv messages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(win::GetSystemDefaultLangID(), c.langId) << c.lcAll << c.lcMessages << c.lang;
    }
}

TEST(LanguageTest, SystemNamesAnswerTheirLength) {
    char16_t buffer[256] = {};
    const uint32_t length = win::VerLanguageNameW(0x0409, buffer, 256);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(String(buffer).size(), length);
    EXPECT_EQ(String(buffer).substr(0, 7), u"English");
    EXPECT_EQ(win::VerLanguageNameW(0x0409, buffer, 0), 0u);
    EXPECT_EQ(win::VerLanguageNameW(0x0409, nullptr, 256), 0u);
}

TEST(LanguageTest, NamesFitTheBuffer) {
    if (testsupport::RunsOnWindows()) {
        GTEST_SKIP() << "Windows: the names and their cutting are the system's own";
    }
    char16_t buffer[256];
    EXPECT_EQ(win::VerLanguageNameW(0x0404, buffer, 256), 29u);
    EXPECT_EQ(String(buffer), u"Chinese (Traditional, Taiwan)");
    // The size counts the terminator: 5 units hold "Chin" and the final zero, and the answer is 4.
    EXPECT_EQ(win::VerLanguageNameW(0x0404, buffer, 5), 4u);
    EXPECT_EQ(String(buffer), u"Chin");
    EXPECT_EQ(win::VerLanguageNameW(0x7777, buffer, 256), 16u);
    EXPECT_EQ(String(buffer), u"Language Neutral");
    EXPECT_EQ(win::VerLanguageNameW(0x0409, buffer, 0), 0u);
    EXPECT_EQ(win::VerLanguageNameW(0x0409, nullptr, 256), 0u);
}

}  // namespace
