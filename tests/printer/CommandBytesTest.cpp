// Named byte commands read from the command-list files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mdlCommandHelper.h"
#include "mdlGlobal.h"
#include "testsupport/System.h"
#include "vcl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// Tests how named commands in INI files become byte sequences. The code under test finds its file
// through three globals: FilesPath, CmdListPrefix and CmdSetName, which together give a path such
// as folder/CommandList_ESC.ini, with the set name also choosing the section. The fixture points
// them at a temporary folder, where each test writes its files before asking for a command. The
// last test points them at the shipped files instead. As the globals are shared by the whole
// process, both clear them when done.
String Wide(const std::string& text) {
    // Each char becomes one String element with no decoding, which is right for ASCII text.
    return String(text.begin(), text.end());
}

class CommandBytes : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named by the process: CTest runs the cases as parallel processes.
        folder = fs::temp_directory_path() /
                 ("cmdlist-" + std::to_string(testsupport::ProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; create_directories
        // returns false for a folder that already exists, which would fail the assertion.
        fs::remove_all(folder);
        ASSERT_TRUE(fs::create_directories(folder));
        // Appending an empty component leaves a trailing separator, which the path needs because
        // the file name is joined straight onto it.
        FilesPath = Wide((folder / "").string());
        CmdListPrefix = u"CommandList_";
        CmdSetName = u"ESC";
    }
    void TearDown() override {
        fs::remove_all(folder);
        FilesPath = CmdListPrefix = CmdSetName = u"";
    }
    void WriteFile(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before anything loads it. Binary mode keeps "\n" as one byte on Windows.
        std::ofstream(folder / name, std::ios::binary) << content;
    }
    // Writes the ESC file with one key and loads it.
    BArr Load(const std::string& value) {
        WriteFile("CommandList_ESC.ini", "[ESC]\nCmd=" + value + "\n");
        // A marker that the load has to replace: bytes appended to it, or left alone, would not
        // match the expected value.
        BArr bytes{0xEE};
        LoadCommandBytes(u"Cmd", bytes);
        return bytes;
    }
    fs::path folder;
};

TEST_F(CommandBytes, HexNumbersSeparatedBySingleBlanks) {
    const struct {
        const char* value;
        BArr bytes;
    } cases[] = {
        {"10 04 01", {0x10, 0x04, 0x01}},
        {"1b 1C aB", {0x1B, 0x1C, 0xAB}},  // either case of digit
        {"1B 1c Ab", {0x1B, 0x1C, 0xAB}},
        {"7", {0x07}},
        {"123", {0x23}},  // three digits: the last two
        {"1ff 100", {0xFF, 0x00}},
        {"FFFFFFFFFF41", {0x41}},     // however long, its lowest byte
        {"\"1D 56\"", {0x1D, 0x56}},  // the INI reader removes one pair of quotes
        {"10 04 ", {0x10, 0x04}},     // and trims the value
    };
    for (const auto& c : cases) EXPECT_EQ(Load(c.value), c.bytes) << c.value;
}

TEST_F(CommandBytes, MalformedValuesRaiseTheConversionErrorAndLeaveTheBytes) {
    // Quotes protect blanks from the INI reader's trimming: 10 04 with a trailing blank is
    // accepted bare, but inside quotes the blank survives and the value is rejected. Two blanks in
    // a row, a tab, a "0x" prefix and a sign are errors too.
    const char* cases[] = {"",      "10  04", "\"10 04 \"", "\" 10 04\"", "\"\"",
                           "10 0G", "0x10",   "10\t04",     "-1"};
    for (const char* value : cases) {
        WriteFile("CommandList_ESC.ini", std::string("[ESC]\nCmd=") + value + "\n");
        BArr bytes{0xEE};
        EXPECT_THROW(GetCommandBytes(u"Cmd", bytes), vcl::EConvertError) << value;
        // A failed conversion must not leave a partial result: "10 0G" has one good number before
        // the bad one, yet the marker is untouched.
        EXPECT_EQ(bytes, BArr{0xEE}) << value;
    }
    BArr bytes;
    EXPECT_THROW(GetCommandBytes(u"Missing", bytes), vcl::EConvertError);
    CmdSetName = u"NONE";  // no such file
    EXPECT_THROW(GetCommandBytes(u"Cmd", bytes), vcl::EConvertError);
}

TEST_F(CommandBytes, ArgumentReplacesOneByteOnly) {
    const std::string file = "[ESC]\nGet_Printer_Status_Anytime=10 04 01\n";
    WriteFile("CommandList_ESC.ini", file);
    BArr bytes;
    // Puts 4 at zero-based index 2, turning 10 04 01 into 10 04 04.
    GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 4, 2, bytes);
    EXPECT_EQ(bytes, (BArr{0x10, 0x04, 0x04}));
    // Index 3 is one past the last byte. The result ends in 01, not the 04 of the call before,
    // because the bytes are loaded afresh.
    GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 9, 3, bytes);  // outside: unchanged
    EXPECT_EQ(bytes, (BArr{0x10, 0x04, 0x01}));
    GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 9, -1, bytes);
    EXPECT_EQ(bytes, (BArr{0x10, 0x04, 0x01}));
    // The replacement applies to the loaded bytes; the file must stay as it was written.
    std::ifstream in(folder / "CommandList_ESC.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file);
}

TEST_F(CommandBytes, CommandSetChoosesFileAndSection) {
    // Each file also holds the other set's section as a decoy, so taking the right file but the
    // wrong section, or the reverse, gives a different result.
    WriteFile("CommandList_ESC.ini",
              "[ESC]\nHalfCut_QN=1D 56 42 00\n[KOVA]\nDo_Restart_Printer=01\n");
    WriteFile("CommandList_KOVA.ini",
              "[KOVA]\nDo_Restart_Printer=1F 72 01\n[ESC]\nHalfCut_QN=02\n");
    BArr bytes;
    CmdSetName = u"KOVA";
    GetCommandBytes(u"Do_Restart_Printer", bytes);
    EXPECT_EQ(bytes, (BArr{0x1F, 0x72, 0x01}));
    // HalfCut_QN stands under [ESC] in both files, but with KOVA chosen neither is consulted.
    EXPECT_THROW(GetCommandBytes(u"HalfCut_QN", bytes), vcl::EConvertError);
    CmdSetName = u"ESC";
    GetCommandBytes(u"HalfCut_QN", bytes);
    EXPECT_EQ(bytes, (BArr{0x1D, 0x56, 0x42, 0x00}));
    // A change to the file is seen by the next command.
    WriteFile("CommandList_ESC.ini", "[ESC]\nHalfCut_QN=1D 56 41 00\n");
    GetCommandBytes(u"HalfCut_QN", bytes);
    EXPECT_EQ(bytes, (BArr{0x1D, 0x56, 0x41, 0x00}));
}

// Uses no fixture, so it sets the three globals itself and clears them at the end.
TEST(ShippedCommandLists, HoldEveryCommandTheToolSends) {
    FilesPath = Wide(BRAMBLEWAY_FILES_DIR "/");
    CmdListPrefix = u"CommandList_";
    const struct {
        const char16_t* set;
        const char16_t* name;
    } commands[] = {
        {u"ESC", u"Get_Printer_Name"},
        {u"ESC", u"Get_Ethernet_Para"},
        {u"ESC", u"Get_Printer_Status_Anytime"},
        {u"ESC", u"Set_Ethernet_Para"},
        {u"ESC", u"HalfCut_QN"},
        {u"ESC", u"Print_Self_QN"},
        {u"KOVA", u"Do_Restart_Printer"},
    };
    for (const auto& c : commands) {
        CmdSetName = c.set;
        // Fresh for each command, so bytes from the previous one cannot hide an empty result.
        BArr bytes;
        EXPECT_NO_THROW(GetCommandBytes(c.name, bytes));
        EXPECT_FALSE(bytes.empty());
    }
    CmdSetName = u"ESC";
    BArr status;
    GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 3, 2, status);
    EXPECT_EQ(status, (BArr{0x10, 0x04, 0x03}));  // the real-time status request DLE EOT n
    FilesPath = CmdListPrefix = CmdSetName = u"";
}

}  // namespace
