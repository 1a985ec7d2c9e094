// The program's start-up and shutdown, run as a process from a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "xsession/XSession.h"

namespace {

using namespace std::chrono_literals;

// The program runs from a folder of its own on a private X display; a start that gets as far
// as the main window is ended through the window's close sequence, answered OK.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = xsession::MissingProgram({"Xvfb", "xdotool"});
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing << " (scripts/install-deps.sh)";
        std::filesystem::create_directories(folder.Path() / "drive");
        std::filesystem::copy_file(BRAMBLEWAY_PROGRAM, program());
        server = std::make_unique<xsession::XServer>();
    }
    std::filesystem::path program() const {
        return folder.Path() / std::filesystem::path(BRAMBLEWAY_PROGRAM).filename();
    }
    // The language file and the icon, so that the window shows its usual texts.
    void AddWindowFiles() {
        std::filesystem::create_directories(folder.Path() / "files");
        std::filesystem::copy(BRAMBLEWAY_ICONS_DIR, folder.Path() / "icons");
        std::filesystem::copy_file(BRAMBLEWAY_FILES_DIR "/BramblewayLanguage.ini",
                                   folder.Path() / "files/BramblewayLanguage.ini");
    }
    xsession::Program Start() {
        return xsession::Program(*server, program().string(), {"-EN"},
                                 {{"BRAMBLEWAY_DRIVE_ROOT", (folder.Path() / "drive").string()},
                                  {"BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255"}},
                                 (folder.Path() / "stderr.txt").string());
    }
    // Runs the program up to its main window, closes it, and answers its exit code.
    int RunAndClose() {
        xsession::Program running = Start();
        const std::string window = xsession::WaitForWindow(
            *server, running.Pid(), "^POS Printer Network Configuration Tool", 30s);
        if (window.empty()) return -2;
        xsession::Click(*server, window, 728, 560);  // the close button
        const std::string question =
            xsession::WaitForWindow(*server, running.Pid(), "^Warning$", 20s);
        if (question.empty()) return -3;
        xsession::Keys(*server, question, "shift+Tab space");  // OK; Cancel is the default
        return running.WaitForExit(30s).value_or(-4);
    }
    std::string Errors() const { return TempFolder::Read(folder.Path() / "stderr.txt"); }

    TempFolder folder;
    std::unique_ptr<xsession::XServer> server;
};

TEST_F(StartupTest, NoFilesFolderEndsTheStartWithAnError) {
    // On the offscreen platform the error's message box goes to the error stream.
    const ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv driveRoot("BRAMBLEWAY_DRIVE_ROOT", (folder.Path() / "drive").string());
    EXPECT_EQ(testsupport::RunProgram(program(), {}, folder.Path() / "stderr.txt"), 1);
    EXPECT_NE(Errors().find("Config_User.ini"), std::string::npos) << Errors();
}

TEST_F(StartupTest, CreatesTheUserSettingsFileOnlyWhenMissing) {
    AddWindowFiles();
    EXPECT_EQ(RunAndClose(), 0) << Errors();
    EXPECT_EQ(TempFolder::Read(folder.Path() / "files/Config_User.ini"), "");
    folder.Write("files/Config_User.ini", "[Kept]\nA=1\n");
    EXPECT_EQ(RunAndClose(), 0) << Errors();
    EXPECT_EQ(TempFolder::Read(folder.Path() / "files/Config_User.ini"), "[Kept]\nA=1\n");
}

TEST_F(StartupTest, DeveloperModeLogsEveryStart) {
    AddWindowFiles();
    folder.Write("drive/qq47361528495172/gmark64152937481526.txt", "");
    folder.Write("k57264913528461.txt", "");
    ASSERT_EQ(RunAndClose(), 0) << Errors();
    ASSERT_EQ(RunAndClose(), 0) << Errors();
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
