// printer-sim: simulated printers on consecutive addresses, until stopped (see kUsage).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "StopRequest.h"
#include "printersim/Options.h"
#include "printersim/SimFleet.h"
#include "win/Files.h"
#include "win/Path.h"

using namespace printersim;

namespace {

const char kUsage[] = R"(usage: printer-sim [OPTION]...
Simulated printers on consecutive addresses, until SIGINT or SIGTERM (Ctrl+C on Windows).

  --count N           number of printers, 0 to 250 (default 1)
  --first ADDRESS     address of the first printer (default 127.0.0.10); the others follow.
                      A loopback address, or one of 198.18.0.0/24 inside a network
                      namespace that a test made; no other
  --port N            command port of every printer (default 9100); 0 picks free ports
  --files DIR         folder of the command lists (default: files next to the program)
  --config FILE       settings per printer: lines "INDEX key=value ...", '#' starts a comment
  --log FILE          one line per command a printer takes, appended to FILE; "-" for
                      standard output
  --no-discovery      do not answer discovery requests
  --listen-broadcast  hear discovery requests on 0.0.0.0:3289, broadcasts included (only
                      inside a network namespace that a test made)
  --KEY VALUE         a setting for every printer: model, firmware, serial, mac, mask,
                      gateway, dhcp (on|off), mode (ethernet|wifi), word, status (four bytes),
                      fault (none|refuse|silent|late|split|extra|garbage|short|drop[:ms]),
                      value.NAME (a getval parameter)
  --help              print this text and exit

A printer whose address is rewritten serves at the new address when it may serve there;
otherwise it stays where it was, and its log line says so. Replies go only to senders on
loopback, or on 198.18.0.0/24 inside a test's network namespace.
)";

// Gathers the command line. `common` holds the settings for every printer until ReadConfig copies
// them into `fleet`; an empty `log` means no log, an empty `config` no file.
struct ProgramOptions {
    FleetOptions fleet;
    std::filesystem::path files;
    std::filesystem::path config;
    std::string log;
    PrinterSettings common;
};

// The command log of every printer, one line per entry, flushed at once.
class LogWriter {
  public:
    explicit LogWriter(const std::string& target) {
        // Leaves out_ on standard output. Otherwise out_ points at file_ inside this same object,
        // so a LogWriter must stay where it was made.
        if (target == "-") return;
        file_.open(target, std::ios::app);
        out_ = &file_;
    }
    // Right after construction this tells whether the file could be opened, as a failed open sets
    // the stream's fail state.
    bool Good() const { return out_->good(); }
    void Write(const LogEntry& entry) {
        // Printers call this from their own serving threads; the lock keeps their lines whole.
        std::lock_guard guard(lock_);
        *out_ << entry.Line() << std::endl;
    }

  private:
    std::mutex lock_;
    std::ofstream file_;
    std::ostream* out_ = &std::cout;
};

// Exits with status 2 and without unwinding, so destructors of the caller's local objects do not
// run.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "printer-sim: " << message << "\n";
    std::exit(2);
}

std::filesystem::path ProgramFolder() {
    std::filesystem::path folder;
    if (win::ToNativePath(win::ExecutableFolder(), folder) != 0) Fail("cannot find my own folder");
    return folder;
}

// Ends the program on bad text or a value above `limit`, so callers need no check of their own.
unsigned ParseCount(const std::string& text, unsigned limit, const char* what) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The number must reach to the end of the text: "12x" stops after 2 of 3 characters and is
    // refused. For "abc" stoul throws and `used` is 0, not 3.
    if (used != text.size() || value > limit) Fail(std::string("bad ") + what + ": " + text);
    return static_cast<unsigned>(value);
}

// Reads options from left to right, so a repeated one overrides the earlier. The settings in
// `common` are applied after parsing, which is why they may stand before or after --count.
ProgramOptions ParseArguments(int argc, char** argv) {
    ProgramOptions options;
    options.fleet.discovery = true;
    options.files = ProgramFolder() / "files";
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (option == "--no-discovery") {
            options.fleet.discovery = false;
            continue;
        }
        if (option == "--listen-broadcast") {
            options.fleet.listenBroadcast = true;
            continue;
        }
        // From here on an option needs a value, so one that stands last is refused too.
        if (!option.starts_with("--") || i + 1 >= argc)
            Fail("expected --OPTION VALUE at " + option + " (see --help)");
        std::string value = argv[++i];
        // Names not listed below go to ApplySetting, which also decides whether the name exists.
        std::string key = option.substr(2);
        std::string error;
        if (key == "count")
            options.fleet.count = ParseCount(value, 250, "count");
        else if (key == "first")
            options.fleet.first = value;
        else if (key == "port")
            options.fleet.port = static_cast<uint16_t>(ParseCount(value, 65535, "port"));
        else if (key == "files")
            options.files = value;
        else if (key == "config")
            options.config = value;
        else if (key == "log")
            options.log = value;
        else if (!ApplySetting(options.common, key, value, error))
            Fail(error);
    }
    return options;
}

// Each printer gets a serial number and a MAC address of its own, from its place in the fleet.
void MakeDistinct(std::vector<PrinterSettings>& printers) {
    for (std::size_t i = 0; i < printers.size(); ++i) {
        // Overwrites the last two bytes of the common MAC address with the index. Index 9 gives
        // 00:09 and a serial number ending in -10, since the serial counts from 1.
        printers[i].mac[4] = static_cast<uint8_t>(i >> 8);
        printers[i].mac[5] = static_cast<uint8_t>(i);
        printers[i].serial += "-" + std::to_string(i + 1);
    }
}

void ReadConfig(ProgramOptions& options) {
    // Copies the common settings and makes them distinct before the file is read, so a serial
    // number or MAC address given there stands as written.
    options.fleet.settings.assign(options.fleet.count, options.common);
    MakeDistinct(options.fleet.settings);
    if (options.config.empty()) return;
    std::ifstream file(options.config);
    if (!file) Fail("cannot read " + options.config.string());
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        std::istringstream words(line);
        std::string first;
        // Passes over blank lines and comments; they still count for the line number in error
        // messages.
        if (!(words >> first) || first.starts_with("#")) continue;
        // Indexes start at 0, so 249 is the last one for the largest fleet of 250.
        unsigned index = ParseCount(first, 249, "printer index");
        // Lines for printers beyond the count are skipped without a look at their settings, so one
        // file can serve fleets of different sizes.
        if (index >= options.fleet.count) continue;
        for (std::string word; words >> word;) {
            // Splits at the first '=', so a value may contain more of them, but no blanks:
            // value.A=b=c sets value.A to b=c.
            auto equals = word.find('=');
            std::string error = "no '=' in " + word;
            if (equals == std::string::npos ||
                !ApplySetting(options.fleet.settings[index], word.substr(0, equals),
                              word.substr(equals + 1), error))
                Fail(options.config.string() + ":" + std::to_string(lineNumber) + ": " + error);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options = ParseArguments(argc, argv);
    ReadConfig(options);
    std::vector<std::string> problems;
    CommandTable commands = LoadCommandTable(options.files, &problems);
    // A command without a valid value is reported and left out of the table; the program runs on
    // with the rest.
    for (const auto& problem : problems) std::cerr << "printer-sim: " << problem << "\n";
    std::unique_ptr<LogWriter> log;
    if (!options.log.empty()) {
        log = std::make_unique<LogWriter>(options.log);
        if (!log->Good()) Fail("cannot write " + options.log);
        // The lambda refers to the local `log`, which therefore must outlive the fleet. It does,
        // as the fleet ends with the try block and its printers join their threads there.
        options.fleet.onCommand = [&log](const LogEntry& entry) { log->Write(entry); };
    }

    // Stands before the fleet because the printers start threads as they are made.
    StopRequest stop;
    try {
        SimFleet fleet(options.fleet, commands);
        // Printed and flushed once the whole fleet is built, so a program reading the output can
        // take it as the sign to start. With port 0 it names the first printer's port; the others
        // have picked their own.
        std::cout << "printer-sim: " << fleet.Size() << " printers from " << options.fleet.first
                  << ", port " << (fleet.Size() ? fleet[0].Port() : options.fleet.port)
                  << (options.fleet.discovery ? ", answering discovery" : "") << std::endl;
        stop.Wait();
    } catch (const std::exception& error) {
        // By now the fleet is gone, with whatever printers it had already made.
        Fail(error.what());
    }
    return 0;
}
