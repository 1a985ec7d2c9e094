// printer-sim: simulated printers on consecutive loopback addresses, until stopped.
//
//   printer-sim [--count N] [--first 127.0.0.10] [--port 9100] [--files DIR]
//               [--config FILE] [--no-discovery] [--KEY VALUE ...]
//
// --KEY VALUE sets one setting for every printer (keys of ApplySetting, e.g. --model QN30L,
// --mode wifi, --status 0,0,0,0x12, --fault late:800). The config file then sets printers one
// by one: each line "INDEX key=value key=value ...", '#' starts a comment line.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "printersim/Options.h"
#include "printersim/SimFleet.h"

using namespace printersim;

namespace {

struct ProgramOptions {
    FleetOptions fleet;
    std::filesystem::path files;
    std::filesystem::path config;
    PrinterSettings common;
};

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "printer-sim: " << message << "\n";
    std::exit(2);
}

unsigned ParseCount(const std::string& text, unsigned limit, const char* what) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value > limit) Fail(std::string("bad ") + what + ": " + text);
    return static_cast<unsigned>(value);
}

ProgramOptions ParseArguments(int argc, char** argv) {
    ProgramOptions options;
    options.fleet.discovery = true;
    options.files = std::filesystem::canonical("/proc/self/exe").parent_path() / "files";
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--no-discovery") {
            options.fleet.discovery = false;
            continue;
        }
        if (!option.starts_with("--") || i + 1 >= argc)
            Fail("expected --OPTION VALUE at " + option);
        std::string value = argv[++i];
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
        else if (!ApplySetting(options.common, key, value, error))
            Fail(error);
    }
    return options;
}

// Each printer gets a serial number and a MAC address of its own, from its place in the fleet.
void MakeDistinct(std::vector<PrinterSettings>& printers) {
    for (std::size_t i = 0; i < printers.size(); ++i) {
        printers[i].mac[4] = static_cast<uint8_t>(i >> 8);
        printers[i].mac[5] = static_cast<uint8_t>(i);
        printers[i].serial += "-" + std::to_string(i + 1);
    }
}

void ReadConfig(ProgramOptions& options) {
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
        if (!(words >> first) || first.starts_with("#")) continue;
        unsigned index = ParseCount(first, 249, "printer index");
        if (index >= options.fleet.count) continue;
        for (std::string word; words >> word;) {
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
    for (const auto& problem : problems) std::cerr << "printer-sim: " << problem << "\n";

    // Stop on SIGINT or SIGTERM, taken synchronously by this thread alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        SimFleet fleet(options.fleet, commands);
        std::cout << "printer-sim: " << fleet.Size() << " printers from " << options.fleet.first
                  << ", port " << (fleet.Size() ? fleet[0].Port() : options.fleet.port)
                  << (options.fleet.discovery ? ", answering discovery" : "") << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    return 0;
}
