// The real program on a private X display against the printer-sim program on 127.0.14.10: a
// scan, a row click, a new IP address written with Set, and the close that saves the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../core/TempFolder.h"
#include "xsession/XSession.h"

namespace {

using namespace std::chrono_literals;

// Points of the window's client area, from the form description.
struct Point {
    int x, y;
};
constexpr Point kScanButton{728, 454};
constexpr Point kFirstRow{120, 39};    // below the list's header
constexpr Point kIpField{189, 586};    // Edit4 in GroupBox1
constexpr Point kSetButton{319, 635};  // Button1 in GroupBox1
constexpr Point kCloseButton{728, 560};

class SetOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = xsession::MissingProgram({"Xvfb", "xdotool"});
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing << " (scripts/install-deps.sh)";
        std::filesystem::create_directories(folder.Path() / "app");
        std::filesystem::create_directories(folder.Path() / "drive");
        std::filesystem::copy(BRAMBLEWAY_FILES_DIR, folder.Path() / "app/files");
        std::filesystem::copy(BRAMBLEWAY_ICONS_DIR, folder.Path() / "app/icons");
        server = std::make_unique<xsession::XServer>();
    }
    std::string Log() const { return TempFolder::Read(folder.Path() / "commands.log"); }
    bool WaitForLog(const std::string& text, std::chrono::seconds patience = 30s) const {
        for (auto until = std::chrono::steady_clock::now() + patience;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
            if (Log().find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Click(const std::string& window, Point at) {
        xsession::Click(*server, window, at.x, at.y);
    }
    // The question box's OK: Cancel is its default button.
    void AnswerOk(pid_t pid) {
        const std::string box = xsession::WaitForWindow(*server, pid, "^Warning$", 20s);
        ASSERT_FALSE(box.empty());
        xsession::Keys(*server, box, "shift+Tab space");
    }

    TempFolder folder;
    std::unique_ptr<xsession::XServer> server;
};

TEST_F(SetOnX, ScanSelectSetAndCloseReachTheSimulator) {
    const std::string log = (folder.Path() / "commands.log").string();
    xsession::Program printers(
        *server, PRINTER_SIM_PROGRAM,
        {"--first", "127.0.14.10", "--count", "1", "--files", BRAMBLEWAY_FILES_DIR, "--log", log},
        {}, (folder.Path() / "sim.txt").string());
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(20ms);
    const auto dump = folder.Path() / "geometry.txt";
    xsession::Program program(*server, BRAMBLEWAY_PROGRAM, {"-EN"},
                              {{"BRAMBLEWAY_EXE_FOLDER", (folder.Path() / "app").string()},
                               {"BRAMBLEWAY_DRIVE_ROOT", (folder.Path() / "drive").string()},
                               {"BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255"},
                               {"BRAMBLEWAY_QT_GEOMETRY_DUMP", dump.string()}},
                              (folder.Path() / "stderr.txt").string());
    const std::string window = xsession::WaitForWindow(
        *server, program.Pid(), "^POS Printer Network Configuration Tool", 30s);
    ASSERT_FALSE(window.empty()) << TempFolder::Read(folder.Path() / "stderr.txt");
    for (int i = 0; i < 300 && !std::filesystem::exists(dump); ++i)
        std::this_thread::sleep_for(50ms);

    // The scan: the discovery worker reads the printer, and its row comes.
    Click(window, kScanButton);
    ASSERT_TRUE(WaitForLog("Get_Ethernet_Para")) << Log();
    ASSERT_TRUE(WaitForLog("Get_Printer_Status_Anytime query=3")) << Log();
    std::this_thread::sleep_for(1500ms);  // the scan's closing wait, in which the row is listed

    // Select the row, type a new address over the old one, Set, and confirm.
    Click(window, kFirstRow);
    Click(window, kIpField);
    xsession::Keys(*server, window, "ctrl+a BackSpace");
    server->Shell("xdotool type --delay 20 127.0.14.77");
    Click(window, kSetButton);
    AnswerOk(program.Pid());
    ASSERT_TRUE(WaitForLog("ip=127.0.14.77")) << Log();
    const std::string taken = Log();
    // 1F 73 02, then the address, the mask and the gateway least significant byte first, then
    // 1 (DHCP off).
    EXPECT_NE(taken.find("Set_Ethernet_Para ip=127.0.14.77 mask=255.255.255.0 gateway=127.0.0.1 "
                         "dhcp=off raw=1F73024D0E007F00FFFFFF0100007F01 applied"),
              std::string::npos)
        << taken;

    // The close, answered OK, saves the row with its new address.
    Click(window, kCloseButton);
    AnswerOk(program.Pid());
    const std::optional<int> exit = program.WaitForExit(30s);
    ASSERT_TRUE(exit.has_value()) << "the program did not end";
    EXPECT_EQ(*exit, 0) << TempFolder::Read(folder.Path() / "stderr.txt");
    const std::string view = TempFolder::Read(folder.Path() / "app/files/PrinterView.txt");
    EXPECT_NE(view.find(",127.0.14.77,00:11:22:33:00:00,255.255.255.0,127.0.0.1,9100,OFF\r\n"),
              std::string::npos)
        << view;
}

}  // namespace
