// The shipped language file holds every key the tool reads, in every language, none empty, and
// reads right whatever the system code page.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/Profile.h"

namespace {

// The data files as the build puts them next to the program.
const std::filesystem::path kShippedFiles = BRAMBLEWAY_DATA_DIR;
// Built from kShippedFiles, which is defined above it and so is initialised first. The full path
// matters, because the Windows profile functions look for a bare file name in the Windows folder.
const String kLanguageFile = testsupport::PathText(kShippedFiles / "BramblewayLanguage.ini");

// Every key that the tool reads from a language section.
const char16_t* const kLanguageKeys[] = {
    u"FormMain_Caption",
    u"FormMain_grdName",
    u"FormMain_grdIP",
    u"FormMain_grdMAC",
    u"FormMain_grdSubnet",
    u"FormMain_grdNetGate",
    u"FormMain_grdPort",
    u"FormMain_grdDHCP",
    u"FormMain_grdStatus",
    u"FormMain_gpbPrinterInfo",
    u"FormMain_lblName",
    u"FormMain_lblIP",
    u"FormMain_lblSubnet",
    u"FormMain_lblNetGate",
    u"FormMain_chkDHCP",
    u"FormMain_btnSet",
    u"FormMain_gpbMonitorStatus",
    u"FormMain_lblMonitor",
    u"FormMain_NetMode",
    u"FormMain_Enthenet",
    u"FormMain_btnScanPrinter",
    u"FormMain_btnRestar",
    u"FormMain_btnCutter",
    u"FormMain_btnPrintSelf",
    u"FormMain_btnConfig",
    u"FormMain_btnClose",
    u"FormMain_IsSet",
    u"FormMain_IsRestart",
    u"FormMain_IsQuit",
    u"FormMain_Status2",
    u"FormMain_Status3",
    u"FormMain_Status4",
    u"FormMain_Status5",
    u"FormMain_Status6",
    u"FormMain_Status7",
    u"FormMain_Status8",
    u"FormMain_Status9",
    u"FormMain_Status11",
    u"FormMain_Status12",
    u"FormMain_I1",
    u"FormMain_I2",
    u"FormTip_Caption",
    u"_MSG_Title_Message",
    u"_MSG_Title_Error",
    u"_MSG_Title_Warn",
    u"_Err_OpenPort",
    u"_Err_ReadData",
    u"_Err_WriteData",
    u"_Err_ParaNull",
    u"_Err_InvalidIP",
    u"_Err_InvalidSubnet",
    u"_Err_InvalidGateway",
    u"_Err_NoFile",
    u"_FontName",
    u"_FontSize",
    u"_FontCharset",
};

// The default is the empty text, so a missing file, section or key looks the same as an empty
// value, and one comparison catches them all.
String Read(const String& section, const String& key) {
    return win::ReadProfileString(section, key, u"", kLanguageFile);
}

// A key added to the tool must also be added to the list above, or its absence from a language
// goes unnoticed here.
TEST(LanguageFileTest, EveryLanguageHoldsEveryKey) {
    for (const String section : {u"2052", u"1033", u"1028"}) {
        for (const char16_t* key : kLanguageKeys) {
            // Reports section and key together, so that one run lists every gap; the check does
            // not stop at the first.
            EXPECT_NE(Read(section, key), u"")
                << win::Utf16ToAnsi(section) << " lacks " << win::Utf16ToAnsi(key);
        }
        // StrToInt raises on text that is no number, which fails the test as well. This matters
        // because applying the form font converts the same kind of values and would raise there.
        EXPECT_GT(vcl::StrToInt(Read(section, u"_FontSize")), 0);
        // Zero is a valid charset, so only negative numbers are refused, while a size must be
        // above zero.
        EXPECT_GE(vcl::StrToInt(Read(section, u"_FontCharset")), 0);
    }
}

// These keys do not depend on the language and stand in a section of their own.
TEST(LanguageFileTest, GlobalSection) {
    EXPECT_EQ(Read(u"Global", u"_Version"), u"V1.0.0.0");
    EXPECT_NE(Read(u"Global", u"_UtilityFileName"), u"");
}

// Compares one caption to catch a section copied from another and left untranslated. Simplified
// Chinese is set against English and against traditional Chinese.
TEST(LanguageFileTest, LanguagesDiffer) {
    EXPECT_NE(Read(u"2052", u"FormMain_btnScanPrinter"), Read(u"1033", u"FormMain_btnScanPrinter"));
    EXPECT_NE(Read(u"2052", u"FormMain_btnScanPrinter"), Read(u"1028", u"FormMain_btnScanPrinter"));
}

TEST(LanguageFileTest, ChineseTextsReadRightInEveryCodePage) {
    // Linux reads UTF-8 with a byte-order mark; the Windows build ships UTF-16LE with one, which
    // the profile functions read whatever the code page.
    const std::string head =
        TempFolder::Read(kShippedFiles / "BramblewayLanguage.ini").substr(0, 3);
    // The UTF-8 mark fills all three bytes. The UTF-16LE mark takes two, so the third is the low
    // byte of the first character, a semicolon that opens a comment line.
    EXPECT_EQ(head, testsupport::RunsOnWindows() ? std::string("\xFF\xFE;") : "\xEF\xBB\xBF");
    for (const char* codePage : {"GBK", "UTF-8"}) {
        // Lives for one round of the loop, so the code page is put back before the next one is
        // set.
        ScopedEnv hook("BRAMBLEWAY_CODEPAGE", codePage);
        // The two captions differ only in the written form of one character, so a wrong decoding
        // or a wrong section would show.
        EXPECT_EQ(Read(u"2052", u"FormMain_btnSet"), u"保存设置") << codePage;
        EXPECT_EQ(Read(u"1028", u"FormMain_btnSet"), u"保存設置") << codePage;
    }
}

TEST(DataFilesTest, EditionAndModelFamilies) {
    // The delimiter is added here because the file names below are appended directly.
    const String files = testsupport::PathText(kShippedFiles) + win::PathDelim;
    EXPECT_EQ(win::ReadProfileString(u"Option", u"ToolType", u"", files + u"Option.ini"),
              u"NetAmbrel");
    for (const String key : {u"n1", u"o1"}) {
        const String list =
            win::ReadProfileString(u"ParameterSet", key, u"", files + u"PrinterTypeList_Net.ini");
        // Stops before front and back are used on an empty text. Three characters are the least
        // for a list with one entry: a comma, a name of one letter and a comma.
        ASSERT_GE(list.size(), 3u);
        // With a comma at both ends every entry stands between commas, so a search for ",QN24,"
        // can match a whole name only and not a part of a longer one.
        EXPECT_EQ(list.front(), u',');
        EXPECT_EQ(list.back(), u',');
    }
}

}  // namespace
