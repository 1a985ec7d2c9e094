// Opens the file of a UTF-16 path and hands it to the decoder its first bytes name.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "Decoders.h"

namespace imaging {

namespace {

constexpr size_t kReadBufferSize = 64 * 1024;

// Strict UTF-16 to UTF-8: a lone surrogate fails rather than naming some other file.
int PathToUtf8(const char16_t* path, std::string& utf8) {
    size_t units = 0;
    while (path[units] != 0) ++units;
    if (units >= PATH_MAX) return kErrorFilenameTooLong;
    // Allocated before the converter is opened: running out of memory must not leak it.
    utf8.assign(units * 3, '\0');
    const char* from = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return kErrorInvalidName;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(path));
    size_t inLeft = units * sizeof(char16_t);
    char* out = utf8.data();
    size_t outLeft = utf8.size();
    const size_t converted = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (converted == static_cast<size_t>(-1) || inLeft != 0) return kErrorInvalidName;
    utf8.resize(utf8.size() - outLeft);
    if (utf8.size() >= PATH_MAX) return kErrorFilenameTooLong;
    return 0;
}

int ErrorOfErrno(int error) {
    switch (error) {
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return kErrorAccessDenied;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        case ENOMEM:
            return kErrorOutOfMemory;
        default:
            return kErrorUndecodable;
    }
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Only regular files: a FIFO or device must not block or stream forever.
int OpenRegularFile(const std::string& path, FilePtr& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorOfErrno(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        close(fd);
        return directory ? kErrorAccessDenied : kErrorUndecodable;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.reset(fdopen(fd, "rb"));
    if (!file) {
        close(fd);
        return kErrorOutOfMemory;
    }
    setvbuf(file.get(), nullptr, _IOFBF, kReadBufferSize);
    return 0;
}

using Decoder = int (*)(FILE*, std::unique_ptr<Bitmap>&);

Decoder DecoderFor(const unsigned char* magic, size_t length) {
    auto starts = [&](const char* prefix, size_t n) {
        return length >= n && std::memcmp(magic, prefix, n) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return detail::DecodePng;
    if (starts("\xff\xd8\xff", 3)) return detail::DecodeJpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return detail::DecodeGif;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) {
        return detail::DecodeTiff;
    }
    if (starts("BM", 2)) return detail::DecodeBmp;
    return nullptr;
}

}  // namespace

int Decode(const char16_t* path, std::unique_ptr<Bitmap>& bitmap) {
    std::string utf8;
    if (int rc = PathToUtf8(path, utf8)) return rc;
    FilePtr file;
    if (int rc = OpenRegularFile(utf8, file)) return rc;
    unsigned char magic[8] = {};
    const size_t length = std::fread(magic, 1, sizeof magic, file.get());
    Decoder decoder = DecoderFor(magic, length);
    if (!decoder || std::fseek(file.get(), 0, SEEK_SET) != 0) return kErrorUndecodable;
    std::unique_ptr<Bitmap> decoded;
    if (int rc = decoder(file.get(), decoded)) return rc;
    bitmap = std::move(decoded);
    return 0;
}

}  // namespace imaging
