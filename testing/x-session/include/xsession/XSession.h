// A private X display for tests that run the real program: an Xvfb server of its own (its
// display number chosen by the server, -displayfd), programs started on it, and the X tools
// that look at and click its windows. Everything started here is ended by the object that
// started it, by its process id.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xsession {

using namespace std::chrono_literals;

// The first of the programs that cannot be found on PATH, or the empty text when all can.
std::string MissingProgram(std::initializer_list<const char*> programs);

class XServer {
  public:
    // Starts Xvfb with one screen of the size; throws std::runtime_error when it does not come
    // up within the patience.
    explicit XServer(int width = 1280, int height = 1024, std::chrono::seconds patience = 20s);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N".
    const std::string& Display() const { return display_; }
    // Runs a command line through /bin/sh on this display and gives its standard output; the
    // exit code goes to `status` when asked for.
    std::string Shell(const std::string& command, int* status = nullptr) const;

  private:
    int pid_ = -1;
    std::string display_;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

class Program {
  public:
    // Starts the program on the display (unless the variables name another DISPLAY), in its
    // own folder, with these extra variables; its standard error goes to the file `errors`.
    // LeakSanitizer, in a sanitizer build, is told of the desktop libraries' own leaks.
    Program(const XServer& server, const std::string& path, const std::vector<std::string>& args,
            const Environment& environment, const std::string& errors);
    // Ends the program when it still runs.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int Pid() const { return pid_; }
    // The exit code once it has ended (-1 for a signal), or nothing when the patience ran out.
    std::optional<int> WaitForExit(std::chrono::milliseconds patience);

  private:
    int pid_ = -1;
    std::optional<int> status_;
};

// The first window of the process whose name matches the pattern (a regular expression of
// xdotool) and that is mapped, waiting for it up to the patience; empty when none came.
std::string WaitForWindow(const XServer& server, int pid, const std::string& namePattern,
                          std::chrono::milliseconds patience);

// A click of the left button at the point of the window (its own coordinates).
void Click(const XServer& server, const std::string& window, int x, int y);
// Gives the window the input focus and types the keys (xdotool key names, separated by blanks).
void Keys(const XServer& server, const std::string& window, const std::string& keys);

}  // namespace xsession
