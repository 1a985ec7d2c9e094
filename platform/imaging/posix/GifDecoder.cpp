// GIF over giflib: the first frame, 8-bit indexed, its transparent index without alpha.
#include <gif_lib.h>

#include <vector>

#include "Decoders.h"

namespace imaging::detail {

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

int ReadFromFile(GifFileType* gif, GifByteType* buffer, int length) {
    return static_cast<int>(
        std::fread(buffer, 1, size_t(length), static_cast<FILE*>(gif->UserData)));
}

// Skips an extension; answers the transparent index its graphics control block names, if any.
int ReadExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return kErrorUndecodable;
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparent = control.TransparentColor;
        }
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return kErrorUndecodable;
    }
    return 0;
}

int ReadFrame(GifFileType* gif, int transparent, std::unique_ptr<Bitmap>& bitmap) {
    if (DGifGetImageDesc(gif) != GIF_OK) return kErrorUndecodable;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || frame.Width <= 0 || frame.Height <= 0) return kErrorUndecodable;
    const auto width = static_cast<uint32_t>(frame.Width);
    const auto height = static_cast<uint32_t>(frame.Height);
    std::unique_ptr<Bitmap> decoded;
    if (int rc = Bitmap::Create(Bitmap::Layout::Indexed8, width, height, 8, decoded)) return rc;

    std::vector<Colour> palette;
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.push_back({c.Red, c.Green, c.Blue, uint8_t(i == transparent ? 0 : 255)});
    }
    decoded->setPalette(palette);

    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static constexpr uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr uint32_t kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const uint32_t start = frame.Interlace ? kStart[pass] : 0;
        const uint32_t step = frame.Interlace ? kStep[pass] : 1;
        for (uint32_t y = start; y < height; y += step) {
            if (DGifGetLine(gif, decoded->row(y), frame.Width) != GIF_OK) return kErrorUndecodable;
        }
    }
    bitmap = std::move(decoded);
    return 0;
}

}  // namespace

int DecodeGif(FILE* file, std::unique_ptr<Bitmap>& bitmap) {
    int error = 0;
    GifPtr gif(DGifOpen(file, ReadFromFile, &error));
    if (!gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? kErrorOutOfMemory : kErrorUndecodable;
    int transparent = NO_TRANSPARENT_COLOR;
    try {
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return kErrorUndecodable;
            if (record == IMAGE_DESC_RECORD_TYPE) return ReadFrame(gif.get(), transparent, bitmap);
            if (record == TERMINATE_RECORD_TYPE) return kErrorUndecodable;
            if (record == EXTENSION_RECORD_TYPE) {
                if (int rc = ReadExtension(gif.get(), transparent)) return rc;
            }
        }
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

}  // namespace imaging::detail
