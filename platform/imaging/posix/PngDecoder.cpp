// PNG over libpng. One-bit palette and grey images stay packed with their two colour-table
// entries; other palette images keep one index a pixel; the rest become 8-bit RGB or RGBA.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "Decoders.h"

namespace imaging::detail {

namespace {

// Everything that must survive a longjmp out of libpng lives here, outside the jumping frame.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<Bitmap> bitmap;
    std::vector<png_bytep> rows;
    int error = kErrorUndecodable;

    ~PngJob() { png_destroy_read_struct(&png, &info, nullptr); }
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

std::vector<Colour> PaletteOf(png_structp png, png_infop info) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    }
    std::vector<Colour> palette;
    for (int i = 0; i < count; ++i) {
        const uint8_t a = i < alphaCount && alpha ? alpha[i] : 255;
        palette.push_back({entries[i].red, entries[i].green, entries[i].blue, a});
    }
    return palette;
}

// Chooses the transforms and the layout; answers 0 or a Create error.
int Prepare(PngJob& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const unsigned storedBits = unsigned(depth) * png_get_channels(png, info);
    png_set_interlace_handling(png);

    if (depth == 1 && colourType == PNG_COLOR_TYPE_GRAY) {
        Colour blackWhite[] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
        png_color_16p transparent = nullptr;
        if (png_get_tRNS(png, info, nullptr, nullptr, &transparent) && transparent) {
            blackWhite[transparent->gray & 1].alpha = 0;
        }
        if (int rc = Bitmap::Create(Bitmap::Layout::Mono1, width, height, 1, job.bitmap)) return rc;
        job.bitmap->setPalette(blackWhite);
        return 0;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        const auto layout = depth == 1 ? Bitmap::Layout::Mono1 : Bitmap::Layout::Indexed8;
        if (depth != 1) png_set_packing(png);
        if (int rc = Bitmap::Create(layout, width, height, storedBits, job.bitmap)) return rc;
        job.bitmap->setPalette(PaletteOf(png, info));
        return 0;
    }
    const bool alpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    const auto layout = alpha ? Bitmap::Layout::Rgba32 : Bitmap::Layout::Rgb24;
    return Bitmap::Create(layout, width, height, storedBits, job.bitmap);
}

int ReadPng(PngJob& job, FILE* file) {
    if (setjmp(png_jmpbuf(job.png))) return job.error;
    png_init_io(job.png, file);
    png_read_info(job.png, job.info);
    if (int rc = Prepare(job)) return rc;
    png_read_update_info(job.png, job.info);
    Bitmap& bitmap = *job.bitmap;
    if (png_get_rowbytes(job.png, job.info) != bitmap.stride()) return kErrorUndecodable;
    job.rows.resize(bitmap.height());
    for (uint32_t y = 0; y < bitmap.height(); ++y) job.rows[y] = bitmap.row(y);
    png_read_image(job.png, job.rows.data());
    // The chunks after the image data up to the end chunk: a file cut short there fails too.
    png_read_end(job.png, nullptr);
    return 0;
}

}  // namespace

int DecodePng(FILE* file, std::unique_ptr<Bitmap>& bitmap) {
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!job.png) return kErrorOutOfMemory;
    job.info = png_create_info_struct(job.png);
    if (!job.info) return kErrorOutOfMemory;
    int rc = 0;
    try {
        rc = ReadPng(job, file);
    } catch (const std::bad_alloc&) {
        rc = kErrorOutOfMemory;
    }
    if (rc == 0) bitmap = std::move(job.bitmap);
    return rc;
}

}  // namespace imaging::detail
