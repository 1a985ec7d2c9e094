// Device nodes are opened as they are: a FILE port truncates only regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "port_fixture.h"

namespace {

TEST_F(PortTest, ANullDeviceTakesEverythingAndGivesNothing) {
    ASSERT_EQ(Open("FILE,/dev/null"), 0);
    EXPECT_EQ(Write("discarded"), 0);
    std::string back;
    EXPECT_EQ(Poll(8, back), 0);
    EXPECT_EQ(back, "");
}

TEST_F(PortTest, AFifoKeepsWhatIsInIt) {
    const std::string path = "/tmp/vexaio-fifo-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ASSERT_EQ(Open("FILE," + path), 0);
    ASSERT_EQ(Write("ping"), 0);
    std::string back;
    EXPECT_EQ(Poll(16, back), 0);
    EXPECT_EQ(back, "ping");
    EXPECT_EQ(Poll(16, back), 0);  // nothing more: an empty poll, not an error
    EXPECT_EQ(back, "");
    ::unlink(path.c_str());
}

}  // namespace
