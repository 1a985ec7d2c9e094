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
    ImageFormat format;
    std::vector<png_byte> row;
    // Interlaced images come in passes over the whole picture, so they are held whole.
    std::unique_ptr<Bitmap> whole;
    std::vector<png_bytep> rows;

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

// Chooses the transforms and the format; answers 0 or CheckSize's code.
int Prepare(PngJob& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    ImageFormat& format = job.format;
    format.width = png_get_image_width(png, info);
    format.height = png_get_image_height(png, info);
    if (int rc = CheckSize(format.width, format.height)) return rc;
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    format.bitsPerPixel = unsigned(depth) * png_get_channels(png, info);
    png_set_interlace_handling(png);

    if (depth == 1 && colourType == PNG_COLOR_TYPE_GRAY) {
        Colour blackWhite[] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
        png_color_16p transparent = nullptr;
        if (png_get_tRNS(png, info, nullptr, nullptr, &transparent) && transparent) {
            blackWhite[transparent->gray & 1].alpha = 0;
        }
        format.layout = Layout::Mono1;
        format.setPalette(blackWhite);
        return 0;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        format.layout = depth == 1 ? Layout::Mono1 : Layout::Indexed8;
        if (depth != 1) png_set_packing(png);
        format.setPalette(PaletteOf(png, info));
        return 0;
    }
    const bool alpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    format.layout = alpha ? Layout::Rgba32 : Layout::Rgb24;
    return 0;
}

int ReadInterlaced(PngJob& job, RowSink& sink) {
    const ImageFormat& format = job.format;
    if (int rc = Bitmap::Create(format.layout, format.width, format.height, format.bitsPerPixel,
                                job.whole)) {
        return rc;
    }
    job.whole->setPalette(format.palette);
    job.rows.resize(format.height);
    for (uint32_t y = 0; y < format.height; ++y) job.rows[y] = job.whole->row(y);
    png_read_image(job.png, job.rows.data());
    png_read_end(job.png, nullptr);
    return job.whole->sendRows(sink);
}

int ReadPng(PngJob& job, FILE* file, RowSink& sink) {
    if (setjmp(png_jmpbuf(job.png))) return kErrorUndecodable;
    png_init_io(job.png, file);
    png_read_info(job.png, job.info);
    if (int rc = Prepare(job)) return rc;
    png_read_update_info(job.png, job.info);
    const ImageFormat& format = job.format;
    if (png_get_rowbytes(job.png, job.info) != format.stride()) return kErrorUndecodable;
    if (png_get_interlace_type(job.png, job.info) != PNG_INTERLACE_NONE) {
        return ReadInterlaced(job, sink);
    }
    job.row.resize(format.stride());
    if (int rc = sink.begin(format)) return rc;
    for (uint32_t y = 0; y < format.height; ++y) {
        png_read_row(job.png, job.row.data(), nullptr);
        sink.row(y, job.row.data());
    }
    // The chunks after the image data up to the end chunk: a file cut short there fails too.
    png_read_end(job.png, nullptr);
    return 0;
}

}  // namespace

int DecodePng(FILE* file, RowSink& sink) {
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!job.png) return kErrorOutOfMemory;
    job.info = png_create_info_struct(job.png);
    if (!job.info) return kErrorOutOfMemory;
    try {
        return ReadPng(job, file, sink);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

}  // namespace imaging::detail
