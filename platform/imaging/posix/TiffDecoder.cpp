// TIFF over libtiff. One-bit images stored in strips stay packed with their two colour-table
// entries, read a row at a time; every other image goes through libtiff's RGBA reader, a strip
// or a row of tiles at a time. libtiff's messages go to
// this file's handlers, never to stderr.
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <vector>

#include "Decoders.h"

namespace imaging::detail {

namespace {

// The RGBA reader packs red in the low byte, so on little-endian machines its memory is the
// Rgba32 layout as it stands.
static_assert(std::endian::native == std::endian::little);

// The client procedures over the caller's FILE: no mapping, no writing, no closing.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    return static_cast<tmsize_t>(std::fread(buffer, 1, size_t(size), static_cast<FILE*>(handle)));
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return 0;
}
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    FILE* file = static_cast<FILE*>(handle);
    if (offset > toff_t(INT64_MAX) || fseeko(file, off_t(offset), whence) != 0) return toff_t(-1);
    return toff_t(ftello(file));
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    struct stat info {};
    return fstat(fileno(static_cast<FILE*>(handle)), &info) == 0 ? toff_t(info.st_size) : 0;
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int QuietHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

int ReadMono(TIFF* tiff, uint16_t photometric, ImageFormat& format, RowSink& sink) {
    format.layout = Layout::Mono1;
    format.bitsPerPixel = 1;
    if (TIFFScanlineSize64(tiff) != format.stride()) return kErrorUndecodable;
    const Colour black{0, 0, 0, 255};
    const Colour white{255, 255, 255, 255};
    if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return kErrorUndecodable;
        const Colour entries[] = {
            {uint8_t(red[0] >> 8), uint8_t(green[0] >> 8), uint8_t(blue[0] >> 8), 255},
            {uint8_t(red[1] >> 8), uint8_t(green[1] >> 8), uint8_t(blue[1] >> 8), 255}};
        format.setPalette(entries);
    } else {
        const Colour minIsWhite[] = {white, black};
        const Colour minIsBlack[] = {black, white};
        format.setPalette(photometric == PHOTOMETRIC_MINISWHITE ? minIsWhite : minIsBlack);
    }
    std::vector<uint8_t> row(format.stride());
    if (int rc = sink.begin(format)) return rc;
    for (uint32_t y = 0; y < format.height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) return kErrorUndecodable;
        sink.row(y, row.data());
    }
    return 0;
}

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// The rows a strip or a row of tiles holds: the band libtiff decodes at once.
uint32_t BandHeight(TIFF* tiff, uint32_t height) {
    uint32_t rows = 0;
    const ttag_t tag = TIFFIsTiled(tiff) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP;
    if (!TIFFGetFieldDefaulted(tiff, tag, &rows) || rows == 0) return height;
    return std::min(rows, height);
}

// Every other image through libtiff's RGBA reader, a band at a time. The reader's orientation
// turns run over the whole picture, so a picture not stored top row first is read whole.
int ReadRgba(TIFF* tiff, ImageFormat& format, RowSink& sink) {
    char message[1024];
    format.layout = Layout::Rgba32;
    if (!TIFFRGBAImageOK(tiff, message)) return kErrorUndecodable;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    const uint32_t band =
        orientation == ORIENTATION_TOPLEFT ? BandHeight(tiff, format.height) : format.height;
    TIFFRGBAImage reader{};
    // Stop at the first strip or tile that fails to read, rather than leave it blank.
    if (!TIFFRGBAImageBegin(&reader, tiff, 1, message)) return kErrorUndecodable;
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&reader);
    reader.req_orientation = ORIENTATION_TOPLEFT;
    std::vector<uint32_t> raster(size_t{format.width} * band);
    if (int rc = sink.begin(format)) return rc;
    for (uint32_t top = 0; top < format.height; top += band) {
        const uint32_t count = std::min(band, format.height - top);
        reader.row_offset = int(top);
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, raster.data(), format.width, count)) {
            return kErrorUndecodable;
        }
        for (uint32_t i = 0; i < count; ++i) {
            sink.row(top + i,
                     reinterpret_cast<const uint8_t*>(raster.data() + size_t{i} * format.width));
        }
    }
    return 0;
}

}  // namespace

int DecodeTiff(FILE* file, RowSink& sink) {
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return kErrorOutOfMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QuietHandler, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFClientOpenExt("image", "rm", file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, options.get()));
    if (!tiff) return kErrorUndecodable;
    ImageFormat format;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &format.width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &format.height)) {
        return kErrorUndecodable;
    }
    if (int rc = CheckSize(format.width, format.height)) return rc;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    format.bitsPerPixel = unsigned(bitsPerSample) * samplesPerPixel;
    const bool mono = bitsPerSample == 1 && samplesPerPixel == 1 && !TIFFIsTiled(tiff.get()) &&
                      (photometric == PHOTOMETRIC_MINISWHITE ||
                       photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_PALETTE);
    try {
        if (mono) return ReadMono(tiff.get(), photometric, format, sink);
        return ReadRgba(tiff.get(), format, sink);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

}  // namespace imaging::detail
