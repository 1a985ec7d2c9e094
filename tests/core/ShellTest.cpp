// Starting a program with the system's default action.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TempFolder.h"
#include "win/Shell.h"

namespace {

TEST(ShellTest, StartsAProgramWithItsDefaultAction) {
    TempFolder folder;
    const auto marker = folder.Path() / "started.txt";
    const auto program = testsupport::WriteMarkerProgram(folder.Path(), marker);
    ASSERT_TRUE(win::StartWithDefaultAction(nullptr, testsupport::PathText(program)));
    // The program runs on its own: wait for its mark with a generous bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (TempFolder::Read(marker).find("started") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(TempFolder::Read(marker).find("started"), std::string::npos);
}

TEST(ShellTest, MissingFileIsRefused) {
    TempFolder folder;
    EXPECT_FALSE(win::StartWithDefaultAction(nullptr, folder.Text("none.exe")));
    EXPECT_FALSE(win::StartWithDefaultAction(nullptr, u""));
}

}  // namespace
