// Writes that stall and writes that only go slowly, and files that a port starts afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "loopback/Peer.h"
#include "port_fixture.h"
#include "timeouts.h"

namespace {

using Clock = std::chrono::steady_clock;
using loopback::PeerOptions;
using namespace std::chrono_literals;

// Far more than the socket buffers of both ends hold, so that the writer must wait on the peer.
const std::string kLots(16 << 20, 'x');

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A file of this process's own in the temporary folder, removed when the test ends.
class TempFile {
  public:
    explicit TempFile(const std::string& contents)
        : path_(std::filesystem::temp_directory_path() /
                ("vexaio-" + std::to_string(Clock::now().time_since_epoch().count()) + ".bin")) {
        std::ofstream(path_, std::ios::binary) << contents;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& Path() const { return path_; }
    std::string Descriptor() const { return "FILE," + path_.string(); }

  private:
    std::filesystem::path path_;
};

TEST_F(PortTest, APeerThatReadsSlowlyButSteadilyIsNoStall) {
    // Well over the stall limit of steady slow reading: 64 KiB every 50 ms frees room long
    // before the system would call the socket writable again, which a wait for "writable"
    // alone mistakes for a stall. Then the peer reads at full speed and the write ends.
    PeerOptions options;
    options.address = {127, 0, 5, 1};
    options.readChunk = 64 * 1024;
    options.readPace = 50ms;
    options.slowFor = vexaio::kWriteStallLimit * 5;
    loopback::Peer peer(options);
    ASSERT_EQ(Open(loopback::NetDescriptor(peer)), 0);
    int written = -1;
    EXPECT_EQ(Write(kLots, &written), 0);
    EXPECT_EQ(written, static_cast<int>(kLots.size()));
    EXPECT_EQ(peer.WaitForBytes(kLots.size()).size(), kLots.size());
}

TEST_F(PortTest, APeerThatStopsReadingStallsTheWrite) {
    PeerOptions options;
    options.address = {127, 0, 5, 2};
    options.then = PeerOptions::Then::kIgnore;
    loopback::Peer peer(options);
    ASSERT_EQ(Open(loopback::NetDescriptor(peer)), 0);
    int written = -1;
    const auto start = Clock::now();
    EXPECT_EQ(Write(kLots, &written), VEXA_IO_ERR_WRITE_TIMEOUT);
    EXPECT_GE(Clock::now() - start, vexaio::kWriteStallLimit);
    // What the socket buffers took counts as written; the rest never left.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(kLots.size()));
}

TEST_F(PortTest, ARegularFileStartsEmpty) {
    TempFile file("old bytes that must not survive");
    ASSERT_EQ(Open(file.Descriptor()), 0);
    ASSERT_EQ(Write("NEW"), 0);
    std::string back;
    EXPECT_EQ(Poll(16, back), 0);  // at the end of what was written
    EXPECT_EQ(back, "");
    EXPECT_EQ(port->close(port), 0);
    EXPECT_EQ(ReadFile(file.Path()), "NEW");

    // Opened again, it starts empty again.
    ASSERT_EQ(port->open(port), 0);
    EXPECT_EQ(port->close(port), 0);
    EXPECT_EQ(ReadFile(file.Path()), "");
}

TEST_F(PortTest, AFileThatIsNotThereIsNotMade) {
    const auto missing = std::filesystem::temp_directory_path() / "vexaio-no-such-file";
    EXPECT_EQ(Open("FILE," + missing.string()), VEXA_IO_ERR_OPEN_FAILED);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
