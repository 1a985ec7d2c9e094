/*
 * Starts Xvfb and the tested programs as child processes, and leaves finding windows, clicking and
 * typing to xdotool run through the shell. The server sends its display number back through a
 * pipe; it becomes `display_`, which Shell puts in front of a command line and Program hands on as
 * DISPLAY, so the server has to be up before a program starts. XServer and Program each hold one
 * child's process id and end it through the same Stop. Waiting is done by polling against a
 * steady-clock deadline.
 */
#include "xsession/XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace xsession {
namespace {

// The result points into the strings' own buffers, so `texts` must outlive it and stay unchanged
// meanwhile. The closing nullptr marks the end of an argv or envp array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> EnvironmentWith(const Environment& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        // The "=" belongs to the prefix compared: an extra DISPLAY drops the inherited
        // "DISPLAY=:0" but keeps "DISPLAY_X=1". Without the drop the child would get two entries
        // of one name.
        for (const auto& [name, value] : extra) replaced |= text.rfind(name + "=", 0) == 0;
        if (!replaced) result.push_back(text);
    }
    for (const auto& [name, value] : extra) result.push_back(name + "=" + value);
    return result;
}

pid_t Spawn(std::vector<std::string> args, const Environment& extra,
            posix_spawn_file_actions_t* actions) {
    std::vector<std::string> environment = EnvironmentWith(extra);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = -1;
    // Gives its error as the return value, and looks up a name without a slash, such as "Xvfb", on
    // PATH. `actions` still belongs to the caller when this throws.
    if (::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pid;
}

void Stop(pid_t pid) {
    // kill takes 0 and negative numbers as process groups, and -1 as every process it may signal,
    // so a `pid_` still at -1 must not get through.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // 200 tries of 10 ms give the child about two seconds to leave on SIGTERM before SIGKILL.
    // waitpid also reaps it, so no zombie stays behind.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

std::string MissingProgram(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
        // The name goes into the shell line unquoted, so it has to be a plain program name.
        const std::string probe = std::string("command -v ") + program + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) return program;
    }
    return {};
}

XServer::XServer(int width, int height, std::chrono::seconds patience) {
    int pipeEnds[2];
    // O_CLOEXEC keeps the pipe's original ends out of the started server; the copy that dup2 makes
    // at descriptor 3 does not carry the flag and stays open there.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes its display number to descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    try {
        // -noreset: the server would otherwise reset, refusing connections, whenever its last
        // client leaves, as between two runs of the program.
        pid_ = Spawn(
            {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {},
            &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw;
    }
    // The parent's write end must be closed before reading: otherwise a server that dies early
    // would never show as end of file, and the loop would run out the whole patience.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + patience;
    // The number may come in pieces, so only the newline ends it: "9" and then "9\n" give ":99".
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd entry{pipeEnds[0], POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is looked at again even when nothing
        // arrives.
        if (::poll(&entry, 1, 100) <= 0) continue;
        char chunk[16];
        const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (got <= 0) break;
        number.append(chunk, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    // No destructor runs for an object whose constructor throws, so the server is stopped here.
    if (number.find('\n') == std::string::npos) {
        Stop(pid_);
        throw std::runtime_error("Xvfb did not report its display");
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
    Stop(pid_);
}

std::string XServer::Shell(const std::string& command, int* status) const {
    const std::string line = "DISPLAY=" + display_ + " " + command;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 4096> chunk;
    while (size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe))
        output.append(chunk.data(), got);
    // pclose waits for the shell and returns a wait status, not an exit code: "exit 3" has to be
    // decoded to 3, and an end by a signal is given as -1.
    const int result = ::pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

Program::Program(const XServer& server, const std::string& path,
                 const std::vector<std::string>& args, const Environment& environment,
                 const std::string& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so a relative `errors` is opened from the
    // test's folder, before the change of folder below.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // "/opt/app/run" gives "/opt/app/". The program is looked up after the change of folder, so
    // `path` should be absolute.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    Environment all = environment;
    bool ownDisplay = false;
    for (const auto& [name, value] : environment) ownDisplay |= name == "DISPLAY";
    if (!ownDisplay) all.emplace_back("DISPLAY", server.Display());
    // The macro has to be a string literal, as it is joined to the text before it. This entry
    // takes the place of an inherited LSAN_OPTIONS.
    all.emplace_back("LSAN_OPTIONS", "suppressions=" XSESSION_LSAN_SUPPRESSIONS);
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    try {
        pid_ = Spawn(argv, all, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
    // With a status stored the child has been reaped and its process id may already belong to
    // another process, so it must not be signalled.
    if (!status_) Stop(pid_);
}

// The status is kept, so later calls answer at once without a second waitpid. The child is looked
// at before the deadline, so even a patience of zero notices a program that has ended.
std::optional<int> Program::WaitForExit(std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
    return status_;
}

std::string WaitForWindow(const XServer& server, int pid, const std::string& namePattern,
                          std::chrono::milliseconds patience) {
    // --all asks for windows that meet both the process id and the name, not just one of them. The
    // pattern stands in single quotes and so cannot contain one.
    const std::string command = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                " --name '" + namePattern + "' 2>/dev/null";
    const auto until = std::chrono::steady_clock::now() + patience;
    // Searches at least once, whatever the patience.
    do {
        std::istringstream found(server.Shell(command));
        std::string first;
        if (found >> first) return first;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

void Click(const XServer& server, const std::string& window, int x, int y) {
    // --sync holds the click back until the pointer has moved.
    server.Shell("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
                 std::to_string(y) + " click 1");
}

void Keys(const XServer& server, const std::string& window, const std::string& keys) {
    // `keys` is left unquoted so that the shell splits it: "ctrl+a Delete" is two strokes. Focus
    // must have arrived before the first key, hence --sync.
    server.Shell("xdotool windowfocus --sync " + window + " key --clearmodifiers " + keys);
}

}  // namespace xsession
