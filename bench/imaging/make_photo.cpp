// Writes the photo-like test picture as a 24-bit PNG: make_photo OUT.png [WIDTH HEIGHT].
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "PhotoImage.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    // The default size equals the one the dithering benchmark uses, so both work on the same
    // picture.
    const uint32_t width = argc == 4 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1680;
    const uint32_t height = argc == 4 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 2400;
    // libpng's simplified API expects a zeroed structure with its version set before the write.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    const auto pixels = bench::PhotoPixels(width, height);
    // The stride of 0 means packed rows, width * 3 bytes here, as PhotoPixels lays them out.
    if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
