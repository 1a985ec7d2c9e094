// Error codes to texts, in both languages and both text forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "error_texts.h"
#include "larkwire.h"
#include "testsupport/QelText.h"
#include "testsupport/System.h"
#include "win/CodePage.h"
#include "win/Errors.h"

namespace {

using testsupport::Qel;

using testsupport::ScopedEnv;

// Turns error codes into texts through QelFormatErrorA and QelFormatErrorW and compares them with
// a literal table and with the system's texts. Utf16 and Gbk convert the expected UTF-8 strings,
// while FormatA and FormatW call the library on a prefilled buffer. The library's own codes have
// English and Chinese texts. Windows codes take another path, which depends on the platform, so
// its two tests skip each other's system. Environment variables choose code page and user
// language, set for one scope at a time.
std::u16string Utf16(const std::string& utf8) {
    if (utf8.empty()) return {};
    std::u16string out(utf8.size(), u'\0');
    const int units =
        win::MultiByteToWideChar(win::kCodePageUtf8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                 out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(units));
    return out;
}

std::string Gbk(const std::string& utf8) {
    constexpr unsigned kCodePageGbk = 936;
    const std::u16string text = Utf16(utf8);
    // Code page 936 needs at most two bytes for a UTF-16 unit, so this room suffices; the result
    // is cut to the real length below.
    std::string out(text.size() * 2, '\0');
    const int bytes =
        win::WideCharToMultiByte(kCodePageGbk, 0, text.data(), static_cast<int>(text.size()),
                                 out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(bytes));
    return out;
}

// The size counts bytes, and the call must succeed; codes expected to fail are tested on
// QelFormatErrorA directly.
std::string FormatA(int code, int language, int size = 256) {
    // Filled with a non-zero byte, so that a missing closing zero would show as trailing 0x7f
    // characters.
    std::string buffer(static_cast<size_t>(size), '\x7f');
    const int result = QelFormatErrorA(code, language, buffer.data(), 0, size);
    EXPECT_EQ(result, 0) << code;
    return buffer.c_str();
}

std::u16string FormatW(int code, int language) {
    QelWChar buffer[256];
    std::fill(std::begin(buffer), std::end(buffer), QelWChar{0x7f});
    // The room is given in bytes, not in characters, for the wide form too.
    EXPECT_EQ(QelFormatErrorW(code, language, buffer, 0, sizeof buffer), 0) << code;
    return testsupport::Utf16(buffer);
}

TEST(ErrorText, EveryCodeInBothLanguagesAndForms) {
    // Guards the table itself: a row lost from it would otherwise go unnoticed, as the loop would
    // just run shorter.
    ASSERT_EQ(std::size(kLiteralErrorTexts), 55u);
    for (const auto& row : kLiteralErrorTexts) {
        EXPECT_EQ(FormatA(row.code, 9), row.english) << row.code;
        EXPECT_EQ(FormatA(row.code, 4), row.chinese) << row.code;
        EXPECT_EQ(FormatW(row.code, 9), Utf16(row.english)) << row.code;
        EXPECT_EQ(FormatW(row.code, 4), Utf16(row.chinese)) << row.code;
    }
    // A code without a row of its own gets a general text and still counts as a success.
    EXPECT_EQ(FormatA(-5, 9), "Printer Unknown Error!");
    EXPECT_EQ(FormatA(-5, 4), "未知错误!");
    // The full identifier 0x0804 is not the plain 4 and gets the English text.
    EXPECT_EQ(FormatA(-309, 0x0804), "IO port not open.\nPlease open the IO port.");
    // Texts whose oddities an edit would most easily lose: two blanks, no blank after a full
    // stop, a bare line feed, a full-width colon, no closing mark.
    EXPECT_EQ(FormatA(-1110, 9), "LIBUSB error:  Operate interrupted.Please try again.");
    EXPECT_EQ(FormatA(-401, 9), "MSR track not ready.Please first enter into the MSR read mode.");
    EXPECT_EQ(FormatA(-102, 4), "驱动打印机状态错误。\n请检查打印机状态！");
    EXPECT_EQ(FormatA(-1104, 4), "LIBUSB：没有IO设备。");
    EXPECT_EQ(FormatA(-308, 4), "IO错误：无效句柄");
    EXPECT_EQ(FormatW(-1103, 9),
              u"LIBUSB\uFF1AIO Access Error. Please confirm have assigned "
              u"access right.");
}

// The narrow texts follow the code page in the environment, while the wide ones must stay the same
// under it.
TEST(ErrorText, CodePage936GivesTheTableBytes) {
    ScopedEnv codePage("BRAMBLEWAY_CODEPAGE", "GBK");
    EXPECT_EQ(FormatA(-309, 4),
              "IO\xb4\xed\xce\xf3\xa3\xba\xb6\xcb\xbf\xda\xce\xb4\xb4\xf2\xbf\xaa"
              "\xa1\xa3\n\xc7\xeb\xcf\xc8\xb4\xf2\xbf\xaa\xb6\xcb\xbf\xda\xa3\xa1");
    // Even this English text holds a full-width colon. It takes two bytes in code page 936, so the
    // first 8 bytes are LIBUSB and the colon.
    EXPECT_EQ(FormatA(-1104, 9).substr(0, 8), "LIBUSB\xa3\xba");
    for (const auto& row : kLiteralErrorTexts) {
        EXPECT_EQ(FormatA(row.code, 4), Gbk(row.chinese)) << row.code;
        EXPECT_EQ(FormatW(row.code, 4), Utf16(row.chinese)) << row.code;
    }
}

// Pins the smallest room that works and what a failure leaves behind. The range runs from the
// offset up to the size, both counted from the start of the buffer, and bytes outside it stay
// untouched.
TEST(ErrorText, RoomAndOffset) {
    char buffer[64];
    // The x bytes reveal which part of the buffer a call has written.
    std::memset(buffer, 'x', sizeof buffer);
    // The text has 37 characters and needs one more byte for the closing zero.
    EXPECT_EQ(QelFormatErrorA(0, 9, buffer, 0, 38), 0);
    EXPECT_STREQ(buffer, "The operation completed successfully.");

    std::memset(buffer, 'x', sizeof buffer);
    // One byte less fails, and the range is zeroed instead of holding a cut text.
    EXPECT_EQ(QelFormatErrorA(0, 9, buffer, 0, 37), QEL_ERR_BUFFER);
    EXPECT_EQ(std::string(buffer, 37), std::string(37, '\0'));
    EXPECT_EQ(buffer[37], 'x');

    std::memset(buffer, 'x', sizeof buffer);
    // Offset 10 and size 20 leave ten bytes, too few for "Printer Unknown Error!".
    EXPECT_EQ(QelFormatErrorA(-5, 9, buffer, 10, 20), QEL_ERR_BUFFER);
    EXPECT_EQ(std::string(buffer, 10), std::string(10, 'x'));
    EXPECT_EQ(std::string(buffer + 10, 10), std::string(10, '\0'));
    // Thirty bytes are left here, enough for 18 characters and the zero.
    EXPECT_EQ(QelFormatErrorA(-308, 9, buffer, 10, 40), 0);
    EXPECT_EQ(std::string(buffer, 10), std::string(10, 'x'));
    EXPECT_STREQ(buffer + 10, "IO invalid handle.");

    // UTF-16: offset counts bytes and may be odd; the last unit of the room stays zero.
    alignas(2) char wide[80];
    std::memset(wide, 'x', sizeof wide);
    // 18 units and a closing one take 38 bytes, so the room ends at byte 41.
    EXPECT_EQ(QelFormatErrorW(-308, 9, reinterpret_cast<QelWChar*>(wide), 3, 3 + 38), 0);
    std::u16string text(18, u'\0');
    // Copied out because the text starts at an odd address, where it must not be read as 16-bit
    // units.
    std::memcpy(text.data(), wide + 3, 36);
    EXPECT_EQ(text, u"IO invalid handle.");
    EXPECT_EQ(std::string(wide, 3), "xxx");
    EXPECT_EQ(std::string(wide + 39, 2), std::string(2, '\0'));
    // 36 bytes hold the 18 units but not the closing zero, so the call fails.
    EXPECT_EQ(QelFormatErrorW(-308, 9, reinterpret_cast<QelWChar*>(wide), 0, 36), QEL_ERR_BUFFER);
    EXPECT_EQ(std::string(wide, 36), std::string(36, '\0'));

    EXPECT_EQ(QelFormatErrorA(0, 9, nullptr, 0, 10), QEL_ERR_PARAM);
    // An offset beyond the size is an argument error, not a lack of room.
    EXPECT_EQ(QelFormatErrorA(0, 9, buffer, 11, 10), QEL_ERR_PARAM);
    EXPECT_EQ(QelFormatErrorA(0, 9, buffer, -1, 10), QEL_ERR_PARAM);
    EXPECT_EQ(QelFormatErrorW(0, 9, nullptr, 0, 10), QEL_ERR_PARAM);
}

TEST(ErrorText, LanguageZeroFollowsTheUsersLanguage) {
    {
        // For the library's own codes a Taiwan locale selects the one Chinese text there is.
        ScopedEnv language(testsupport::SystemLocaleVariable(), "zh_TW.UTF-8");
        EXPECT_EQ(FormatA(-1, 0), "参数错误。请检查参数是否正确！");
    }
    {
        // Other languages fall back to English here; for a Windows code the same locale fails with
        // 1815.
        ScopedEnv language(testsupport::SystemLocaleVariable(), "de_DE.UTF-8");
        EXPECT_EQ(FormatA(-1, 0), "Parameter is error. Please check the parameter is corrected.");
    }
}

// Windows codes get a text that ends in CR LF, the same in both forms; too little room or a
// code without a text gets the system's answer, with the range zeroed.
TEST(ErrorText, WindowsCodesInBothForms) {
    for (const int code : {2, 5, 87}) {
        const std::string text = FormatA(code, 9);
        EXPECT_TRUE(text.ends_with("\r\n")) << code;
        // Comparing the two forms, not a fixed text, lets this run on both platforms.
        EXPECT_EQ(FormatW(code, 9), Utf16(text)) << code;
    }
    char buffer[8];
    // 122 is the Windows code for a buffer that is too small; the library's own texts give
    // QEL_ERR_BUFFER in that case.
    EXPECT_EQ(QelFormatErrorA(5, 9, buffer, 0, sizeof buffer), 122);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    QelWChar wide[8];
    EXPECT_EQ(QelFormatErrorW(5, 9, wide, 0, sizeof wide), 122);
    // 317 is the Windows code for a message number without a text.
    EXPECT_EQ(QelFormatErrorA(99999, 9, buffer, 0, sizeof buffer), 317);
}

// Where the system has no message table of Windows texts (Linux), the library's own table
// answers, in the language that the message call's identifier, (language AND 0xFFFF) OR 0x400,
// names: 9 English, 4 Chinese (Taiwan), 0 the user's own; no other.
TEST(ErrorText, WindowsCodesFromTheLibrarysTable) {
    if (testsupport::RunsOnWindows())
        GTEST_SKIP()
            << "on Windows the system's own message table answers (WindowsCodesFromTheSystem)";
    EXPECT_EQ(FormatA(5, 9), "Access is denied.\r\n");
    EXPECT_EQ(FormatA(87, 0), "The parameter is incorrect.\r\n");
    // Language 4 becomes identifier 0x404, Taiwan, hence traditional characters; with language 0
    // the zh_CN locale below yields simplified ones.
    EXPECT_EQ(FormatA(5, 4), "存取被拒。\r\n");
    EXPECT_EQ(FormatW(2, 4), Utf16("系統找不到指定的檔案。\r\n"));
    {
        ScopedEnv language(testsupport::SystemLocaleVariable(), "zh_CN.UTF-8");
        EXPECT_EQ(FormatA(5, 0), "拒绝访问。\r\n");
        EXPECT_EQ(FormatW(87, 0), Utf16("参数错误。\r\n"));
    }
    {
        ScopedEnv codePage("BRAMBLEWAY_CODEPAGE", "GBK");
        EXPECT_EQ(FormatA(5, 4), Gbk("存取被拒。\r\n"));
    }
    // A language without texts gets the system's answer for a missing language, range zeroed.
    for (const int language : {7, 0x0C}) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        // 7 OR 0x400 is 0x407 and 0x0C gives 0x40C, neither of which the table has.
        EXPECT_EQ(QelFormatErrorA(5, language, buffer, 0, sizeof buffer), 1815) << language;
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'));
        QelWChar wide[32];
        EXPECT_EQ(QelFormatErrorW(5, language, wide, 0, sizeof wide), 1815) << language;
    }
    {
        ScopedEnv language(testsupport::SystemLocaleVariable(), "de_DE.UTF-8");
        char buffer[64];
        // Language 0 takes the user's German, and there is no fallback to English for Windows
        // codes.
        EXPECT_EQ(QelFormatErrorA(5, 0, buffer, 0, sizeof buffer), 1815);
    }
}

// On Windows the system's message table answers, in the languages it holds.
TEST(ErrorText, WindowsCodesFromTheSystem) {
    if (!testsupport::RunsOnWindows())
        GTEST_SKIP()
            << "only Windows has a message table of its own (WindowsCodesFromTheLibrarysTable)";
    // Asks the system directly, so the expected texts are whatever this Windows holds and need not
    // be written out here.
    const auto system = [](uint32_t code, uint32_t languageId) {
        char16_t text[512] = {};
        EXPECT_GT(win::FormatMessageW(code, languageId, text, 512), 0u) << code;
        return std::u16string(text);
    };
    // The identifiers follow from the language OR 0x400: 9 gives 0x409, 4 gives 0x404 and 0 gives
    // 0x400.
    EXPECT_EQ(FormatW(5, 9), system(5, 0x409));
    EXPECT_EQ(FormatA(5, 9), win::Utf16ToAnsi(system(5, 0x409)));
    EXPECT_EQ(FormatW(2, 4), system(2, 0x404));
    EXPECT_EQ(FormatW(87, 0), system(87, 0x400));
}

}  // namespace
