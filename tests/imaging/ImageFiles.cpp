/*
 * Writes small PNG, GIF, JPEG and TIFF files from descriptions in memory, through the usual
 * library for each format, and provides a temporary folder to hold them. Each writer opens the
 * file, declares size and colours, sends the rows and closes, in the order its library demands. A
 * file that cannot be opened throws std::runtime_error. Pixel data carries no stride: PNG and TIFF
 * divide the bytes by the height, which must not be zero, while GIF and JPEG reckon it from the
 * width.
 */
#include "ImageFiles.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace fixtures {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place with a unique suffix, hence a writable string that
    // is stored only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "imaging-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::u16string Utf16(const std::string& ascii) {
    // Each char becomes one UTF-16 unit with no decoding, which is right for ASCII only.
    return {ascii.begin(), ascii.end()};
}

void WritePng(const std::string& path, const PngImage& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so the struct and the file are released in
    // this one place before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& c : image.palette) palette.push_back({c.red, c.green, c.blue});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // This list may be shorter than the palette; entries beyond its end stay opaque.
    if (!image.paletteAlpha.empty()) {
        png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
    }
    // Zero is a valid clear grey, black, so only a negative value means none.
    if (image.transparentGrey >= 0) {
        png_color_16 grey{};
        grey.gray = png_uint_16(image.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    // Palette and transparency go out with the header here, so they must be set before this call.
    png_write_info(png, info);
    const size_t stride = image.rows.size() / image.height;
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < image.height; ++y) {
        rows.push_back(const_cast<png_bytep>(image.rows.data() + y * stride));
    }
    // Takes all row pointers at once because libpng then runs the Adam7 passes over them itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteGif(const std::string& path, const GifImage& image) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) throw std::runtime_error("cannot write " + path);
    std::vector<GifColorType> colours;
    for (const auto& c : image.palette) colours.push_back({c.red, c.green, c.blue});
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Selects GIF89a, the version that has the graphics control extension used for transparency.
    EGifSetGifVersion(gif, true);
    const uint32_t screenWidth = image.screenWidth ? image.screenWidth : image.width;
    const uint32_t screenHeight = image.screenHeight ? image.screenHeight : image.height;
    EGifPutScreenDesc(gif, int(screenWidth), int(screenHeight), 8, image.background,
                      image.localPalette ? nullptr : map);
    // The extension applies to the image that follows it, so it has to precede the image
    // descriptor.
    if (image.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = image.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
    }
    EGifPutImageDesc(gif, int(image.left), int(image.top), int(image.width), int(image.height),
                     image.interlaced, image.localPalette ? map : nullptr);
    std::vector<uint32_t> order;
    // giflib stores lines in the order they arrive, so an interlaced file needs them sorted by
    // pass. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (image.interlaced) {
        const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (uint32_t y = start[pass]; y < image.height; y += step[pass]) order.push_back(y);
        }
    } else {
        for (uint32_t y = 0; y < image.height; ++y) order.push_back(y);
    }
    for (uint32_t y : order) {
        auto* line = const_cast<GifPixelType*>(image.indices.data() + y * image.width);
        EGifPutLine(gif, line, int(image.width));
    }
    EGifCloseFile(gif, &error);
    // giflib made its own copies of the map for the descriptors, so this one is still ours to
    // free.
    GifFreeMapObject(map);
}

void WriteJpeg(const std::string& path, uint32_t width, uint32_t height, int components,
               const std::vector<uint8_t>& samples, JpegOptions options) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    // Must be set before jpeg_set_defaults, which derives the file's colour space and sampling
    // from it. The sampling factors below come after that call, or it would overwrite them.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (options.fullChroma) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    // cinfo keeps only a pointer to the script, so the vector lives outside the branch that fills
    // it, until compression ends.
    std::vector<jpeg_scan_info> script;
    if (options.scans == JpegOptions::Scans::Progressive) jpeg_simple_progression(&cinfo);
    if (options.scans == JpegOptions::Scans::DcThenAc) {
        jpeg_scan_info dc{};
        dc.comps_in_scan = cinfo.num_components;
        for (int i = 0; i < cinfo.num_components; ++i) dc.component_index[i] = i;
        script.push_back(dc);
        // A progressive scan of AC coefficients may hold one component only, so each gets its own,
        // over coefficients 1 to 63. Three components make four scans in all.
        for (int i = 0; i < cinfo.num_components; ++i) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = i;
            ac.Ss = 1;
            ac.Se = 63;
            script.push_back(ac);
        }
        cinfo.scan_info = script.data();
        cinfo.num_scans = int(script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        auto* row = const_cast<JSAMPLE*>(samples.data() +
                                         size_t{cinfo.next_scanline} * width * size_t(components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still buffered and the end marker, so it must come before the file is
    // closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

void WriteTiff(const std::string& path, const TiffImage& image) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const size_t stride = image.rows.size() / image.height;
    if (image.tileSide == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.rowsPerStrip);
        for (uint32_t y = 0; y < image.height; ++y) {
            TIFFWriteScanline(tiff, const_cast<uint8_t*>(image.rows.data() + y * stride), y, 0);
        }
        TIFFClose(tiff);
        return;
    }
    // Whole bytes a pixel only: a tile's rows are cut from the scanlines. Compressed, as tiled
    // files are in use: libtiff's reader without memory mapping refuses uncompressed tiles that
    // reach beyond the picture.
    const uint32_t side = image.tileSide;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Three 8-bit samples give 3 here; pixels smaller than a byte would give 0.
    const size_t pixelBytes = stride / image.width;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
    std::vector<uint8_t> tile(size_t{side} * side * pixelBytes);
    for (uint32_t top = 0; top < image.height; top += side) {
        for (uint32_t left = 0; left < image.width; left += side) {
            // Tiles always have full size, so clearing gives those at the right and bottom edges
            // zero padding instead of pixels left from the tile before.
            std::fill(tile.begin(), tile.end(), 0);
            for (uint32_t y = top; y < std::min(top + side, image.height); ++y) {
                // With a width of 20 and a side of 16, the second tile starts at 16 and takes 4
                // pixels a row.
                const uint32_t across = std::min(side, image.width - left);
                std::copy_n(image.rows.begin() + long(y * stride + left * pixelBytes),
                            across * pixelBytes,
                            tile.begin() + long((y - top) * side * pixelBytes));
            }
            TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
        }
    }
    TIFFClose(tiff);
}

}  // namespace fixtures
