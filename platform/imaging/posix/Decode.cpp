// Opens the file of a UTF-16 path and hands it to the decoder its first bytes name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "Decoders.h"
#include "win/Path.h"

namespace imaging {

namespace {

constexpr size_t kReadBufferSize = 64 * 1024;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The path goes through the platform layer's one conversion and error map, so that the file
// opened here is the one the rest of the system names by the same text. Only regular files: a
// FIFO or device must not block or stream forever.
int OpenRegularFile(const char16_t* path, FilePtr& file) {
    std::filesystem::path native;
    if (const uint32_t rc = win::ToNativePath(path, native)) return int(rc);
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return int(win::ErrorOfSystem(errno, native));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        close(fd);
        return directory ? int(win::kErrorAccessDenied) : kErrorUndecodable;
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

using Decoder = int (*)(FILE*, RowSink&);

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

int DecodeRows(const char16_t* path, RowSink& sink) {
    FilePtr file;
    try {
        if (int rc = OpenRegularFile(path, file)) return rc;
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;  // the path's conversion
    }
    unsigned char magic[8] = {};
    const size_t length = std::fread(magic, 1, sizeof magic, file.get());
    Decoder decoder = DecoderFor(magic, length);
    if (!decoder || std::fseek(file.get(), 0, SEEK_SET) != 0) return kErrorUndecodable;
    return decoder(file.get(), sink);
}

int Decode(const char16_t* path, std::unique_ptr<Bitmap>& bitmap) {
    BitmapSink sink;
    if (int rc = DecodeRows(path, sink)) return rc;
    bitmap = std::move(sink.bitmap);
    return 0;
}

}  // namespace imaging
