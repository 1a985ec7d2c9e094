// The printer simulator itself: what it parses, its discovery replies and its program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "printersim/Options.h"
#include "printersim/Protocol.h"
#include "printersim/SimFleet.h"
#include "thornlet/Thornlet.h"

extern char** environ;

namespace {

using namespace printersim;
using Kind = Message::Kind;

CommandTable ProjectCommands() {
    return LoadCommandTable(BRAMBLEWAY_FILES_DIR);
}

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
        EXPECT_FALSE(std::equal(a.bytes.begin(), a.bytes.end(), kFramePrefix.begin())) << a.name;
        for (const auto& b : table.commands) {
            if (&a == &b || a.bytes.size() > b.bytes.size()) continue;
            bool status = b.name == kStatusQuery;
            bool prefix = true;
            for (std::size_t i = 0; i < a.bytes.size(); ++i)
                prefix = prefix && (a.bytes[i] == b.bytes[i] || (status && i == 2));
            EXPECT_FALSE(prefix) << a.name << " starts " << b.name;
        }
    }
    std::vector<std::string> missing;
    LoadCommandTable("/nonexistent", &missing);
    EXPECT_EQ(missing.size(), 7u);
}

TEST(SimProtocol, SplitsAStreamFedByteByByte) {
    const CommandTable table = ProjectCommands();
    Bytes stream;
    auto add = [&](const Bytes& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); };
    Bytes status = table.Find(kStatusQuery)->bytes;
    status[2] = 3;
    add(status);
    add(table.Find(kSetEthernet)->bytes);
    add({100, 1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192, 1});
    add({0xEE, 0xEF});  // garbage
    add(Frame("setkey\r\n"));
    add({1, 101, 0, 4, 192, 168, 1, 100});
    add(Frame("getkey\r\n"));
    add({1, 113, 0, 6});
    add(Frame("setval \"wifi_mode\" \"2\"\r\n"));
    add(Frame("getval \"wifi_dhcp\"\r\n"));
    add(Frame("do \"reset_printer\"\r\n"));
    add(table.Find(kRestart)->bytes);

    Bytes input;
    std::vector<Message> messages;
    for (uint8_t byte : stream) {
        input.push_back(byte);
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
    Bytes input = Frame("dance \"x\"\r\n");
    EXPECT_EQ(ParseNext(input, table).outcome, ParseResult::Outcome::kSkipByte);
    input = Frame(std::string(kMaxTextCommand + 1, 'a'));
    EXPECT_EQ(ParseNext(input, table).outcome, ParseResult::Outcome::kSkipByte);
    input = Frame("getval \"wifi_mode\"");  // no line end yet
    EXPECT_EQ(ParseNext(input, table).outcome, ParseResult::Outcome::kNeedMore);
}

TEST(SimFleet, AddressesStayOnLoopback) {
    EXPECT_EQ(NextAddress("127.0.0.10", 3), "127.0.0.13");
    EXPECT_EQ(NextAddress("127.0.1.1", 3), "127.0.1.4");
    EXPECT_THROW(NextAddress("127.0.0.254", 1), std::runtime_error);  // ends in .255
    for (const char* first :
         {"10.0.0.1", "192.168.1.10", "0.0.0.0", "255.255.255.255", "localhost"})
        EXPECT_THROW(NextAddress(first, 0), std::runtime_error) << first;
    EXPECT_THROW(NextAddress("127.255.255.250", 5), std::runtime_error);   // the broadcast address
    EXPECT_THROW(NextAddress("127.255.255.250", 10), std::runtime_error);  // past 127/8
    EXPECT_THROW(SimPrinter("10.0.0.1", 0, {}), std::runtime_error);
}

TEST(SimOptions, SettingsFromWords) {
    PrinterSettings s;
    std::string error;
    EXPECT_TRUE(ApplySetting(s, "status", "0,0x12,255,8", error));
    EXPECT_EQ(s.status, (std::array<uint8_t, 4>{0, 0x12, 255, 8}));
    EXPECT_TRUE(ApplySetting(s, "mac", "0A:1b:2C:3d:4E:5f", error));
    EXPECT_EQ(s.mac, (std::array<uint8_t, 6>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_TRUE(ApplySetting(s, "fault", "late:800", error));
    EXPECT_EQ(s.fault, Fault::kLate);
    EXPECT_EQ(s.faultDelay, std::chrono::milliseconds(800));
    EXPECT_TRUE(ApplySetting(s, "mode", "wifi", error));
    EXPECT_EQ(s.mode, NetMode::kWifi);
    EXPECT_TRUE(ApplySetting(s, "value.wifi_mode", "2", error));
    EXPECT_EQ(s.values["wifi_mode"], "2");
    const std::pair<const char*, const char*> bad[] = {
        {"status", "1,2,3"},   {"status", "1,2,3,256"}, {"mac", "00:11:22"},
        {"mask", "255.255.0"}, {"fault", "explode"},    {"fault", "late:x"},
        {"mode", "usb"},       {"dhcp", "yes"},         {"colour", "red"},
    };
    for (const auto& [key, value] : bad) EXPECT_FALSE(ApplySetting(s, key, value, error)) << key;
}

// A UDP socket bound to address:port, with broadcasting allowed.
int UdpSocket(const char* address, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &local.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << address;
    return fd;
}

// Datagrams that arrive within the time-out, with their sender addresses.
std::vector<std::pair<std::string, std::string>> Collect(int fd, std::size_t wanted) {
    std::vector<std::pair<std::string, std::string>> got;
    while (got.size() < wanted) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 10000) <= 0) break;
        char buffer[1024];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t n =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) break;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        got.emplace_back(text, std::string(buffer, static_cast<std::size_t>(n)));
    }
    return got;
}

TEST(SimFleet, AnswersDiscoveryFromEachPrintersOwnAddress) {
    FleetOptions options;
    options.first = "127.0.3.10";
    options.count = 3;
    options.port = 0;
    options.discovery = true;
    options.settings.resize(3);
    options.settings[1].serial = "SN-B";
    options.settings[1].model = "QN30L";
    options.settings[2].mode = NetMode::kWifi;
    SimFleet fleet(options, ProjectCommands());

    int client = UdpSocket("127.0.0.1", 0);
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

    auto ethernet = Collect(client, 2);
    std::set<std::pair<std::string, std::string>> expected{
        {"127.0.3.10",
         "127.0.3.10\r\nready\r\n9100\r\nSN000001\r\n00:11:22:33:44:55\r\nQN518\r\nV1.0.0"},
        {"127.0.3.11",
         "127.0.3.11\r\nready\r\n9100\r\nSN-B\r\n00:11:22:33:44:55\r\nQN30L\r\nV1.0.0"}};
    EXPECT_EQ(std::set(ethernet.begin(), ethernet.end()), expected);
    // The server port also hears the broadcasts themselves; the WIFI printer's reply is there.
    auto wifi = Collect(server, 3);
    ASSERT_EQ(wifi.size(), 3u);
    EXPECT_EQ(wifi[2].first, "127.0.3.12");
    EXPECT_TRUE(wifi[2].second.starts_with("127.0.3.12\r\n"));
    EXPECT_EQ(fleet.Requests(), 1);
    ::close(client);
    ::close(server);
}

// The program against a block of loopback addresses that no other test uses.
TEST(SimProgram, ServesUntilStoppedAndRefusesOtherAddresses) {
    const std::string first = "127.0.4.10";
    const std::string config =
        ::testing::TempDir() + "printer-sim-test-" + std::to_string(::getpid()) + ".cfg";
    std::ofstream(config) << "# one line per printer\n1 status=0,0,0,0x21 model=QN30L\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{
        PRINTER_SIM_PROGRAM,  "--count",  "2",    "--first",        first,      "--files",
        BRAMBLEWAY_FILES_DIR, "--config", config, "--no-discovery", "--status", "1,2,3,4"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    ::close(out[1]);
    char line[256] = {};
    pollfd ready{out[0], POLLIN, 0};
    ASSERT_GT(::poll(&ready, 1, 20000), 0);
    ASSERT_GT(::read(out[0], line, sizeof line - 1), 0);
    EXPECT_TRUE(std::string(line).starts_with("printer-sim: 2 printers")) << line;

    for (const auto& [address, answer] :
         {std::pair{u"NET,127.0.4.10,9100", 4}, {u"NET,127.0.4.11,9100", 0x21}}) {
        void* handle = nullptr;
        PrinterCreator(&handle, u"QN518");
        ASSERT_EQ(PortOpen(handle, address), THORNLET_OK);
        const unsigned char query[] = {0x10, 0x04, 0x04};
        ASSERT_EQ(WriteData(handle, query, 3), THORNLET_OK);
        unsigned char status = 0;
        int32_t count = 0;
        EXPECT_EQ(ReadData(handle, &status, 1, &count), THORNLET_OK);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(status, answer);
        PrinterDestroy(&handle);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(out[0]);

    // Outside 127.0.0.0/8 it refuses to start.
    std::vector<std::string> refused{PRINTER_SIM_PROGRAM, "--first", "192.168.1.10",
                                     "--no-discovery"};
    std::vector<char*> refusedArgv;
    for (auto& arg : refused) refusedArgv.push_back(arg.data());
    refusedArgv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, refusedArgv[0], nullptr, nullptr, refusedArgv.data(), environ), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace
