// GIF over giflib: the logical screen with the first frame at its offset, 8-bit indexed, the
// frame's transparent entry without alpha.
#include <gif_lib.h>

#include <algorithm>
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

// The logical screen, grown where the first frame reaches beyond it so that none of the frame
// is lost (a screen of size 0 becomes the frame's own extent).
struct Screen {
    uint32_t width, height, left, top;
};

Screen ScreenOf(const GifFileType* gif) {
    const GifImageDesc& frame = gif->Image;
    const auto left = static_cast<uint32_t>(frame.Left);
    const auto top = static_cast<uint32_t>(frame.Top);
    return {std::max(static_cast<uint32_t>(gif->SWidth), left + uint32_t(frame.Width)),
            std::max(static_cast<uint32_t>(gif->SHeight), top + uint32_t(frame.Height)), left, top};
}

// The colour outside the first frame: the screen's background entry, or white when the file
// has no global colour table or names an entry outside it.
Colour BackgroundOf(const GifFileType* gif) {
    const ColorMapObject* map = gif->SColorMap;
    if (!map || gif->SBackGroundColor < 0 || gif->SBackGroundColor >= map->ColorCount) {
        return {255, 255, 255, 255};
    }
    const GifColorType& c = map->Colors[gif->SBackGroundColor];
    return {c.Red, c.Green, c.Blue, 255};
}

// The index that paints the background: an opaque entry of that colour, else a free entry set
// to it. Answers false when all 256 entries are taken by other colours.
bool BackgroundIndex(std::vector<Colour>& palette, Colour background, uint8_t& index) {
    const auto found = std::find(palette.begin(), palette.end(), background);
    if (found != palette.end()) {
        index = static_cast<uint8_t>(found - palette.begin());
        return true;
    }
    if (palette.size() >= 256) return false;
    index = static_cast<uint8_t>(palette.size());
    palette.push_back(background);
    return true;
}

// Reads the frame's rows in picture order; each goes to line(y, indices).
template <typename Line>
int ReadFrameRows(GifFileType* gif, std::vector<GifPixelType>& buffer, Line line) {
    const GifImageDesc& frame = gif->Image;
    const auto height = static_cast<uint32_t>(frame.Height);
    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static constexpr uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr uint32_t kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const uint32_t start = frame.Interlace ? kStart[pass] : 0;
        const uint32_t step = frame.Interlace ? kStep[pass] : 1;
        for (uint32_t y = start; y < height; y += step) {
            if (DGifGetLine(gif, buffer.data(), frame.Width) != GIF_OK) return kErrorUndecodable;
            line(y, buffer.data());
        }
    }
    return 0;
}

// The screen with the first frame at its offset, 8-bit indexed; when the colour table has no
// room for the background it is held as colours instead. Held whole: the frame covers only part
// of the screen, and interlaced frames come in passes.
int ReadFrame(GifFileType* gif, int transparent, RowSink& sink) {
    if (DGifGetImageDesc(gif) != GIF_OK) return kErrorUndecodable;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) {
        return kErrorUndecodable;
    }
    const Screen screen = ScreenOf(gif);
    std::vector<Colour> palette;
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.push_back({c.Red, c.Green, c.Blue, uint8_t(i == transparent ? 0 : 255)});
    }
    const Colour background = BackgroundOf(gif);
    const bool wholeScreen =
        screen.width == uint32_t(frame.Width) && screen.height == uint32_t(frame.Height);
    uint8_t fill = 0;
    const bool indexed = wholeScreen || BackgroundIndex(palette, background, fill);
    std::unique_ptr<Bitmap> decoded;
    const auto layout = indexed ? Bitmap::Layout::Indexed8 : Bitmap::Layout::Rgba32;
    if (int rc = Bitmap::Create(layout, screen.width, screen.height, 8, decoded)) return rc;
    decoded->setPalette(palette);
    std::vector<GifPixelType> buffer(size_t(frame.Width));
    int rc = 0;
    if (indexed) {
        if (fill != 0) {
            for (uint32_t y = 0; y < screen.height; ++y) {
                std::fill_n(decoded->row(y), decoded->stride(), fill);
            }
        }
        rc = ReadFrameRows(gif, buffer, [&](uint32_t y, const GifPixelType* indices) {
            std::copy_n(indices, buffer.size(), decoded->row(screen.top + y) + screen.left);
        });
    } else {
        const uint8_t colour[4] = {background.red, background.green, background.blue, 255};
        for (uint32_t y = 0; y < screen.height; ++y) {
            for (size_t x = 0; x < decoded->stride(); ++x) decoded->row(y)[x] = colour[x % 4];
        }
        rc = ReadFrameRows(gif, buffer, [&](uint32_t y, const GifPixelType* indices) {
            uint8_t* out = decoded->row(screen.top + y) + size_t{screen.left} * 4;
            for (size_t x = 0; x < buffer.size(); ++x, out += 4) {
                const Colour c = decoded->paletteEntry(indices[x]);
                out[0] = c.red;
                out[1] = c.green;
                out[2] = c.blue;
                out[3] = c.alpha;
            }
        });
    }
    if (rc != 0) return rc;
    return decoded->sendRows(sink);
}

}  // namespace

int DecodeGif(FILE* file, RowSink& sink) {
    int error = 0;
    GifPtr gif(DGifOpen(file, ReadFromFile, &error));
    if (!gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? kErrorOutOfMemory : kErrorUndecodable;
    int transparent = NO_TRANSPARENT_COLOR;
    try {
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return kErrorUndecodable;
            if (record == IMAGE_DESC_RECORD_TYPE) return ReadFrame(gif.get(), transparent, sink);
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
