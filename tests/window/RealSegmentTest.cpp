// The real path, without the broadcast hook: a segment of network namespaces that the test makes
// (one holding a bridge, one for the tool, one per group of simulated printers, joined by veth
// pairs, addresses of 198.18.0.0/24), the simulator in its namespaces, and the tool's scan in its
// own, where it binds its first non-loopback address and broadcasts to 255.255.255.255.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "DiscoveryFixture.h"
#include "IdUDPComponents.h"

extern char** environ;

namespace {

constexpr const char* kIp = "/usr/sbin/ip";
constexpr auto kChildBound = std::chrono::seconds(90);

// A program started with posix_spawn; killed and reaped on every way out.
class Child {
  public:
    explicit Child(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code within the bound; -1 when it did not end (it is killed then) or failed.
    int Wait(std::chrono::seconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};

bool Run(std::vector<std::string> args) {
    Child child(std::move(args));
    return child.Wait(std::chrono::seconds(20)) == 0;
}

// The namespaces and links of the segment; removed on every way out.
class Segment {
  public:
    Segment() {
        const std::string id = std::to_string(::getpid());
        bridge_ = "bwd-br" + id;
        made_ = Run({kIp, "netns", "add", bridge_}) &&
                Run({kIp, "-n", bridge_, "link", "add", "br0", "type", "bridge"}) &&
                Run({kIp, "-n", bridge_, "link", "set", "br0", "up"});
    }
    ~Segment() {
        for (const std::string& host : hosts_) Run({kIp, "netns", "del", host});
        Run({kIp, "netns", "del", bridge_});
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // A namespace joined to the bridge, with the addresses on its eth0 and its loopback up.
    std::string AddHost(const std::string& role, const std::vector<std::string>& addresses) {
        const std::string host = "bwd-" + role + std::to_string(::getpid());
        const std::string port = "v" + role;
        hosts_.push_back(host);
        made_ = made_ && Run({kIp, "netns", "add", host}) &&
                Run({kIp, "-n", bridge_, "link", "add", port, "type", "veth", "peer", "name",
                     "eth0", "netns", host}) &&
                Run({kIp, "-n", bridge_, "link", "set", port, "master", "br0", "up"}) &&
                Run({kIp, "-n", host, "link", "set", "lo", "up"}) &&
                Run({kIp, "-n", host, "link", "set", "eth0", "up"});
        for (const std::string& address : addresses)
            made_ = made_ && Run({kIp, "-n", host, "addr", "add", address + "/24", "dev", "eth0"});
        return host;
    }
    bool Made() const { return made_; }

  private:
    std::string bridge_;
    std::vector<std::string> hosts_;
    bool made_ = false;
};

std::string SelfPath() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

TEST(RealSegment, ScanWithoutTheHookListsThePrintersInBothModes) {
    if (::geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
    if (::access(kIp, X_OK) != 0) GTEST_SKIP() << kIp << " is missing (package iproute2)";
    Segment segment;
    const std::string tool = segment.AddHost("t", {"198.18.0.1"});
    const std::string wired = segment.AddHost("e", {"198.18.0.11", "198.18.0.12"});
    const std::string wireless = segment.AddHost("w", {"198.18.0.21"});
    if (!segment.Made()) GTEST_SKIP() << "the network namespaces could not be made here";

    // Two Ethernet printers, one of them of the older family; one WIFI printer.
    const std::string files = BRAMBLEWAY_FILES_DIR;
    const std::string config =
        testing::TempDir() + "real-segment-" + std::to_string(::getpid()) + ".conf";
    { std::ofstream(config) << "1 model=QN30L\n"; }
    Child wiredPrinters({kIp, "netns", "exec", wired, PRINTER_SIM_PROGRAM, "--first", "198.18.0.11",
                         "--count", "2", "--listen-broadcast", "--files", files, "--config",
                         config});
    Child wirelessPrinter({kIp, "netns", "exec", wireless, PRINTER_SIM_PROGRAM, "--first",
                           "198.18.0.21", "--mode", "wifi", "--value.wifi_mode", "2",
                           "--listen-broadcast", "--files", files});
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        // The tool's side, in its namespace, the hook unset only there.
        Child scan({kIp, "netns", "exec", tool, "env", "-u", "BRAMBLEWAY_BROADCAST_ADDR",
                    std::string("BRAMBLEWAY_SEGMENT_MODE=") + mode, SelfPath(),
                    "--gtest_also_run_disabled_tests",
                    "--gtest_filter=RealSegmentTool.DISABLED_ScanOnTheSegment"});
        EXPECT_EQ(scan.Wait(kChildBound), 0);
    }
    std::remove(config.c_str());
}

// The tool's side of the test above; it runs only inside the tool's namespace.
class RealSegmentTool : public DiscoveryFixture {};

TEST_F(RealSegmentTool, DISABLED_ScanOnTheSegment) {
    const char* mode = std::getenv("BRAMBLEWAY_SEGMENT_MODE");
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(printersim::InOwnNetworkNamespace());
    ASSERT_EQ(std::getenv("BRAMBLEWAY_BROADCAST_ADDR"), nullptr);
    CreateAndShow();
    // Loopback heads the system's list; the first local address is the segment's.
    EXPECT_EQ(window->IdIPWatch1->LocalIP(), u"198.18.0.1");
    const bool wifi = std::string(mode) == "1";
    if (wifi) SetWifiMode();
    Scan();
    const std::vector<String> expected = wifi ? std::vector<String>{u"198.18.0.21"}
                                              : std::vector<String>{u"198.18.0.11", u"198.18.0.12"};
    ASSERT_TRUE(PumpUntil([&] { return Rows() == static_cast<int>(expected.size()); })) << Rows();
    ASSERT_TRUE(WorkersDone());
    for (const String& ip : expected) {
        const vcl::TListItem* row = RowOf(ip);
        ASSERT_NE(row, nullptr) << win::Utf16ToAnsi(ip);
        EXPECT_EQ(row->SubItems[5], u"9100");
        // WIFI mode shows the reply's status word "ready" as its text.
        EXPECT_EQ(row->SubItems[7], wifi ? window->FStatus11Text : Lang(u"FormMain_Status2"));
    }
    if (!wifi) {
        EXPECT_EQ(RowOf(u"198.18.0.11")->Caption(), u"QN518");
        EXPECT_EQ(RowOf(u"198.18.0.12")->Caption(), u"QN30L");
        EXPECT_EQ(RowOf(u"198.18.0.12")->SubItems[6], u"OFF");
    }
}

}  // namespace
