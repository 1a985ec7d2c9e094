// The real program on a private X display: where each control appears, what the screen shows,
// and the close sequence answered OK through the window system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../core/TempFolder.h"
#include "printersim/SimFleet.h"
#include "xsession/XSession.h"

namespace {

using namespace std::chrono_literals;

// One control as the geometry file describes it. Left and top count from the parent, so Edit3 at
// 9, 44 inside GroupBox1 at 8, 532 lies at 17, 576 in the form.
struct Placed {
    std::string parent;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = false;
};

// The geometry the program's test hook wrote, by control name.
std::map<std::string, Placed> ReadGeometry(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty map rather than an error, so callers have to
    // check that a control is there before they use it.
    std::map<std::string, Placed> controls;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        Placed placed;
        // Name and parent are read up to a tab, so an empty parent stays an empty field. Reading
        // with >> would skip it and take the first number as the parent.
        std::getline(fields, name, '\t');
        std::getline(fields, placed.parent, '\t');
        // The last value goes into a bool, so the file must hold 0 or 1 there, not a word.
        fields >> placed.left >> placed.top >> placed.width >> placed.height >> placed.visible;
        controls[name] = placed;
    }
    return controls;
}

// Gives each test a folder of its own with a copy of the program's files, and an X server of its
// own. The tests start the program against these, so what it saves lands in the copy.
class WindowOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = xsession::MissingProgram({"Xvfb", "xdotool", "import"});
        // The skip leaves SetUp and the test body is not run, so no test meets the null server
        // pointer.
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing << " (scripts/install-deps.sh)";
        // The app folder must exist before the two copies below, because copying a directory
        // creates just its last level.
        std::filesystem::create_directories(folder.Path() / "app");
        std::filesystem::create_directories(folder.Path() / "drive");
        std::filesystem::copy(BRAMBLEWAY_FILES_DIR, folder.Path() / "app/files");
        std::filesystem::copy(BRAMBLEWAY_ICONS_DIR, folder.Path() / "app/icons");
        server = std::make_unique<xsession::XServer>();
    }

    // An empty name gives the folder with a separator at its end, which is the form handed to the
    // program as its own folder.
    std::filesystem::path App(const std::string& name) const {
        return folder.Path() / "app" / name;
    }

    // Declared before the server and so destroyed after it: the folder outlives the X server.
    TempFolder folder;
    std::unique_ptr<xsession::XServer> server;
};

TEST_F(WindowOnX, ShowsItsControlsAndClosesThroughTheCloseSequence) {
    printersim::FleetOptions fleet;
    fleet.first = "127.0.10.200";
    fleet.count = 2;
    fleet.discovery = true;
    printersim::SimFleet printers(fleet, printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR));

    const auto dump = folder.Path() / "geometry.txt";
    xsession::Program program(*server, BRAMBLEWAY_PROGRAM, {"-EN"},
                              {{"BRAMBLEWAY_EXE_FOLDER", App("").string()},
                               {"BRAMBLEWAY_DRIVE_ROOT", (folder.Path() / "drive").string()},
                               {"BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255"},
                               {"BRAMBLEWAY_QT_GEOMETRY_DUMP", dump.string()}},
                              (folder.Path() / "stderr.txt").string());
    const std::string window = xsession::WaitForWindow(
        *server, program.Pid(), "^POS Printer Network Configuration Tool  V1.0.0.0$", 30s);
    ASSERT_FALSE(window.empty()) << TempFolder::Read(folder.Path() / "stderr.txt");
    // Waits up to 300 times 50 ms, 15 seconds. If the file never appears, the map is empty and the
    // check for the form ends the test.
    for (int i = 0; i < 300 && !std::filesystem::exists(dump); ++i)
        std::this_thread::sleep_for(50ms);
    const auto controls = ReadGeometry(dump);

    // The form: its client area as the show sequence leaves it.
    ASSERT_EQ(controls.count("frmMain_UDP"), 1u);
    const Placed& form = controls.at("frmMain_UDP");
    EXPECT_EQ(form.width, 840);
    EXPECT_EQ(form.height, 700);
    const struct {
        const char* name;
        const char* parent;
        int left, top, width, height;
        bool visible;
    } table[] = {
        {"lvPortList", "frmMain_UDP", 0, 8, 833, 409, true},
        {"CheckBox3", "frmMain_UDP", 8, 419, 120, 17, true},
        {"NetRadio", "frmMain_UDP", 8, 442, 377, 41, true},
        {"RadioGroup1", "frmMain_UDP", 8, 489, 377, 41, false},  // Ethernet mode
        {"GroupBox1", "frmMain_UDP", 8, 532, 377, 135, true},
        {"Edit3", "GroupBox1", 9, 44, 111, 21, true},
        {"Edit4", "GroupBox1", 126, 44, 111, 21, true},
        {"Edit5", "GroupBox1", 9, 97, 111, 21, true},
        {"Edit6", "GroupBox1", 126, 97, 111, 21, true},
        {"CheckBox1", "GroupBox1", 256, 48, 97, 17, true},
        {"Button1", "GroupBox1", 256, 88, 111, 30, true},
        {"GroupBox2", "frmMain_UDP", 418, 442, 180, 53, true},
        {"Edit1", "GroupBox2", 134, 21, 39, 21, true},
        {"CheckBox2", "frmMain_UDP", 426, 441, 16, 17, true},
        {"Button2", "frmMain_UDP", 418, 510, 180, 30, true},
        {"Button3", "frmMain_UDP", 418, 546, 180, 30, true},
        {"btnSet", "frmMain_UDP", 638, 439, 180, 30, true},
        {"Button4", "frmMain_UDP", 638, 475, 180, 30, true},
        {"Button8", "frmMain_UDP", 638, 510, 180, 30, true},
        {"Button5", "frmMain_UDP", 638, 545, 180, 30, true},
        {"pnlB", "frmMain_UDP", 0, 665, 840, 51, false},  // hidden by the show sequence
    };
    for (const auto& row : table) {
        // Names the control in the messages of the checks below, which would otherwise show
        // numbers alone.
        SCOPED_TRACE(row.name);
        // Comes before at(), which would throw for a missing name.
        ASSERT_EQ(controls.count(row.name), 1u);
        const Placed& placed = controls.at(row.name);
        EXPECT_EQ(placed.parent, row.parent);
        EXPECT_EQ(placed.left, row.left);
        EXPECT_EQ(placed.top, row.top);
        EXPECT_EQ(placed.width, row.width);
        EXPECT_EQ(placed.height, row.height);
        EXPECT_EQ(placed.visible, row.visible);
    }
    // Labels size themselves to their texts; their places are the form description's.
    for (const auto& [name, left, top] :
         {std::tuple{"Label2", 9, 25}, std::tuple{"Label3", 126, 25}, std::tuple{"Label4", 9, 78},
          std::tuple{"Label5", 127, 78}, std::tuple{"Label1", 11, 25}}) {
        EXPECT_EQ(controls.at(name).left, left) << name;
        EXPECT_EQ(controls.at(name).top, top) << name;
        // The width depends on the text and the font, so it just has to be above zero.
        EXPECT_GT(controls.at(name).width, 0) << name;
    }

    // The screen shows the window: not blank, and kept as an artefact of the build.
    const auto shot = std::filesystem::path(BRAMBLEWAY_ARTEFACT_DIR) / "window.png";
    // Width, height and offsets in the form that import expects, such as 840x700+10+20 for a form
    // at 10, 20. The picture is taken of the root window, so the form's left and top have to be
    // screen positions.
    const std::string crop = std::to_string(form.width) + "x" + std::to_string(form.height) + "+" +
                             std::to_string(form.left) + "+" + std::to_string(form.top);
    // Starts at -1, so the check for 0 passes just when the command's own status has been written.
    int status = -1;
    server->Shell("import -window root -crop " + crop + " '" + shot.string() + "'", &status);
    ASSERT_EQ(status, 0);
    // Asks for the width, the height and the number of different colours. An area of one colour
    // would give 1, far below the limit used below.
    std::istringstream facts(server->Shell("identify -format '%w %h %k' '" + shot.string() + "'"));
    int width = 0, height = 0, colours = 0;
    facts >> width >> height >> colours;
    EXPECT_EQ(width, 840);
    EXPECT_EQ(height, 700);
    EXPECT_GT(colours, 16) << "the screenshot looks blank";

    // Close: the close button, then OK in the question (Cancel is its default button).
    const Placed& close = controls.at("Button5");
    // Aims at the middle of the button, 638 + 180 / 2 = 728 and 545 + 30 / 2 = 560. These serve as
    // window positions because the button's parent is the form itself.
    xsession::Click(*server, window, close.left + close.width / 2, close.top + close.height / 2);
    const std::string question = xsession::WaitForWindow(*server, program.Pid(), "^Warning$", 20s);
    ASSERT_FALSE(question.empty());
    // Shift+Tab moves the focus from Cancel back to OK and the space bar presses it. Return would
    // take the default button and leave the program running.
    xsession::Keys(*server, question, "shift+Tab space");
    const std::optional<int> exit = program.WaitForExit(30s);
    ASSERT_TRUE(exit.has_value()) << "the program did not end";
    EXPECT_EQ(*exit, 0) << TempFolder::Read(folder.Path() / "stderr.txt");
    // The close writes this file, so it is read after the program has ended. No scan was made, and
    // the file holds no printer line.
    EXPECT_EQ(TempFolder::Read(App("files/PrinterView.txt")), "0\r\n0\r\n");
}

TEST_F(WindowOnX, WithoutADisplayOneLineSaysSoAndTheProgramFails) {
    // An X server is running, but the program gets an empty DISPLAY and cannot find it. The Qt
    // platform is emptied too, because a value from the surroundings, such as offscreen, would let
    // the program start without a display.
    xsession::Program program(*server, BRAMBLEWAY_PROGRAM, {},
                              {{"BRAMBLEWAY_EXE_FOLDER", App("").string()},
                               {"BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255"},
                               {"DISPLAY", ""},
                               {"QT_QPA_PLATFORM", ""}},
                              (folder.Path() / "stderr.txt").string());
    const std::optional<int> exit = program.WaitForExit(30s);
    // Ends the test if the program is still running after 30 seconds, since the exit code below
    // could not be read then.
    ASSERT_TRUE(exit.has_value());
    EXPECT_NE(*exit, 0);
    const std::string errors = TempFolder::Read(folder.Path() / "stderr.txt");
    // Counts line ends, so the message must be one complete line with no further output around it.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("display"), std::string::npos) << errors;
}

// The scan button against simulated printers on 127.0.11.240 and .241: their rows are in the
// saved view that the close writes.
TEST_F(WindowOnX, ScanListsThePrinters) {
    printersim::FleetOptions fleet;
    // No settings are given, so both printers answer with the simulator's defaults, which the row
    // expected at the end repeats.
    fleet.first = "127.0.11.240";
    fleet.count = 2;
    fleet.discovery = true;
    printersim::SimFleet printers(fleet, printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR));
    xsession::Program program(*server, BRAMBLEWAY_PROGRAM, {"-EN"},
                              {{"BRAMBLEWAY_EXE_FOLDER", App("").string()},
                               {"BRAMBLEWAY_DRIVE_ROOT", (folder.Path() / "drive").string()},
                               {"BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255"}},
                              (folder.Path() / "stderr.txt").string());
    const std::string window =
        xsession::WaitForWindow(*server, program.Pid(), "^POS Printer Network Configuration", 30s);
    ASSERT_FALSE(window.empty()) << TempFolder::Read(folder.Path() / "stderr.txt");
    // No geometry file is asked for here, so the place comes from the table in the test above: the
    // button starts at 638, 439 and measures 180 by 30, which puts its middle at 728, 454.
    xsession::Click(*server, window, 638 + 90, 439 + 15);  // btnSet
    // Each printer's last query is status query 3; its row follows once the link is closed.
    const auto queried = [&](std::size_t i) {
        // Looks at the log up to 600 times, 50 ms apart, so each printer gets at least 30 seconds.
        for (int wait = 0; wait < 600; ++wait) {
            for (const auto& entry : printers[i].CommandLog()) {
                if (entry.command == "Get_Printer_Status_Anytime" && entry.Field("query") == "3")
                    return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    // Both printers must have had their last query before the close is clicked, or a row could be
    // missing from the saved view.
    ASSERT_TRUE(queried(0));
    ASSERT_TRUE(queried(1));
    std::this_thread::sleep_for(1500ms);  // the scan's closing wait and the rows' hand-over
    xsession::Click(*server, window, 638 + 90, 545 + 15);  // Button5: close
    const std::string question = xsession::WaitForWindow(*server, program.Pid(), "^Warning$", 20s);
    ASSERT_FALSE(question.empty());
    xsession::Keys(*server, question, "shift+Tab space");
    ASSERT_TRUE(program.WaitForExit(30s).has_value());
    const std::string view = TempFolder::Read(App("files/PrinterView.txt"));
    // A saved line has the caption first and then the sub-items in list order, which is why the
    // name stands twice. The search ends at the DHCP column and leaves status, firmware and serial
    // number unchecked.
    EXPECT_NE(
        view.find("QN518,QN518,127.0.11.240,00:11:22:33:44:55,255.255.255.0,127.0.0.1,9100,OFF"),
        std::string::npos)
        << view;
    // The commas on both sides make the address match as a whole field.
    EXPECT_NE(view.find(",127.0.11.241,"), std::string::npos) << view;
}

}  // namespace
