// The program's start-up and shutdown, run as a process from a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"

namespace {

class StartupTest : public ::testing::Test {
  protected:
    StartupTest()
        : driveRoot_("BRAMBLEWAY_DRIVE_ROOT", (folder.Path() / "drive").string()),
          platform_("QT_QPA_PLATFORM", "offscreen") {
        std::filesystem::create_directories(folder.Path() / "drive");
        std::filesystem::copy_file(BRAMBLEWAY_PROGRAM, program());
        // Windows loads a program's DLLs from beside it.
        const auto built = std::filesystem::path(BRAMBLEWAY_PROGRAM).parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            if (entry.path().extension() == ".dll") {
                std::filesystem::copy_file(entry.path(), folder.Path() / entry.path().filename());
            }
        }
    }
    std::filesystem::path program() const {
        return folder.Path() / std::filesystem::path(BRAMBLEWAY_PROGRAM).filename();
    }
    // The exit code; the error stream goes to the file "stderr.txt". The window runs on the
    // offscreen platform, whose message boxes go to the error stream.
    int Run() { return testsupport::RunProgram(program(), {}, folder.Path() / "stderr.txt"); }
    std::string Errors() const { return TempFolder::Read(folder.Path() / "stderr.txt"); }

    TempFolder folder;

  private:
    ScopedEnv driveRoot_;
    ScopedEnv platform_;
};

TEST_F(StartupTest, NoFilesFolderEndsTheStartWithAnError) {
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(Errors().find("Config_User.ini"), std::string::npos) << Errors();
}

TEST_F(StartupTest, CreatesTheUserSettingsFileOnlyWhenMissing) {
    std::filesystem::create_directories(folder.Path() / "files");
    EXPECT_EQ(Run(), 0) << Errors();
    EXPECT_EQ(TempFolder::Read(folder.Path() / "files/Config_User.ini"), "");
    folder.Write("files/Config_User.ini", "[Kept]\nA=1\n");
    EXPECT_EQ(Run(), 0) << Errors();
    EXPECT_EQ(TempFolder::Read(folder.Path() / "files/Config_User.ini"), "[Kept]\nA=1\n");
}

TEST_F(StartupTest, DeveloperModeLogsEveryStart) {
    folder.Write("files/.keep", "");
    folder.Write("drive/qq47361528495172/gmark64152937481526.txt", "");
    folder.Write("k57264913528461.txt", "");
    ASSERT_EQ(Run(), 0) << Errors();
    ASSERT_EQ(Run(), 0) << Errors();
    const auto logs =
        folder.Path() / "drive/qq47361528495172/Base_BramblewayForPOS_20191129_155001/Log/DebugLog";
    size_t lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        const std::string content = TempFolder::Read(entry.path());
        lines += static_cast<size_t>(std::count(content.begin(), content.end(), '\n'));
    }
    EXPECT_EQ(lines, 4u);  // the days may differ at midnight, the count does not
}

}  // namespace
