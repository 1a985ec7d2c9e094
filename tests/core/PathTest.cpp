// The path conversion and the error codes that every file routine reports through it.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "win/Files.h"
#include "win/Path.h"

namespace {

// Runs a failing call and answers the last error it left.
template <typename Call>
uint32_t ErrorOf(Call call) {
    // Cleared first, so that a code left by an earlier call cannot pass for this one's.
    win::SetLastError(0);
    EXPECT_FALSE(call());
    return win::GetLastError();
}

TEST(PathTest, MissingFolderAndMissingFileGiveTheWindowsCodes) {
    TempFolder folder;
    folder.Write("file.txt", "x");
    // Three ways to miss: only the last name is absent, the folder before it is absent, or a plain
    // file stands where a folder should. Just the first gives kErrorFileNotFound; the other two
    // give kErrorPathNotFound.
    const String missingFile = folder.Text("none.txt");
    const String inMissingFolder = folder.Text() + Delimited(u"nowhere/none.txt");
    const String throughAFile = folder.Text() + Delimited(u"file.txt/none.txt");
    std::string content;
    EXPECT_EQ(ErrorOf([&] { return win::ReadWholeFile(missingFile, content); }),
              win::kErrorFileNotFound);
    EXPECT_EQ(ErrorOf([&] { return win::ReadWholeFile(inMissingFolder, content); }),
              win::kErrorPathNotFound);
    EXPECT_EQ(ErrorOf([&] { return win::ReadWholeFile(throughAFile, content); }),
              win::kErrorPathNotFound);
    // An empty path counts as a missing path, not as a missing file.
    EXPECT_EQ(ErrorOf([&] { return win::ReadWholeFile(u"", content); }), win::kErrorPathNotFound);
    EXPECT_EQ(ErrorOf([&] { return win::AppendToFile(inMissingFolder, "x"); }),
              win::kErrorPathNotFound);
    EXPECT_EQ(ErrorOf([&] { return win::CreateEmptyFileIfMissing(inMissingFolder); }),
              win::kErrorPathNotFound);
    // CreateDir makes one level only: "a" does not exist, so "a/b" fails and "a" is not made on
    // the way.
    EXPECT_EQ(ErrorOf([&] { return win::CreateDir(folder.Text() + Delimited(u"a/b")); }),
              win::kErrorPathNotFound);
}

TEST(PathTest, ExistingNamesGiveTheWindowsCodes) {
    TempFolder folder;
    std::string content;
    // Text() without a name ends in the path separator, so this also covers an existing folder
    // written with a trailing one.
    EXPECT_EQ(ErrorOf([&] { return win::CreateDir(folder.Text()); }), win::kErrorAlreadyExists);
    EXPECT_EQ(ErrorOf([&] { return win::ReadWholeFile(folder.Text(), content); }),
              win::kErrorAccessDenied);
}

TEST(PathTest, ChineseNamesReachTheFileSystemInThePlatformsForm) {
    TempFolder folder;
    // Set before the first call because the code page decides the bytes of the name outside
    // Windows: in GBK the two characters become B4 F2 and D3 A1, the bytes looked for below.
    ScopedEnv gbk("BRAMBLEWAY_CODEPAGE", "GBK");
    ASSERT_TRUE(win::CreateEmptyFileIfMissing(folder.Text() + u"打印.txt"));
    EXPECT_TRUE(win::FileExists(folder.Text() + u"打印.txt"));
    // On Windows the name's UTF-16 units; elsewhere its bytes in the system code page.
    const auto onDisk = testsupport::RunsOnWindows()
                            ? folder.Path() / std::filesystem::path(L"\u6253\u5370.txt")
                            : folder.Path() / "\xB4\xF2\xD3\xA1.txt";
    EXPECT_TRUE(std::filesystem::exists(onDisk));
}

TEST(PathTest, PathsThatWouldNameAnotherFileAreRefused) {
    std::filesystem::path native;
    // The length is given because the literal would otherwise end at its zero unit. A system call
    // would stop there too and reach the file "a", so the conversion refuses the name on every
    // platform.
    EXPECT_EQ(win::ToNativePath(String(u"a\0b", 3), native), win::kErrorInvalidName);
    ScopedEnv gbk("BRAMBLEWAY_CODEPAGE", "GBK");
    const String lone = {u'a', char16_t{0xD800}};
    const String thai = u"a\u0E01";
    if (testsupport::RunsOnWindows()) {
        // The W calls take every unit as it is.
        EXPECT_EQ(win::ToNativePath(lone, native), win::kErrorSuccess);
        EXPECT_EQ(win::ToNativePath(thai, native), win::kErrorSuccess);
    } else {
        // GBK would turn both into "a?": another file.
        EXPECT_EQ(win::ToNativePath(lone, native), win::kErrorInvalidName);
        EXPECT_EQ(win::ToNativePath(thai, native), win::kErrorInvalidName);
    }
    // False on both sides for different reasons: on Windows no such file exists, elsewhere the
    // name is refused before the file system is asked.
    EXPECT_FALSE(win::FileExists(lone));
}

TEST(ErrorTextTest, SystemTextsOfTheCodesTheFileRoutinesGive) {
    char16_t text[256] = {};
    const uint32_t units = win::FormatMessageW(win::kErrorFileNotFound, 0x409, text, 256);
    // Stops the test here, since units - 2 below would wrap round to a huge unsigned value for a
    // shorter text.
    ASSERT_GT(units, 2u);
    EXPECT_EQ(String(text).size(), units);
    EXPECT_EQ(String(text).substr(units - 2), u"\r\n");
    // SysErrorMessage gives the same text without the closing CR LF, hence the two units taken
    // off.
    EXPECT_EQ(win::SysErrorMessage(win::kErrorFileNotFound), String(text, units - 2));
    if (!testsupport::RunsOnWindows()) {
        // Windows's own English texts; on Windows they are the system's (Wine words them apart).
        EXPECT_EQ(String(text), u"The system cannot find the file specified.\r\n");
        EXPECT_EQ(win::SysErrorMessage(win::kErrorPathNotFound),
                  u"The system cannot find the path specified.");
        EXPECT_EQ(win::SysErrorMessage(win::kErrorAccessDenied), u"Access is denied.");
    }
    win::SetLastError(0);
    // The buffer size equals the text length, leaving no room for the terminator. The English text
    // has 44 units and needs 45, so the call fails with 0 instead of cutting the text.
    EXPECT_EQ(win::FormatMessageW(win::kErrorFileNotFound, 0x409, text, units), 0u);
    EXPECT_EQ(win::GetLastError(), win::kErrorInsufficientBuffer);
    win::SetLastError(0);
    EXPECT_EQ(win::FormatMessageW(0x2BADBAD, 0x409, text, 256), 0u);
    EXPECT_EQ(win::GetLastError(), win::kErrorMrMidNotFound);
}

}  // namespace
