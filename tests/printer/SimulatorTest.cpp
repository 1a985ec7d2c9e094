// The printer simulator itself: what it parses, its discovery replies and its program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "printersim/Options.h"
#include "printersim/Protocol.h"
#include "printersim/SimFleet.h"
#include "thornlet/Thornlet.h"

// Tests the simulator at three levels: plain calls that parse streams, addresses and settings, a
// SimFleet inside the test process, and the built program run as a child process. The last two are
// reached over real sockets, with raw UDP for discovery and Link for commands through the Thornlet
// library. Program, Link and TestSegment release what they hold in their destructors, so an ASSERT
// that leaves a test early still cleans up. The tests run on separate addresses and put the
// process id into file and namespace names. The discovery port is shared, so replies are picked
// out by sender address.
extern char** environ;

namespace {

using namespace printersim;
using Kind = Message::Kind;

CommandTable ProjectCommands() {
    return LoadCommandTable(BRAMBLEWAY_FILES_DIR);
}

// Adds no line end: callers write the \r\n themselves, and text without it makes an unfinished
// frame.
Bytes Frame(const std::string& text) {
    Bytes frame = kFramePrefix;
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

TEST(SimProtocol, ShippedCommandListsLoadWhole) {
    std::vector<std::string> problems;
    CommandTable table = LoadCommandTable(BRAMBLEWAY_FILES_DIR, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(table.commands.size(), 7u);
    // No command may be the start of another or of a frame, or the stream would be ambiguous.
    for (const auto& a : table.commands) {
        // Compares the whole command with as many leading bytes of the frame prefix. If they were
        // equal, a frame would begin with this command too.
        EXPECT_FALSE(std::equal(a.bytes.begin(), a.bytes.end(), kFramePrefix.begin())) << a.name;
        for (const auto& b : table.commands) {
            // A longer command cannot start a shorter one, and that pair comes round again with
            // the roles swapped. Commands of equal length are compared, so two entries with the
            // same bytes fail as well.
            if (&a == &b || a.bytes.size() > b.bytes.size()) continue;
            // Byte 2 of the status query is its argument and may hold other values, so any byte
            // there counts as a match. A three-byte command that shares just the first two bytes
            // with it therefore fails.
            bool status = b.name == kStatusQuery;
            bool prefix = true;
            for (std::size_t i = 0; i < a.bytes.size(); ++i)
                prefix = prefix && (a.bytes[i] == b.bytes[i] || (status && i == 2));
            EXPECT_FALSE(prefix) << a.name << " starts " << b.name;
        }
    }
    // A directory that does not exist is reported as one problem for each of the seven commands,
    // not as an exception.
    std::vector<std::string> missing;
    LoadCommandTable("/nonexistent", &missing);
    EXPECT_EQ(missing.size(), 7u);
}

TEST(SimProtocol, SplitsAStreamFedByteByByte) {
    const CommandTable table = ProjectCommands();
    Bytes stream;
    auto add = [&](const Bytes& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); };
    // Works on a copy, because the table keeps the query with its own byte 2. The 3 written there
    // comes back as messages[0].value.
    Bytes status = table.Find(kStatusQuery)->bytes;
    status[2] = 3;
    add(status);
    add(table.Find(kSetEthernet)->bytes);
    add({100, 1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192, 1});
    add({0xEE, 0xEF});  // garbage
    add(Frame("setkey\r\n"));
    // Binary data follows the setkey line: a 1, the id 101, then 0, 4 for the four data bytes.
    // Here the address stands in reading order, unlike in the Ethernet block.
    add({1, 101, 0, 4, 192, 168, 1, 100});
    add(Frame("getkey\r\n"));
    // The same layout as after setkey but with no data behind it: the 6 is returned as the
    // message's value.
    add({1, 113, 0, 6});
    add(Frame("setval \"wifi_mode\" \"2\"\r\n"));
    add(Frame("getval \"wifi_dhcp\"\r\n"));
    add(Frame("do \"reset_printer\"\r\n"));
    add(table.Find(kRestart)->bytes);

    Bytes input;
    std::vector<Message> messages;
    // Feeding single bytes cuts every message at every possible place, so the parser has to ask
    // for more on each incomplete start instead of misreading it.
    for (uint8_t byte : stream) {
        input.push_back(byte);
        // ParseNext takes what it has used off the front of the input. The loop calls it again
        // until it wants more, which it must also answer for an empty input, or this would not
        // end. Skipped garbage is kept as messages too, one for each of the two bytes.
        for (;;) {
            ParseResult result = ParseNext(input, table);
            if (result.outcome == ParseResult::Outcome::kNeedMore) break;
            messages.push_back(std::move(result.message));
        }
    }
    EXPECT_TRUE(input.empty());
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages[0].kind, Kind::kStatus);
    EXPECT_EQ(messages[0].value, 3u);
    EXPECT_EQ(messages[1].name, kSetEthernet);  // taken with its block
    EXPECT_EQ(messages[1].data, (Bytes{100, 1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192, 1}));
    // The raw bytes cover the 3 of the command and the 13 of its block.
    EXPECT_EQ(messages[1].raw.size(), 3u + 13u);
    EXPECT_EQ(messages[2].kind, Kind::kUnknown);
    EXPECT_EQ(messages[3].kind, Kind::kUnknown);
    EXPECT_EQ(messages[4].kind, Kind::kSetKey);
    EXPECT_EQ(messages[4].id, 101u);
    EXPECT_EQ(messages[4].data, (Bytes{192, 168, 1, 100}));
    EXPECT_EQ(messages[5].kind, Kind::kGetKey);
    EXPECT_EQ(messages[5].value, 6u);
    EXPECT_EQ(messages[6].kind, Kind::kSetVal);
    EXPECT_EQ(messages[6].name, "wifi_mode");
    EXPECT_EQ(messages[6].text, "2");
    EXPECT_EQ(messages[7].kind, Kind::kGetVal);
    EXPECT_EQ(messages[7].name, "wifi_dhcp");
    EXPECT_EQ(messages[8].kind, Kind::kDo);
    EXPECT_EQ(messages[8].name, "reset_printer");
    EXPECT_EQ(messages[9].name, kRestart);
}

TEST(SimProtocol, MalformedFramesAreSkippedNotWaitedFor) {
    const CommandTable table = ProjectCommands();
    // The line is complete but its verb is unknown, so no further byte could make it valid.
    Bytes input = Frame("dance \"x\"\r\n");
    EXPECT_EQ(ParseNext(input, table).outcome, ParseResult::Outcome::kSkipByte);
    // One character over the limit with no line end: waiting on would let the input grow without
    // bound.
    input = Frame(std::string(kMaxTextCommand + 1, 'a'));
    EXPECT_EQ(ParseNext(input, table).outcome, ParseResult::Outcome::kSkipByte);
    input = Frame("getval \"wifi_mode\"");  // no line end yet
    EXPECT_EQ(ParseNext(input, table).outcome, ParseResult::Outcome::kNeedMore);
}

TEST(SimFleet, AddressesStayOnLoopbackOrTheTestSegment) {
    Ipv4 ip{};
    EXPECT_TRUE(ParseIpv4("127.0.8.0", ip));
    EXPECT_EQ(ip, (Ipv4{127, 0, 8, 0}));
    for (const char* bad : {"127.0.8", "127.0.8.1.", "127.0.8.01", " 127.0.8.1", "127.0.8.256",
                            "127.0.8.-1", "127.0.8.1 ", "127..8.1", "", "0x7f.0.0.1"})
        EXPECT_FALSE(ParseIpv4(bad, ip)) << bad;
    // The second argument is an offset from the first address, counted from 0: 10 + 3 gives .13.
    EXPECT_EQ(NextAddress("127.0.0.10", 3), "127.0.0.13");
    EXPECT_EQ(NextAddress("198.18.0.11", 2), "198.18.0.13");
    EXPECT_THROW(NextAddress("198.18.0.250", 5), std::runtime_error);  // ends in .255
    EXPECT_THROW(NextAddress("198.18.1.1", 0), std::runtime_error);
    EXPECT_EQ(NextAddress("127.0.1.1", 3), "127.0.1.4");
    EXPECT_THROW(NextAddress("127.0.0.254", 1), std::runtime_error);  // ends in .255
    for (const char* first :
         {"10.0.0.1", "192.168.1.10", "0.0.0.0", "255.255.255.255", "localhost"})
        EXPECT_THROW(NextAddress(first, 0), std::runtime_error) << first;
    EXPECT_THROW(NextAddress("127.255.255.250", 5), std::runtime_error);   // the broadcast address
    EXPECT_THROW(NextAddress("127.255.255.250", 10), std::runtime_error);  // past 127/8
    EXPECT_THROW(SimPrinter("10.0.0.1", 0, {}), std::runtime_error);
    // The test segment only inside a namespace that a test made; this test runs outside one.
    ASSERT_FALSE(InOwnNetworkNamespace());
    EXPECT_THROW(SimPrinter("198.18.0.11", 0, {}), std::runtime_error);
    // Listening for broadcasts is refused for a loopback fleet, already in the constructor. The
    // program turns the same combination into exit code 2, as a later test checks.
    FleetOptions broadcast;
    broadcast.first = "127.0.8.50";
    broadcast.port = 0;
    broadcast.discovery = true;
    broadcast.listenBroadcast = true;
    EXPECT_THROW((SimFleet{broadcast, ProjectCommands()}), std::runtime_error);
}

TEST(SimOptions, SettingsFromWords) {
    PrinterSettings s;
    std::string error;
    // Decimal and hexadecimal may be mixed: 0x12 is stored as 18. Exactly four values from 0 to
    // 255 are needed, as the bad cases below show.
    EXPECT_TRUE(ApplySetting(s, "status", "0,0x12,255,8", error));
    EXPECT_EQ(s.status, (std::array<uint8_t, 4>{0, 0x12, 255, 8}));
    EXPECT_TRUE(ApplySetting(s, "mac", "0A:1b:2C:3d:4E:5f", error));
    EXPECT_EQ(s.mac, (std::array<uint8_t, 6>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    // A fault can carry a delay in milliseconds after a colon; one that is not a number is
    // refused.
    EXPECT_TRUE(ApplySetting(s, "fault", "late:800", error));
    EXPECT_EQ(s.fault, Fault::kLate);
    EXPECT_EQ(s.faultDelay, std::chrono::milliseconds(800));
    EXPECT_TRUE(ApplySetting(s, "mode", "wifi", error));
    EXPECT_EQ(s.mode, NetMode::kWifi);
    // What follows "value." is the key under which the word is stored.
    EXPECT_TRUE(ApplySetting(s, "value.wifi_mode", "2", error));
    EXPECT_EQ(s.values["wifi_mode"], "2");
    // One case or more for each way to fail: too few parts, a number over 255, an unknown word for
    // a known key, and an unknown key.
    const std::pair<const char*, const char*> bad[] = {
        {"status", "1,2,3"},   {"status", "1,2,3,256"}, {"mac", "00:11:22"},
        {"mask", "255.255.0"}, {"fault", "explode"},    {"fault", "late:x"},
        {"mode", "usb"},       {"dhcp", "yes"},         {"colour", "red"},
    };
    for (const auto& [key, value] : bad) EXPECT_FALSE(ApplySetting(s, key, value, error)) << key;
}

// A UDP socket bound to address:port, with broadcasting allowed.
int UdpSocket(const char* address, uint16_t port) {
    // Close-on-exec keeps the socket out of the simulator processes that Program starts.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 has the kernel choose a free port.
    local.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &local.sin_addr);
    // An ASSERT would not compile in a function that returns a value, so a failed bind is recorded
    // and the descriptor is still returned for the caller to close.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << address;
    return fd;
}

// The first datagram from each of `senders` (by address), as they arrive within 20 s. Other
// tests' simulators and tools share the discovery port and loopback, so others are passed over.
std::map<std::string, std::string> RepliesFrom(int fd, const std::set<std::string>& senders) {
    std::map<std::string, std::string> got;
    // The deadline is fixed once, so a stream of datagrams from strangers cannot prolong the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The map holds one entry per wanted sender. On a timeout it is returned incomplete, and the
    // caller's comparison shows who is missing.
    while (got.size() < senders.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        // The time left is checked first, because poll takes a negative timeout as waiting for
        // ever.
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[1024];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t n =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) break;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        if (senders.count(text))
            got.emplace(text, std::string(buffer, static_cast<std::size_t>(n)));
    }
    return got;
}

TEST(SimFleet, AnswersDiscoveryFromEachPrintersOwnAddress) {
    FleetOptions options;
    options.first = "127.0.3.10";
    options.count = 3;
    options.port = 0;
    options.discovery = true;
    // Entry i belongs to the printer at first + i, so settings[1] is for 127.0.3.11.
    options.settings.resize(3);
    options.settings[1].serial = "SN-B";
    options.settings[1].model = "QN30L";
    options.settings[2].mode = NetMode::kWifi;
    SimFleet fleet(options, ProjectCommands());

    int client = UdpSocket("127.0.0.1", 0);
    // Has to be bound before the request goes out, or the WIFI printer's reply would find no
    // receiver.
    int server = UdpSocket("0.0.0.0", kDiscoveryPort);  // where WIFI replies go
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kDiscoveryPort);
    ::inet_pton(AF_INET, kDiscoveryListenAddress, &target.sin_addr);
    const std::string request = kDiscoveryRequest;
    ASSERT_EQ(request.size(), 24u);
    ::sendto(client, "getval", 6, 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);  // ignored
    ::sendto(client, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);

    // The first printer shows the default values; in the second only the serial and model differ.
    // The port reads 9100 although the fleet was given port 0.
    const std::map<std::string, std::string> expected{
        {"127.0.3.10",
         "127.0.3.10\r\nready\r\n9100\r\nSN000001\r\n00:11:22:33:44:55\r\nQN518\r\nV1.0.0"},
        {"127.0.3.11",
         "127.0.3.11\r\nready\r\n9100\r\nSN-B\r\n00:11:22:33:44:55\r\nQN30L\r\nV1.0.0"}};
    // Asking for .12 as well proves that the WIFI printer does not answer the client's own port,
    // at the price of the full 20 s wait. An answer to the earlier "getval" would be kept as a
    // sender's first datagram and break the comparison.
    EXPECT_EQ(RepliesFrom(client, {"127.0.3.10", "127.0.3.11", "127.0.3.12"}), expected);
    // The WIFI printer's reply goes to the discovery port of the sender.
    auto wifi = RepliesFrom(server, {"127.0.3.12"});
    ASSERT_EQ(wifi.size(), 1u);
    EXPECT_TRUE(wifi.begin()->second.starts_with("127.0.3.12\r\n"));
    EXPECT_GE(fleet.Requests(), 1);  // other tests' requests may reach it too
    ::close(client);
    ::close(server);
}

// The simulator program, started with `args` (after `prefix`, e.g. "ip netns exec NAME"), its
// standard output read through a pipe; stopped and reaped on every way out.
class Program {
  public:
    explicit Program(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
        // Both insertions go to the front, so the prefix ends up before the program. The first
        // word must be a path, since posix_spawn does not search PATH.
        args.insert(args.begin(), PRINTER_SIM_PROGRAM);
        args.insert(args.begin(), prefix.begin(), prefix.end());
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both pipe ends are close-on-exec, but the copy made by dup2 is not, so the program keeps
        // just its standard output.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn
        // is done.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        // The parent's write end has to be closed next: while it is open, read would not report
        // the end of output after the program exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        // Wait sets pid_ back to -1, so a program that was already reaped is not signalled again.
        if (pid_ > 0) Stop();
        if (out_ >= 0) ::close(out_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads standard output until it holds `text` (true) or ends or 20 s pass (false).
    bool WaitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Searches everything read since the start, so text that came with an earlier chunk or is
        // split between two is found.
        while (output_.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd ready{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char chunk[1024];
            ssize_t got = ::read(out_, chunk, sizeof chunk);
            if (got <= 0) return false;
            output_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }
    const std::string& Output() const { return output_; }
    // Asks the program to stop; its exit code, or -1 when it did not exit by itself.
    int Stop() {
        ::kill(pid_, SIGTERM);
        // A program killed by the signal gives -1, so a result of 0 shows that it caught SIGTERM
        // and ended in order.
        return Wait();
    }
    // Sends no signal and has no time limit: it returns when the program has ended, and so fits
    // runs that end by themselves.
    int Wait() {
        int status = 0;
        pid_t reaped = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// A link to a printer over the real library, from the calling thread's network namespace.
class Link {
  public:
    explicit Link(const std::string& ip) {
        // The port is fixed, so a simulated printer can be reached this way only when it listens
        // on 9100.
        std::string text = "NET," + ip + ",9100";
        // Widens character by character, which is correct for ASCII text such as an address.
        std::u16string address(text.begin(), text.end());
        PrinterCreator(&handle_, u"QN518");
        open_ = PortOpen(handle_, address.c_str()) == THORNLET_OK;
    }
    ~Link() {
        // The port is closed while the handle still exists.
        PortClose(handle_);
        PrinterDestroy(&handle_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Open() const { return open_; }
    bool Write(const Bytes& bytes) {
        return WriteData(handle_, bytes.data(), static_cast<int32_t>(bytes.size())) == THORNLET_OK;
    }
    Bytes Read(int32_t capacity) {
        Bytes buffer(static_cast<std::size_t>(capacity));
        // The status of ReadData is not looked at; a read that brings nothing shows as an empty
        // result.
        int32_t count = 0;
        ReadData(handle_, buffer.data(), capacity, &count);
        buffer.resize(static_cast<std::size_t>(count));
        return buffer;
    }

  private:
    void* handle_ = nullptr;
    bool open_ = false;
};

// "Set_Ethernet_Para" and the block of `ip` with mask 255.255.255.0, gateway 127.0.0.1, DHCP off.
Bytes SetEthernetTo(const Ipv4& ip) {
    Bytes bytes = ProjectCommands().Find(kSetEthernet)->bytes;
    bytes.insert(bytes.end(), ip.rbegin(), ip.rend());
    bytes.insert(bytes.end(), {0, 255, 255, 255, 1, 0, 0, 127, 1});
    return bytes;
}

// Sends the discovery request from `client` to `address`; the replies come from `senders`.
std::map<std::string, std::string> Discover(int client, const char* address,
                                            const std::set<std::string>& senders) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kDiscoveryPort);
    ::inet_pton(AF_INET, address, &target.sin_addr);
    const std::string request = kDiscoveryRequest;
    ::sendto(client, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
    // Replies come back to the port the request left from, so the same socket is read.
    return RepliesFrom(client, senders);
}

TEST(SimFleet, AnswersDiscoveryFromTheAddressAPrinterMovedTo) {
    FleetOptions options;
    options.first = "127.0.8.30";
    options.discovery = true;
    SimFleet fleet(options, ProjectCommands());
    {
        Link link("127.0.8.30");
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.Write(SetEthernetTo({127, 0, 8, 31})));
        // The printer handles the command on its own time. Without this wait the log could still
        // be empty when back() is called below.
        ASSERT_TRUE(fleet[0].WaitForCommands(1, std::chrono::seconds(20)));
    }
    EXPECT_EQ(fleet[0].CommandLog().back().note, "moved to 127.0.8.31");
    int client = UdpSocket("127.0.0.1", 0);
    // A reply from the old address would be passed over, and the map would stay empty.
    auto replies = Discover(client, kDiscoveryListenAddress, {"127.0.8.31"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies["127.0.8.31"].starts_with("127.0.8.31\r\nready\r\n"));
    ::close(client);
}

TEST(SimProgram, HelpPrintsTheUsage) {
    Program help({"--help"});
    EXPECT_FALSE(help.WaitFor("never printed"));  // reads to the end
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_TRUE(help.Output().starts_with("usage: printer-sim [OPTION]...\n")) << help.Output();
    for (const char* option : {"--count", "--first", "--log", "--listen-broadcast", "--help"})
        EXPECT_NE(help.Output().find(option), std::string::npos) << option;
}

// The program against a block of loopback addresses that no other test uses.
TEST(SimProgram, ServesUntilStoppedAndRefusesOtherAddresses) {
    const std::string first = "127.0.4.10";
    const std::string config =
        ::testing::TempDir() + "printer-sim-test-" + std::to_string(::getpid()) + ".cfg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts. Printers are numbered from 0: line "1" is for 127.0.4.11.
    std::ofstream(config) << "# one line per printer\n1 status=0,0,0,0x21 model=QN30L\n";
    Program program({"--count", "2", "--first", first, "--files", BRAMBLEWAY_FILES_DIR, "--config",
                     config, "--no-discovery", "--status", "1,2,3,4"});
    ASSERT_TRUE(program.WaitFor("\n"));
    EXPECT_TRUE(program.Output().starts_with("printer-sim: 2 printers")) << program.Output();

    // Both are asked for status 4. The first printer has 1,2,3,4 from --status and answers 4; for
    // the second, the config line takes precedence and gives 0x21.
    for (const auto& [address, answer] :
         {std::pair{"127.0.4.10", 4}, std::pair{"127.0.4.11", 0x21}}) {
        Link link(address);
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.Write({0x10, 0x04, 0x04}));
        EXPECT_EQ(link.Read(1), Bytes{static_cast<uint8_t>(answer)});
    }
    EXPECT_EQ(program.Stop(), 0);
    std::remove(config.c_str());

    // Outside 127.0.0.0/8 (and the test segment inside a test's namespace) it refuses to start.
    for (const char* address : {"192.168.1.10", "198.18.0.11", "127.255.255.255"}) {
        Program refused({"--first", address, "--no-discovery"});
        EXPECT_EQ(refused.Wait(), 2) << address;
    }
    Program broadcast({"--listen-broadcast", "--first", "127.0.8.41"});
    EXPECT_EQ(broadcast.Wait(), 2);
}

// The lines of a file once it holds `count` of them (or 20 s have passed).
std::vector<std::string> LinesOnceThere(const std::string& path, std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // Reads the file afresh on each pass; one that does not exist yet counts as having no
        // lines.
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        if (lines.size() >= count || std::chrono::steady_clock::now() > end) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(SimProgram, LogsEachCommandAsOneLine) {
    const std::string log =
        ::testing::TempDir() + "printer-sim-log-" + std::to_string(::getpid()) + ".txt";
    // Lines left in a file of the same name could be counted as this run's.
    std::remove(log.c_str());
    Program program(
        {"--first", "127.0.8.40", "--files", BRAMBLEWAY_FILES_DIR, "--no-discovery", "--log", log});
    ASSERT_TRUE(program.WaitFor("\n"));
    {
        Link link("127.0.8.40");
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.Write(ProjectCommands().Find(kHalfCut)->bytes));
        ASSERT_TRUE(link.Write(Frame("setval \"wifi_mode\" \"3\"\r\n")));
        ASSERT_TRUE(link.Write(SetEthernetTo({192, 168, 1, 100})));
    }
    // The writes return before the program has logged them, so the lines are awaited before it is
    // stopped.
    const std::vector<std::string> lines = LinesOnceThere(log, 3);
    EXPECT_EQ(program.Stop(), 0);
    std::remove(log.c_str());
    // Each line holds the printer's address, the command, its decoded arguments if it has some,
    // the raw bytes and the outcome. An address the printer cannot move to still counts as
    // applied, with the reason added, while a bad setval value is refused.
    const std::vector<std::string> expected{
        "127.0.8.40 HalfCut_QN raw=1D564200 applied: paper cut",
        "127.0.8.40 setval name=wifi_mode value=3 raw=" +
            HexText(Frame("setval \"wifi_mode\" \"3\"\r\n")) +
            " refused: wifi_mode takes 1 (station) or 2 (access point)",
        "127.0.8.40 Set_Ethernet_Para ip=192.168.1.100 mask=255.255.255.0 gateway=127.0.0.1 "
        "dhcp=off raw=" +
            HexText(SetEthernetTo({192, 168, 1, 100})) +
            " applied: did not move: 192.168.1.100 is neither a loopback address nor one of "
            "198.18.0.0/24",
    };
    EXPECT_EQ(lines, expected);
}

// Runs a command; true when it exits with 0.
bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kIp = "/usr/sbin/ip";

// Two network namespaces of this test, joined by a veth pair and nothing else: the printer's
// with 198.18.0.11 and 198.18.0.12, the tester's with 198.18.0.1. Removed on every way out.
class TestSegment {
  public:
    TestSegment()
        : printer_("bwsim-p" + std::to_string(::getpid())),
          tester_("bwsim-t" + std::to_string(::getpid())) {
        // The chain stops at the first failure and leaves made_ false. Both namespaces must exist
        // before the link, whose far end is created directly in the tester's; that is why both
        // ends can be called eth0. The second printer address is set up in advance, as a socket
        // cannot normally bind to an address the namespace lacks.
        made_ = Run({kIp, "netns", "add", printer_}) && Run({kIp, "netns", "add", tester_}) &&
                Run({kIp, "-n", printer_, "link", "add", "eth0", "type", "veth", "peer", "name",
                     "eth0", "netns", tester_}) &&
                Run({kIp, "-n", printer_, "addr", "add", "198.18.0.11/24", "dev", "eth0"}) &&
                Run({kIp, "-n", printer_, "addr", "add", "198.18.0.12/24", "dev", "eth0"}) &&
                Run({kIp, "-n", tester_, "addr", "add", "198.18.0.1/24", "dev", "eth0"}) &&
                Run({kIp, "-n", printer_, "link", "set", "eth0", "up"}) &&
                Run({kIp, "-n", tester_, "link", "set", "eth0", "up"});
    }
    ~TestSegment() {
        // Runs even when the set-up failed, since part of it may exist; the results are ignored.
        Run({kIp, "netns", "del", printer_});
        Run({kIp, "netns", "del", tester_});
    }
    TestSegment(const TestSegment&) = delete;
    TestSegment& operator=(const TestSegment&) = delete;

    bool Made() const { return made_; }
    const std::string& Printer() const { return printer_; }
    // Runs `work` on a thread that has joined the tester's namespace; sockets it makes are there.
    void AsTester(const std::function<void()>& work) const {
        // setns changes just the calling thread, so the test's own thread stays in its namespace.
        // Joining at once keeps the captured references valid.
        std::thread([&] {
            int fd = ::open(("/run/netns/" + tester_).c_str(), O_RDONLY | O_CLOEXEC);
            // A failed ASSERT leaves only this lambda: the failure is recorded and work is not
            // run, but the caller goes on.
            ASSERT_GE(fd, 0);
            int joined = ::setns(fd, CLONE_NEWNET);
            ::close(fd);
            ASSERT_EQ(joined, 0);
            work();
        }).join();
    }

  private:
    std::string printer_;
    std::string tester_;
    bool made_ = false;
};

// The simulator inside a test's namespace hears the broadcast to 255.255.255.255, answers from
// its own address on the test segment, and moves within that segment.
TEST(SimNamespace, AnswersABroadcastAndMovesOnTheTestSegment) {
    if (::geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
    if (::access(kIp, X_OK) != 0) GTEST_SKIP() << kIp << " is missing (package iproute2)";
    // Declared before the program, so it is destroyed after it: the simulator has ended by the
    // time its namespace is deleted.
    TestSegment segment;
    ASSERT_TRUE(segment.Made());
    // The log goes to standard output here, which lets WaitFor see the move further down. The ip
    // command replaces itself with the simulator, so the signal from Stop reaches the simulator
    // directly.
    Program program({"--first", "198.18.0.11", "--listen-broadcast", "--files",
                     BRAMBLEWAY_FILES_DIR, "--log", "-"},
                    {kIp, "netns", "exec", segment.Printer()});
    ASSERT_TRUE(program.WaitFor("printer-sim: 1 printers from 198.18.0.11")) << program.Output();
    segment.AsTester([&] {
        int client = UdpSocket("198.18.0.1", 0);
        auto replies = Discover(client, "255.255.255.255", {"198.18.0.11"});
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_TRUE(replies["198.18.0.11"].starts_with("198.18.0.11\r\n"));
        {
            Link link("198.18.0.11");
            ASSERT_TRUE(link.Open());
            ASSERT_TRUE(link.Write(SetEthernetTo({198, 18, 0, 12})));
        }
        // The second request must not go out before the move is done, or there might be no printer
        // at .12 to answer it.
        ASSERT_TRUE(program.WaitFor("applied: moved to 198.18.0.12\n")) << program.Output();
        replies = Discover(client, "255.255.255.255", {"198.18.0.12"});
        ASSERT_EQ(replies.size(), 1u);
        Link moved("198.18.0.12");
        ASSERT_TRUE(moved.Open());
        ASSERT_TRUE(moved.Write(ProjectCommands().Find(kGetName)->bytes));
        // Room for 16 bytes, but the answer is 7: an underscore, the model name and a closing
        // zero.
        EXPECT_EQ(moved.Read(16), (Bytes{'_', 'Q', 'N', '5', '1', '8', 0}));
        ::close(client);
    });
    EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
