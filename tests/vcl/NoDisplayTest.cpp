// The program on the Qt backend without any display: one clear line, a non-zero exit, no crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/System.h"

namespace {

TEST(NoDisplayTest, TheProgramSaysSoAndEnds) {
    // CTest runs this case as a process of its own, so the program inherits the change alone.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        testsupport::UnsetEnv(name);
    const std::filesystem::path errors =
        std::filesystem::path(testing::TempDir()) /
        ("no-display-" + std::to_string(testsupport::ProcessId()) + ".txt");
    // -1 would mean the program was ended by a signal.
    EXPECT_EQ(testsupport::RunProgram(BRAMBLEWAY_PROGRAM, {}, errors), 1);
    std::ifstream stream(errors);
    std::ostringstream text;
    text << stream.rdbuf();
    EXPECT_EQ(text.str(),
              "No display: the window needs an X display (set DISPLAY) or "
              "QT_QPA_PLATFORM=offscreen.\n");
    std::error_code ignored;
    std::filesystem::remove(errors, ignored);
}

}  // namespace
