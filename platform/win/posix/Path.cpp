// Paths as the bytes of the system code page; errno values as Windows codes.
#include "win/Path.h"

#include <sys/stat.h>

#include <cerrno>

#include "win/CodePage.h"

namespace win {
namespace {

bool IsFolder(const std::filesystem::path& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT stands for a missing file and for a missing folder on the way alike; the Windows
// calls tell the two apart. An empty path names no folder the system could find.
uint32_t MissingNameError(const std::filesystem::path& native) {
    if (native.empty()) return kErrorPathNotFound;
    const std::filesystem::path folder = native.parent_path();
    return folder.empty() || IsFolder(folder) ? kErrorFileNotFound : kErrorPathNotFound;
}

}  // namespace

uint32_t ToNativePath(const String& path, std::filesystem::path& native) {
    native.clear();
    if (path.find(u'\0') != String::npos) return kErrorInvalidName;
    std::string bytes = Utf16ToAnsi(path);
    // The code page's '?' for a unit it lacks, or a lone surrogate, would name another file.
    if (AnsiToUtf16(bytes) != path) return kErrorInvalidName;
    native = std::move(bytes);
    return kErrorSuccess;
}

uint32_t ErrorOfSystem(int systemError, const std::filesystem::path& native) {
    switch (systemError) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
            return MissingNameError(native);
        case ENOTDIR:
        case ELOOP:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return kErrorAccessDenied;
        case EEXIST:
            return kErrorAlreadyExists;
        case EROFS:
            return kErrorWriteProtect;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case ENAMETOOLONG:
            return kErrorFilenameExcedRange;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EBUSY:
        case ETXTBSY:
            return kErrorSharingViolation;
        case EINVAL:
            return kErrorInvalidParameter;
        case EILSEQ:
            return kErrorInvalidName;
        default:
            return kErrorGenFailure;
    }
}

}  // namespace win
