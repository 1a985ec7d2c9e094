// The program on the Qt backend without any display: one clear line, a non-zero exit, no crash.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(NoDisplayTest, TheProgramSaysSoAndEnds) {
    const std::string errors = testing::TempDir() + "nodisplay-" + std::to_string(::getpid());
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(BRAMBLEWAY_PROGRAM) + "' 2> '" + errors + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(errors.c_str());
    EXPECT_EQ(text.str(),
              "No display: the window needs an X display (set DISPLAY) or "
              "QT_QPA_PLATFORM=offscreen.\n");
}

}  // namespace
