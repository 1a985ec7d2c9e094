#include "win/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "win/CodePage.h"

namespace win {
namespace {

uint32_t WindowsErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        default:
            return ERROR_GEN_FAILURE;
    }
}

bool Fail(int error) {
    SetLastError(WindowsErrorOf(error));
    return false;
}

std::string Native(const String& path) {
    return Utf16ToAnsi(path);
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

bool WriteToFile(const String& path, const std::string& bytes, int mode) {
    int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
    if (fd < 0) return Fail(errno);
    bool ok = WriteAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok ? true : Fail(error);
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
    struct stat info {};
    return ::stat(Native(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const String& path) {
    struct stat info {};
    return ::stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectory(const String& path) {
    if (::mkdir(Native(path).c_str(), 0777) != 0) return Fail(errno);
    return true;
}

bool CreateEmptyFileIfMissing(const String& path) {
    // No O_TRUNC: a file that appears meanwhile keeps its content.
    int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(errno);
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
    // Non-blocking open, so that a FIFO of the name cannot hang the reader.
    int fd = ::open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return Fail(error);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

String SysErrorMessage(uint32_t code) {
    switch (code) {
        case 0:
            return u"The operation completed successfully.";
        case ERROR_FILE_NOT_FOUND:
            return u"The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND:
            return u"The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED:
            return u"Access is denied.";
        case ERROR_WRITE_PROTECT:
            return u"The media is write protected.";
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return u"There is not enough space on the disk.";
        case ERROR_FILE_EXISTS:
            return u"The file exists.";
        case ERROR_ALREADY_EXISTS:
            return u"Cannot create a file when that file already exists.";
        case ERROR_INVALID_PARAMETER:
            return u"The parameter is incorrect.";
        case ERROR_GEN_FAILURE:
            return u"A device attached to the system is not functioning.";
        default:
            return u"Unknown error.";
    }
}

}  // namespace win
