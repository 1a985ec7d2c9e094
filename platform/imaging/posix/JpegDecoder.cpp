// JPEG over libjpeg: grey and colour images become 8-bit RGB; CMYK is converted here.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "Decoders.h"

namespace imaging::detail {

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Everything that must survive a longjmp out of libjpeg lives here, outside the jumping frame.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    std::unique_ptr<Bitmap> bitmap;
    std::vector<JSAMPLE> cmykRow;

    JpegJob() {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = [](j_common_ptr common) {
            longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
        };
        errors.manager.output_message = [](j_common_ptr) {};
    }
    // Safe on a structure that was never created: its memory manager is still null.
    ~JpegJob() { jpeg_destroy_decompress(&cinfo); }
};

// Adobe writes CMYK inverted (255 means no ink).
void CmykToRgb(const JSAMPLE* cmyk, uint8_t* rgb, uint32_t width, bool inverted) {
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned c = inverted ? cmyk[i] : 255u - cmyk[i];
            rgb[i] = static_cast<uint8_t>(c * k / 255);
        }
    }
}

int ReadJpeg(JpegJob& job, FILE* file) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.errors.jump)) return kErrorUndecodable;
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    const unsigned storedBits = 8u * unsigned(cinfo.num_components);
    if (int rc = Bitmap::Create(Bitmap::Layout::Rgb24, cinfo.image_width, cinfo.image_height,
                                storedBits, job.bitmap)) {
        return rc;
    }
    if (cmyk) job.cmykRow.resize(size_t{cinfo.image_width} * 4);
    jpeg_start_decompress(&cinfo);
    Bitmap& bitmap = *job.bitmap;
    if (cinfo.output_width != bitmap.width() || cinfo.output_height != bitmap.height()) {
        return kErrorUndecodable;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const uint32_t y = cinfo.output_scanline;
        JSAMPROW target = cmyk ? job.cmykRow.data() : bitmap.row(y);
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return kErrorUndecodable;
        if (cmyk) CmykToRgb(target, bitmap.row(y), bitmap.width(), cinfo.saw_Adobe_marker);
    }
    jpeg_abort_decompress(&cinfo);
    return 0;
}

}  // namespace

int DecodeJpeg(FILE* file, std::unique_ptr<Bitmap>& bitmap) {
    JpegJob job;
    int rc = 0;
    try {
        rc = ReadJpeg(job, file);
    } catch (const std::bad_alloc&) {
        rc = kErrorOutOfMemory;
    }
    if (rc == 0) bitmap = std::move(job.bitmap);
    return rc;
}

}  // namespace imaging::detail
