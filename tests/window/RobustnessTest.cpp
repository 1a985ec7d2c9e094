// Discovery and monitoring under load and abuse: a flood of datagrams, many workers and passes
// at once on the one link, and thousands of passes in a row (soak).
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "DiscoveryFixture.h"
#include "FormTip.h"
#include "IdUDPComponents.h"
#include "PrinterCMD.h"
#include "net/Udp.h"

namespace {

using printersim::PrinterSettings;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count - 3;  // ".", ".." and the directory's own descriptor
}

// The kinds of bad datagrams the flood mixes.
std::string BadDatagram(std::size_t i, std::mt19937& random) {
    switch (i % 10) {
        case 0:
            return std::string(65000, static_cast<char>('A' + i % 26));  // large, no CR LF
        case 1:
            return std::string(40, '\0');
        case 2: {
            std::string bytes(200, '\0');
            for (char& c : bytes) c = static_cast<char>(0x80 + random() % 128);
            return bytes;
        }
        case 3:
            return "not an address\r\nready\r\nx\r\nSN\r\nMAC\r\nQN518\r\nFW";
        case 4:
            return "127.0.11.9\r\nready\r\nx\r\nSN\r\nMAC\r\n" + std::string(10000, 'N') + "\r\nFW";
        case 5:
            return "1,2,3,4,5,6,7,8,9";
        case 6:
            return "";
        case 7:  // an address where nothing listens: a worker with its three attempts
            return "127.0.11." + std::to_string(200 + i % 50) +
                   "\r\nready\r\nx\r\nS\r\nM\r\nN\r\nF";
        case 8:
            return "999.1.1.1\r\n\r\n\r\n\r\n\r\n\r\n";
        default:
            return std::string(kDiscoveryRequest) + "x";
    }
}

class Robustness : public DiscoveryFixture {};

TEST_F(Robustness, AFloodOfDatagramsLeavesTheWindowResponsiveAndTheRealPrintersListed) {
    std::vector<PrinterSettings> real(3);
    for (PrinterSettings& s : real) {
        s.mode = printersim::NetMode::kWifi;
        s.values["wifi_mode"] = "2";
    }
    StartPrinters("127.0.11.80", real);
    CreateAndShow();
    SetWifiMode();
    const int64_t residentBefore = ResidentBytes();

    constexpr std::size_t kFlood = 10000;
    std::atomic<bool> flooding{true};
    std::thread sender([&] {
        std::mt19937 random(7);
        net::UdpSocket socket = net::UdpSocket::Bind({{127, 0, 0, 1}, 0});
        for (std::size_t i = 0; i < kFlood; ++i) {
            const std::string datagram = BadDatagram(i, random);
            socket.SendTo({{127, 0, 0, 1}, net::kDiscoveryPort},
                          reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size());
            if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        flooding = false;
    });
    // The window's message handling, measured by work posted from another thread.
    std::atomic<int64_t> worstLatencyMs{0};
    std::atomic<bool> probing{true};
    std::thread prober([&] {
        while (probing) {
            const auto posted = std::chrono::steady_clock::now();
            std::atomic<bool> ran{false};
            vcl::Application->Post([&] {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - posted)
                                    .count();
                worstLatencyMs = std::max<int64_t>(worstLatencyMs, ms);
                ran = true;
            });
            while (!ran && probing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int64_t residentPeak = residentBefore;
    auto sample = [&] {
        residentPeak = std::max(residentPeak, ResidentBytes());
        return false;
    };
    PumpUntil([&] { return sample() || StartedDiscoveryWorkers() > 500; });
    Scan();  // in the middle of the flood
    PumpUntil([&] { return sample() || !flooding; }, std::chrono::seconds(120));
    sender.join();
    const bool listed = PumpUntil(
        [&] {
            sample();
            return RowOf(u"127.0.11.80") && RowOf(u"127.0.11.81") && RowOf(u"127.0.11.82");
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(WorkersDone());
    probing = false;
    prober.join();
    vcl::Application->ProcessMessages();

    std::printf(
        "flood: %zu datagrams sent, %lld workers started, %lld datagrams dropped at the "
        "server, at most %d workers at once, worst message latency %lld ms, resident "
        "memory %lld KiB before, %lld KiB at the peak\n",
        kFlood, static_cast<long long>(StartedDiscoveryWorkers()),
        static_cast<long long>(window->IdUDPServer1->Dropped()), PeakDiscoveryWorkers(),
        static_cast<long long>(worstLatencyMs.load()),
        static_cast<long long>(residentBefore / 1024), static_cast<long long>(residentPeak / 1024));
    EXPECT_TRUE(listed);
    EXPECT_LE(PeakDiscoveryWorkers(), kMaxRunningWorkers);
    // Bounded by the datagrams waiting for the main thread (256 of at most 64 KiB), the waiting
    // workers' fields (2 Mi characters) and 16 threads; a sanitizer's quarantine of freed
    // memory is not the program's.
    if (!kUnderSanitizer) {
        EXPECT_LT(residentPeak - residentBefore, int64_t{64} << 20);
    }
    EXPECT_LT(worstLatencyMs.load(), 5000);
    EXPECT_TRUE(Errors().empty());
}

// Discovery workers, monitoring passes and the main thread contend for the one link at once.
TEST_F(Robustness, WorkersPassesAndTheMainThreadShareTheLink) {
    std::vector<PrinterSettings> settings(10);
    for (PrinterSettings& s : settings) s.values["wifi_mode"] = "2";
    settings[3].status = {0, 0, 0, 0x40};
    StartPrinters("127.0.12.30", settings, false);
    CreateAndShow();
    SetWifiMode();
    for (int i = 0; i < 10; ++i) {
        const String ip = u"127.0.12." + Text(std::to_string(30 + i));
        AddRow(u"P", ip);
    }
    window->FReady = false;
    window->CheckBox2->SetChecked(true);
    window->FReady = true;
    MoniInterval = 5000;

    constexpr int kReplies = 30;
    for (int i = 0; i < kReplies; ++i) {
        Deliver("127.0.12." + std::to_string(30 + i % 10) + "\r\nready\r\nx\r\nS" +
                std::to_string(i) + "\r\nM\r\nQN518\r\nF");
    }
    int passes = 0;
    int mainThreadTurns = 0;
    const bool done = PumpUntil(
        [&] {
            if (MoniIdle == -1 && passes < 3) {
                window->Timer1Timer(window->Timer1);
                ++passes;
            }
            if (mainThreadTurns < 5 && ConnectPrinterAt(u"NET,127.0.12.30,9100")) {
                DisconnectPrinter();
                ++mainThreadTurns;
            }
            return window->lvPortList->ItemCount() == 10 + kReplies && passes == 3 &&
                   MoniIdle == -1 && mainThreadTurns == 5;
        },
        std::chrono::seconds(200));
    EXPECT_TRUE(done) << window->lvPortList->ItemCount() << " rows, " << passes << " passes";
    ASSERT_TRUE(WorkersDone());
    EXPECT_EQ(window->lvPortList->Item(3)->SubItems[7], Lang(u"FormMain_Status3"));
}

// Every pass makes a notice window; the hidden ones of earlier passes go, so memory and
// descriptors stay flat. The pass count comes from BRAMBLEWAY_SOAK_PASSES (2000 by default).
TEST_F(Robustness, DISABLED_SoakOfShortPasses) {
    const char* count = std::getenv("BRAMBLEWAY_SOAK_PASSES");
    const int passes = count != nullptr ? std::atoi(count) : 2000;
    CreateAndShow();
    AddRow(u"Gone", u"127.0.12.99");
    window->FReady = false;
    window->CheckBox2->SetChecked(true);
    window->FReady = true;
    MoniInterval = 5000;
    auto pass = [&] {
        window->Timer1Timer(window->Timer1);
        ASSERT_TRUE(PumpUntil([] { return MoniIdle == -1; }));
        ASSERT_TRUE(PumpUntil([&] { return window->Timer1->Enabled(); }));
        ASSERT_TRUE(TipForm->Visible());
        Backend().AdvanceTime(3000);  // the notice hides itself
        ASSERT_FALSE(TipForm->Visible());
    };
    for (int i = 0; i < 50; ++i) pass();  // warm-up: allocator pools, first threads
    const int64_t residentStart = ResidentBytes();
    const int descriptorsStart = OpenDescriptors();
    for (int i = 50; i < passes; ++i) pass();
    const int64_t residentEnd = ResidentBytes();
    const int descriptorsEnd = OpenDescriptors();
    std::printf(
        "soak: %d passes; resident memory %lld KiB after the warm-up, %lld KiB at the "
        "end; open descriptors %d and %d\n",
        passes, static_cast<long long>(residentStart / 1024),
        static_cast<long long>(residentEnd / 1024), descriptorsStart, descriptorsEnd);
    EXPECT_EQ(window->FMoniCount, passes);
    EXPECT_LE(descriptorsEnd, descriptorsStart);
    // A sanitizer's quarantine keeps freed memory for a while: there only the descriptors count.
    if (!kUnderSanitizer) {
        EXPECT_LT(residentEnd - residentStart, int64_t{8} << 20);
    }
}

}  // namespace
