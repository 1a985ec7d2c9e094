// The file and folder calls over POSIX.
#include "win/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "win/CodePage.h"
#include "win/Path.h"

namespace win {
namespace {

// Sets the last error to the Windows code of a failed call on `native` and answers false.
bool Fail(int error, const std::filesystem::path& native) {
    SetLastError(ErrorOfSystem(error, native));
    return false;
}

// The path for the system, or false with the last error set.
bool Native(const String& path, std::filesystem::path& native) {
    const uint32_t error = ToNativePath(path, native);
    if (error == kErrorSuccess) return true;
    SetLastError(error);
    return false;
}

bool IsOfType(const String& path, mode_t type) {
    std::filesystem::path native;
    struct stat info {};
    return Native(path, native) && ::stat(native.c_str(), &info) == 0 &&
           (info.st_mode & S_IFMT) == type;
}

String WithDelimiter(String folder) {
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder;
}

String FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    return WithDelimiter(AnsiToUtf16(value));
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Writes the bytes to the file, created when missing; `mode` adds O_APPEND or O_TRUNC.
bool WriteToFile(const String& path, const std::string& bytes, int mode) {
    std::filesystem::path native;
    if (!Native(path, native)) return false;
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
    if (fd < 0) return Fail(errno, native);
    bool ok = WriteAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok || Fail(error, native);
}

}  // namespace

const String PathDelim = u"/";

String ExecutableFolder() {
    if (String hook = FolderFromEnvironment("BRAMBLEWAY_EXE_FOLDER"); !hook.empty()) return hook;
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return WithDelimiter(u".");
    std::string path(buffer, static_cast<size_t>(n));
    return AnsiToUtf16(path.substr(0, path.rfind('/') + 1));
}

String DriveRoot() {
    if (String hook = FolderFromEnvironment("BRAMBLEWAY_DRIVE_ROOT"); !hook.empty()) return hook;
    return PathDelim;
}

bool FileExists(const String& path) {
    return IsOfType(path, S_IFREG);
}

bool DirectoryExists(const String& path) {
    return IsOfType(path, S_IFDIR);
}

bool CreateDir(const String& path) {
    std::filesystem::path native;
    if (!Native(path, native)) return false;
    return ::mkdir(native.c_str(), 0777) == 0 || Fail(errno, native);
}

bool CreateEmptyFileIfMissing(const String& path) {
    std::filesystem::path native;
    if (!Native(path, native)) return false;
    // No O_TRUNC: a file that appears meanwhile keeps its content.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(errno, native);
    ::close(fd);
    return true;
}

bool AppendToFile(const String& path, const std::string& bytes) {
    return WriteToFile(path, bytes, O_APPEND);
}

bool WriteWholeFile(const String& path, const std::string& bytes) {
    return WriteToFile(path, bytes, O_TRUNC);
}

bool ReadWholeFile(const String& path, std::string& content) {
    content.clear();
    std::filesystem::path native;
    if (!Native(path, native)) return false;
    // Non-blocking open, so that a FIFO of the name cannot hang the reader.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(errno, native);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // A folder opened as a file is refused by Windows with access denied.
        SetLastError(S_ISDIR(info.st_mode) ? kErrorAccessDenied : kErrorFileNotFound);
        return false;
    }
    if (info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Fail(error, native);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace win
