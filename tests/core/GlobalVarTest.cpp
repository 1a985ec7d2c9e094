/*
 * Checks the object that holds the program's folders, its edition and its developer mode with log
 * and debug settings. Building it reads the option file and looks for the two marker files; in
 * developer mode it also prepares the debug folder and writes the first log lines. Files and
 * markers must therefore be in place before the object is built. A manual clock fixes the log's
 * dates, and real threads check that lines written at the same time do not mix.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "CoreFixture.h"
#include "mdlGlobalVar.h"
#include "vcl/SysUtils.h"
#include "win/ManualClock.h"

namespace {

using GlobalVarTest = CoreFixture;

// Splits a log into lines and requires CR LF at each end. getline takes off the LF, so a proper
// line still ends in CR, even an empty one; the CR is checked and then removed.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(TempFolder::Read(file));
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF";
        if (!line.empty()) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Section and key names match in any case, but the values do not: "netambrel" falls back to
// TCoBase. Both values are needed, so a known OemCo with a missing or different ToolType gives
// TCoBase too.
TEST_F(GlobalVarTest, EditionFromOptionIni) {
    struct Case {
        const char* option;  // nullptr: no file
        const char* edition;
    } cases[] = {
        {nullptr, "TCoBase"},
        {"[Option]\nToolType=\nOemCo=\n", "TCoBase"},
        {"[Option]\nToolType=NetAmbrel\nOemCo=Net_Ambrel\n", "TCoNetOemAmbrel"},
        {"[option]\ntooltype=NetAmbrel\nOEMCO=Net_QN24_QN36\n", "TCoNetOemQN24_QN36"},
        {"[Option]\nToolType=netambrel\nOemCo=Net_QN24_QN36\n", "TCoBase"},
        {"[Option]\nToolType=Other\nOemCo=Net_QN24_QN36\n", "TCoBase"},
        {"[Option]\nOemCo=Net_QN24_QN36\n", "TCoBase"},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, so that the nullptr case really runs without one.
        std::filesystem::remove(root.Path() / "app/files/Option.ini");
        if (c.option != nullptr) WriteFile("Option.ini", c.option);
        TGlobalVar var;
        const TCoBase& edition = *var.FEdition;
        // Kind 1 goes with values the edition fixes itself. Only this edition has it for version
        // and restart list; the others have kind 2 and an empty list.
        const bool fixed = std::string(c.edition) == "TCoNetOemQN24_QN36";
        EXPECT_EQ(edition.FVersionKind, fixed ? 1 : 2) << c.edition;
        EXPECT_EQ(edition.FVersion, u"V1.0.0.0");
        EXPECT_EQ(edition.FRestartListKind, fixed ? 1 : 2);
        EXPECT_EQ(edition.FRestartList, fixed ? u",QN512,QN24," : u"");
        // The form of a type name depends on the compiler, which may put a length or the word
        // "class" in front, so only its end is compared.
        const std::string name = typeid(edition).name();
        EXPECT_THAT(name, ::testing::EndsWith(c.edition)) << (c.option ? c.option : "no file");
    }
}

// Blanks around a value and a pair of quotes enclosing it are not part of the value. The folder
// paths end with a delimiter, ready for a file name.
TEST_F(GlobalVarTest, FoldersAndOptionValues) {
    WriteFile("Option.ini", "[Option]\nToolType= NetAmbrel \nOemCo=\"Net_Ambrel\"\n");
    TGlobalVar var;
    EXPECT_EQ(var.FExePath, root.Text() + Delimited(u"app/"));
    EXPECT_EQ(var.FFilesPath, root.Text() + Delimited(u"app/files/"));
    EXPECT_EQ(var.FOptionFile, root.Text() + Delimited(u"app/files/Option.ini"));
    EXPECT_EQ(var.FMarkerDir, root.Text() + Delimited(u"drive/qq47361528495172/"));
    EXPECT_EQ(var.FToolType, u"NetAmbrel");
    EXPECT_EQ(var.FOemCo, u"Net_Ambrel");
    EXPECT_FALSE(var.FDebugMode);
}

// A folder with a marker's name does not count, so the last two cases stay off although both names
// exist.
TEST_F(GlobalVarTest, DeveloperModeNeedsBothMarkerFiles) {
    const auto markerFolder = root.Path() / "drive/qq47361528495172";
    const auto driveMarker = markerFolder / "gmark64152937481526.txt";
    const auto programMarker = root.Path() / "app/k57264913528461.txt";
    enum Kind { None, File, Folder };
    const auto place = [](const std::filesystem::path& path, Kind kind) {
        if (kind == Folder) std::filesystem::create_directories(path);
        if (kind == File) {
            // The drive marker's folder was removed at the start of the round, and opening a
            // stream does not create folders.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "";
        }
    };
    struct Case {
        Kind drive, program;
    } cases[] = {{None, None}, {File, None}, {None, File}, {Folder, File}, {File, Folder}};
    for (const auto& c : cases) {
        // Removes both markers, as files or folders, so that each case starts from nothing.
        std::filesystem::remove_all(markerFolder);
        std::filesystem::remove_all(programMarker);
        place(driveMarker, c.drive);
        place(programMarker, c.program);
        TGlobalVar var;
        EXPECT_FALSE(var.FDebugMode);
        EXPECT_EQ(var.GetDebugLanguageID(), u"");
        // Outside developer mode, starting must leave no trace on the drive.
        EXPECT_FALSE(std::filesystem::exists(DebugBase()));
    }
}

TEST_F(GlobalVarTest, EveryStartAddsTwoLinesToTheDaysLog) {
    ScopedEnv utf8("BRAMBLEWAY_CODEPAGE", "UTF-8");  // the log's code page, on every platform
    EnableDeveloperMode();
    // The date fields follow the system time layout: year, month, day of the week, day. The clock
    // starts 10 ms before the new year, so advancing by 20 ms gives 00:00:00.010 on 1 January
    // 2026.
    win::ManualClock clock(0, {2025, 12, 0, 31, 23, 59, 59, 990});
    win::ScopedClock use(clock);
    { TGlobalVar first; }
    clock.Advance(20);  // past midnight: the second start writes to the next day's file
    TGlobalVar second;
    ASSERT_TRUE(second.FDebugMode);
    EXPECT_TRUE(std::filesystem::is_directory(DebugBase() / "Log/DebugLog"));
    // The start creates the settings file empty, ready to be filled in by hand.
    EXPECT_EQ(TempFolder::Read(DebugBase() / "Config_Dbg.ini"), "");
    const auto log = DebugBase() / "Log/DebugLog";
    // Each start writes an empty text and then the run time. The prefix separates the milliseconds
    // with a dot, the run time text with a hyphen.
    EXPECT_EQ(
        Lines(log / "logfile20251231.log"),
        (std::vector<std::string>{"2025-12-31 23:59:59.990:",
                                  "2025-12-31 23:59:59.990:运行时间:2025-12-31 23:59:59-990"}));
    EXPECT_EQ(
        Lines(log / "logfile20260101.log"),
        (std::vector<std::string>{"2026-01-01 00:00:00.010:",
                                  "2026-01-01 00:00:00.010:运行时间:2026-01-01 00:00:00-010"}));
    // The name is worked out from the current date at each call, not kept from the start.
    EXPECT_EQ(NativeOf(second.GetLogFileName()), log / "logfile20260101.log");
}

TEST_F(GlobalVarTest, DebugLanguageSettingAndItsFile) {
    EnableDeveloperMode();
    TGlobalVar var;
    const auto ini = DebugBase() / "Config_Dbg.ini";
    EXPECT_EQ(var.GetDebugLanguageID(), u"");
    // Reading a setting creates the file again if it has been deleted, and still returns the empty
    // text.
    std::filesystem::remove(ini);
    EXPECT_EQ(var.GetDebugLanguageID(), u"");
    EXPECT_TRUE(std::filesystem::exists(ini));
    // Other case and blanks around the value must make no difference to the result.
    std::ofstream(ini) << "[dbg]\ndbg_languageid = 2052 \n";
    EXPECT_EQ(var.GetDebugLanguageID(), u"2052");
    EXPECT_EQ(var.ReadDebugSetting(u"Dbg", u"Other"), u"");
}

TEST_F(GlobalVarTest, UnwritableLogEndsTheStart) {
    EnableDeveloperMode();
    // Puts a file where the debug folder should be, so the folders for the log cannot be created.
    root.Write("drive/qq47361528495172/Base_BramblewayForPOS_20191129_155001", "a file");
    EXPECT_THROW(CreateGlobalVar(), vcl::EInOutError);
    // The global is set only after a successful construction, so a failed start leaves it null and
    // nothing half built can be used.
    EXPECT_EQ(GlobalVar, nullptr);
}

// Eight threads share one object, and each writes the same text 50 times. Without a lock around a
// whole line, pieces of different lines could mix and the pattern would fail.
TEST_F(GlobalVarTest, LinesFromManyThreadsStayWhole) {
    ScopedEnv gbk("BRAMBLEWAY_CODEPAGE", "GBK");  // lacks the lone surrogate on every platform
    EnableDeveloperMode();
    TGlobalVar var;
    constexpr int kThreads = 8;
    constexpr int kLines = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The object is shared by reference, but t is copied, because the loop changes it while
        // the threads run.
        writers.emplace_back([&var, t] {
            // A lone surrogate has no 8-bit form: it becomes '?'.
            const String text = u"worker " + String(1, static_cast<char16_t>(u'A' + t)) +
                                u" 打印机 " + String(1, char16_t{0xD800}) + u" line";
            for (int i = 0; i < kLines; ++i) var.WriteLog(text);
        });
    }
    // All writers must have finished before the file is read and before var goes out of scope.
    for (auto& writer : writers) writer.join();
    const auto lines = Lines(NativeOf(var.GetLogFileName()));
    // The two extra lines come from the object's own start, giving 2 + 8 * 50 = 402; the pattern
    // check skips them.
    ASSERT_EQ(lines.size(), 2u + kThreads * kLines);
    // The 23 characters are the time stamp, as in "2025-12-31 23:59:59.990". The question mark is
    // escaped to stand for itself.
    const std::regex line(".{23}:worker [A-H] " + win::Utf16ToAnsi(u"打印机") + R"( \? line)");
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], line)) << lines[i];
}

TEST_F(GlobalVarTest, CreateAndFreeAreIdempotent) {
    CreateGlobalVar();
    TGlobalVar* first = GlobalVar;
    CreateGlobalVar();
    EXPECT_EQ(GlobalVar, first);
    FreeGlobalVar();
    EXPECT_EQ(GlobalVar, nullptr);
    FreeGlobalVar();
}

}  // namespace
