// The file and folder calls: the Windows W calls themselves.
#include "win/Files.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>

#include "win/CodePage.h"
#include "win/Path.h"

namespace win {
namespace {

// The path for the system, or false with the last error set.
bool Native(const String& path, std::filesystem::path& native) {
    const uint32_t error = ToNativePath(path, native);
    if (error == kErrorSuccess) return true;
    SetLastError(error);
    return false;
}

// The attributes of a path, INVALID_FILE_ATTRIBUTES when it names nothing.
DWORD AttributesOf(const String& path) {
    std::filesystem::path native;
    if (!Native(path, native)) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(native.c_str());
}

String WithDelimiter(String folder) {
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/')) folder += u'\\';
    return folder;
}

String FolderFromEnvironment(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    if (value == nullptr || *value == L'\0') return {};
    return WithDelimiter(String(value, value + std::wcslen(value)));
}

// Opens a file for the given access; INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE Open(const String& path, DWORD access, DWORD disposition) {
    std::filesystem::path native;
    if (!Native(path, native)) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(native.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closes the handle, keeping the last error of the call that failed before.
bool CloseAndAnswer(HANDLE file, bool ok) {
    const DWORD error = ::GetLastError();
    const bool closed = ::CloseHandle(file) != 0;
    if (!ok) ::SetLastError(error);
    return ok && closed;
}

// Writes the bytes to the file opened with the access and disposition, in chunks.
bool WriteToFile(const String& path, const std::string& bytes, DWORD access, DWORD disposition) {
    const HANDLE file = Open(path, access, disposition);
    if (file == INVALID_HANDLE_VALUE) return false;
    size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
        DWORD done = 0;
        ok = ::WriteFile(file, bytes.data() + written, chunk, &done, nullptr) != 0 && done > 0;
        written += done;
    }
    return CloseAndAnswer(file, ok);
}

}  // namespace

const String PathDelim = u"\\";

String ExecutableFolder() {
    if (String hook = FolderFromEnvironment(L"BRAMBLEWAY_EXE_FOLDER"); !hook.empty()) return hook;
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return WithDelimiter(u".");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return String(path.begin(), path.begin() + static_cast<long>(slash + 1));
}

String DriveRoot() {
    if (String hook = FolderFromEnvironment(L"BRAMBLEWAY_DRIVE_ROOT"); !hook.empty()) return hook;
    return u"C:\\";
}

bool FileExists(const String& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const String& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDir(const String& path) {
    std::filesystem::path native;
    return Native(path, native) && ::CreateDirectoryW(native.c_str(), nullptr) != 0;
}

bool CreateEmptyFileIfMissing(const String& path) {
    // OPEN_ALWAYS: a file that exists, or appears meanwhile, keeps its content.
    const HANDLE file = Open(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return false;
    return CloseAndAnswer(file, true);
}

bool AppendToFile(const String& path, const std::string& bytes) {
    return WriteToFile(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
}

bool WriteWholeFile(const String& path, const std::string& bytes) {
    return WriteToFile(path, bytes, GENERIC_WRITE, CREATE_ALWAYS);
}

bool ReadWholeFile(const String& path, std::string& content) {
    content.clear();
    // A folder cannot be opened this way: the call answers access denied, as for the tool.
    const HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        ::SetLastError(kErrorFileNotFound);
        return false;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 31)) {
        content.reserve(static_cast<size_t>(size.QuadPart));
    }
    char buffer[65536];
    while (true) {
        DWORD done = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &done, nullptr))
            return CloseAndAnswer(file, false);
        if (done == 0) break;
        content.append(buffer, done);
    }
    return CloseAndAnswer(file, true);
}

}  // namespace win
