// JPEG over libjpeg: grey and colour images become 8-bit RGB; CMYK is converted here. Data that
// libjpeg reports as corrupt or cut short fails the file instead of being patched over, and the
// work one file can cause is bounded by a scan count and a memory limit.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// jerror.h needs jpeglib.h before it.
#include <jerror.h>

#include <csetjmp>
#include <vector>

#include "Decoders.h"

namespace imaging::detail {

namespace {

// Real progressive files have about ten scans; each scan costs a pass over every block of the
// image, so a few kilobytes of empty scans could otherwise keep the decoder busy for minutes.
constexpr int kMaxScans = 100;
// Enough for the coefficients of any progressive image within the pixel cap in the usual 4:2:0
// sampling, and of 4:4:4 colour up to about 44 megapixels.
constexpr long kMaxDecoderMemory = 256L << 20;

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr common) {
    longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
}

// The warnings by which libjpeg says the data is corrupt or ends early, after which it would
// carry on with the missing part filled in.
bool ReportsBrokenData(int code) {
    switch (code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return true;
        default:
            return false;
    }
}

// Everything that must survive a longjmp out of libjpeg lives here, outside the jumping frame.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    ImageFormat format;
    std::vector<JSAMPLE> decoded;
    std::vector<uint8_t> rgb;

    JpegJob() {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = Fail;
        errors.manager.emit_message = [](j_common_ptr common, int level) {
            if (level < 0 && ReportsBrokenData(common->err->msg_code)) Fail(common);
        };
        errors.manager.output_message = [](j_common_ptr) {};
        progress.progress_monitor = [](j_common_ptr common) {
            auto* decompress = reinterpret_cast<j_decompress_ptr>(common);
            if (decompress->input_scan_number > kMaxScans) Fail(common);
        };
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

int ReadJpeg(JpegJob& job, FILE* file, RowSink& sink) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.errors.jump)) return kErrorUndecodable;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    cinfo.progress = &job.progress;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    if (int rc = CheckSize(cinfo.image_width, cinfo.image_height)) return rc;
    job.format.width = cinfo.image_width;
    job.format.height = cinfo.image_height;
    job.format.layout = Layout::Rgb24;
    job.format.bitsPerPixel = 8u * unsigned(cinfo.num_components);
    job.decoded.resize(size_t{cinfo.image_width} * (cmyk ? 4 : 3));
    if (cmyk) job.rgb.resize(job.format.stride());
    if (int rc = sink.begin(job.format)) return rc;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != job.format.width || cinfo.output_height != job.format.height) {
        return kErrorUndecodable;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const uint32_t y = cinfo.output_scanline;
        JSAMPROW target = job.decoded.data();
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return kErrorUndecodable;
        if (!cmyk) {
            sink.row(y, target);
            continue;
        }
        CmykToRgb(target, job.rgb.data(), job.format.width, cinfo.saw_Adobe_marker);
        sink.row(y, job.rgb.data());
    }
    // Reads on to the end marker, so that a file cut short after its last row is found too.
    jpeg_finish_decompress(&cinfo);
    return 0;
}

}  // namespace

int DecodeJpeg(FILE* file, RowSink& sink) {
    JpegJob job;
    try {
        return ReadJpeg(job, file, sink);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

}  // namespace imaging::detail
