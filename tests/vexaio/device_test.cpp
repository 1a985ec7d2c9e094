// Device nodes are opened as they are: a FILE port empties only regular files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "port_fixture.h"
#include "testsupport/System.h"

namespace {

TEST_F(PortTest, ANullDeviceTakesEverythingAndGivesNothing) {
    ASSERT_EQ(Open(testsupport::RunsOnWindows() ? "FILE,NUL" : "FILE,/dev/null"), 0);
    EXPECT_EQ(Write("discarded"), 0);
    std::string back;
    EXPECT_EQ(Poll(8, back), 0);
    EXPECT_EQ(back, "");
}

TEST_F(PortTest, AFifoKeepsWhatIsInIt) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("vexaio-fifo-" + std::to_string(testsupport::ProcessId()));
    if (!testsupport::MakeFifo(path)) GTEST_SKIP() << "no FIFOs in this system's files";
    ASSERT_EQ(Open("FILE," + path.string()), 0);
    ASSERT_EQ(Write("ping"), 0);
    std::string back;
    EXPECT_EQ(Poll(16, back), 0);
    EXPECT_EQ(back, "ping");
    EXPECT_EQ(Poll(16, back), 0);  // nothing more: an empty poll, not an error
    EXPECT_EQ(back, "");
    std::filesystem::remove(path);
}

}  // namespace
