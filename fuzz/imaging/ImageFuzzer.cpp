// Any bytes as an image file: decode, then reduce to one bit per dot as the label library
// does. The bytes go to an in-memory file reached by its /proc path, so the decoder sees a
// real path as it does in use.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "cpcl_image.h"

namespace {

int MemoryFile() {
    static const int fd = memfd_create("image", MFD_CLOEXEC);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = MemoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::u16string widePath(path.begin(), path.end());

    larkwire::CpclImageRows rows;
    larkwire::CpclLoadImageBits(widePath.c_str(), rows);
    return 0;
}
