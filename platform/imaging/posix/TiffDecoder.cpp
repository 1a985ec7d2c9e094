// TIFF over libtiff. One-bit images stored in strips stay packed with their two colour-table
// entries; every other image goes through libtiff's RGBA reader. libtiff's messages go to
// this file's handlers, never to stderr.
#include <sys/stat.h>
#include <tiffio.h>

#include <bit>
#include <cstdarg>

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

int ReadMono(TIFF* tiff, uint16_t photometric, uint32_t width, uint32_t height,
             std::unique_ptr<Bitmap>& bitmap) {
    std::unique_ptr<Bitmap> decoded;
    if (int rc = Bitmap::Create(Bitmap::Layout::Mono1, width, height, 1, decoded)) return rc;
    if (TIFFScanlineSize64(tiff) != decoded->stride()) return kErrorUndecodable;
    const Colour black{0, 0, 0, 255};
    const Colour white{255, 255, 255, 255};
    if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return kErrorUndecodable;
        const Colour entries[] = {
            {uint8_t(red[0] >> 8), uint8_t(green[0] >> 8), uint8_t(blue[0] >> 8), 255},
            {uint8_t(red[1] >> 8), uint8_t(green[1] >> 8), uint8_t(blue[1] >> 8), 255}};
        decoded->setPalette(entries);
    } else {
        const Colour minIsWhite[] = {white, black};
        const Colour minIsBlack[] = {black, white};
        decoded->setPalette(photometric == PHOTOMETRIC_MINISWHITE ? minIsWhite : minIsBlack);
    }
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, decoded->row(y), y, 0) < 0) return kErrorUndecodable;
    }
    bitmap = std::move(decoded);
    return 0;
}

int ReadRgba(TIFF* tiff, unsigned storedBits, uint32_t width, uint32_t height,
             std::unique_ptr<Bitmap>& bitmap) {
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message)) return kErrorUndecodable;
    std::unique_ptr<Bitmap> decoded;
    if (int rc = Bitmap::Create(Bitmap::Layout::Rgba32, width, height, storedBits, decoded)) {
        return rc;
    }
    auto* raster = reinterpret_cast<uint32_t*>(decoded->row(0));
    // Stop at the first strip or tile that fails to read, rather than leave it blank.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1)) {
        return kErrorUndecodable;
    }
    bitmap = std::move(decoded);
    return 0;
}

}  // namespace

int DecodeTiff(FILE* file, std::unique_ptr<Bitmap>& bitmap) {
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return kErrorOutOfMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QuietHandler, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFClientOpenExt("image", "rm", file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, options.get()));
    if (!tiff) return kErrorUndecodable;
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
        return kErrorUndecodable;
    }
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const bool mono = bitsPerSample == 1 && samplesPerPixel == 1 && !TIFFIsTiled(tiff.get()) &&
                      (photometric == PHOTOMETRIC_MINISWHITE ||
                       photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_PALETTE);
    try {
        if (mono) return ReadMono(tiff.get(), photometric, width, height, bitmap);
        return ReadRgba(tiff.get(), unsigned(bitsPerSample) * samplesPerPixel, width, height,
                        bitmap);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

}  // namespace imaging::detail
