// The Windows decoder: GDI+ through its flat API.
// - The file is opened here through the platform layer's path conversion and error map, and
//   only a regular file (FILE_TYPE_DISK) is read; GDI+ decodes it from memory.
// - Layouts as GDI+ reports them: 1 bpp indexed as Mono1 with its two palette entries, 4 and
//   8 bpp indexed as Indexed8 with the palette, every other format as 32-bit ARGB in Rgba32,
//   with the depth GDI+ names for the file (a GIF is 8 bpp indexed, a 32-bit BMP has no alpha).
// - Anything GDI+ refuses after the file opened is the file's content: kErrorUndecodable.
// - GDI+ is started when the decoder is used for the first time and left running.
#include <windows.h>
// gdiplus.h needs the Windows and COM stream types before it.
#include <objidl.h>
// clang-format off
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <new>
#include <vector>

#include "imaging/Bitmap.h"
#include "win/Path.h"

namespace imaging {

namespace {

namespace gp = Gdiplus::DllExports;
using Gdiplus::Ok;

bool StartGdiplus() {
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Ok;
    }();
    return started;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
using StreamPtr = std::unique_ptr<IStream, StreamRelease>;

struct BitmapDispose {
    void operator()(Gdiplus::GpBitmap* bitmap) const { gp::GdipDisposeImage(bitmap); }
};
using GpBitmapPtr = std::unique_ptr<Gdiplus::GpBitmap, BitmapDispose>;

int OpenRegularFile(const char16_t* path, FileHandle& file) {
    std::filesystem::path native;
    if (const uint32_t rc = win::ToNativePath(path, native)) return int(rc);
    HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return int(win::ErrorOfSystem(int(GetLastError()), native));
    }
    file.reset(handle);
    // A pipe or device must not block or stream forever.
    return GetFileType(handle) == FILE_TYPE_DISK ? 0 : kErrorUndecodable;
}

// The whole file as a stream in memory, which the stream owns.
int ReadIntoStream(HANDLE file, StreamPtr& stream) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return kErrorUndecodable;
    if (size.QuadPart > 0x7FFFFFFF) return kErrorOutOfMemory;
    const auto bytes = static_cast<DWORD>(size.QuadPart);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes > 0 ? bytes : 1);
    if (!memory) return kErrorOutOfMemory;
    void* data = GlobalLock(memory);
    DWORD read = 0;
    const bool complete = data && ReadFile(file, data, bytes, &read, nullptr) && read == bytes;
    GlobalUnlock(memory);
    IStream* created = nullptr;
    if (!complete || FAILED(CreateStreamOnHGlobal(memory, TRUE, &created))) {
        GlobalFree(memory);
        return kErrorUndecodable;
    }
    stream.reset(created);
    return 0;
}

Colour ColourOfArgb(Gdiplus::ARGB argb) {
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

int ReadPalette(Gdiplus::GpBitmap* image, Bitmap& bitmap) {
    INT size = 0;
    if (gp::GdipGetImagePaletteSize(image, &size) != Ok ||
        size < INT(sizeof(Gdiplus::ColorPalette))) {
        return kErrorUndecodable;
    }
    // Held in units of ARGB, which the palette's own alignment needs.
    std::vector<Gdiplus::ARGB> storage((size_t(size) + 3) / 4);
    auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(storage.data());
    if (gp::GdipGetImagePalette(image, palette, size) != Ok) return kErrorUndecodable;
    const size_t room =
        (size_t(size) - offsetof(Gdiplus::ColorPalette, Entries)) / sizeof(Gdiplus::ARGB);
    std::vector<Colour> entries;
    for (UINT i = 0; i < palette->Count && i < room; ++i) {
        entries.push_back(ColourOfArgb(palette->Entries[i]));
    }
    bitmap.setPalette(entries);
    return 0;
}

// One locked row into the bitmap's layout.
void CopyRow(Gdiplus::PixelFormat format, const uint8_t* in, Bitmap& bitmap, uint32_t y) {
    uint8_t* out = bitmap.row(y);
    const uint32_t width = bitmap.width();
    if (format == PixelFormat4bppIndexed) {
        for (uint32_t x = 0; x < width; ++x) out[x] = x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4;
        return;
    }
    if (bitmap.layout() != Bitmap::Layout::Rgba32) {
        std::copy_n(in, bitmap.stride(), out);
        return;
    }
    // 32-bit ARGB lies in memory as blue, green, red, alpha.
    for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
    }
}

int ReadPixels(Gdiplus::GpBitmap* image, std::unique_ptr<Bitmap>& bitmap) {
    UINT width = 0, height = 0;
    Gdiplus::PixelFormat format = PixelFormatUndefined;
    if (gp::GdipGetImageWidth(image, &width) != Ok ||
        gp::GdipGetImageHeight(image, &height) != Ok ||
        gp::GdipGetImagePixelFormat(image, &format) != Ok) {
        return kErrorUndecodable;
    }
    const bool indexed = format == PixelFormat1bppIndexed || format == PixelFormat4bppIndexed ||
                         format == PixelFormat8bppIndexed;
    const Bitmap::Layout layout = format == PixelFormat1bppIndexed ? Bitmap::Layout::Mono1
                                  : indexed                        ? Bitmap::Layout::Indexed8
                                                                   : Bitmap::Layout::Rgba32;
    std::unique_ptr<Bitmap> decoded;
    if (int rc =
            Bitmap::Create(layout, width, height, Gdiplus::GetPixelFormatSize(format), decoded)) {
        return rc;
    }
    if (indexed) {
        if (int rc = ReadPalette(image, *decoded)) return rc;
    }
    const Gdiplus::PixelFormat lockFormat = indexed ? format : PixelFormat32bppARGB;
    const Gdiplus::GpRect whole(0, 0, INT(width), INT(height));
    Gdiplus::BitmapData data{};
    if (gp::GdipBitmapLockBits(image, &whole, Gdiplus::ImageLockModeRead, lockFormat, &data) !=
        Ok) {
        return kErrorUndecodable;
    }
    // The stride is negative for bitmaps stored bottom up; Scan0 is the top row either way.
    const auto* top = static_cast<const uint8_t*>(data.Scan0);
    for (uint32_t y = 0; y < height; ++y) {
        CopyRow(format, top + ptrdiff_t(y) * data.Stride, *decoded, y);
    }
    gp::GdipBitmapUnlockBits(image, &data);
    bitmap = std::move(decoded);
    return 0;
}

}  // namespace

int Decode(const char16_t* path, std::unique_ptr<Bitmap>& bitmap) {
    FileHandle file;
    try {
        if (int rc = OpenRegularFile(path, file)) return rc;
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;  // the path's conversion
    }
    StreamPtr stream;
    if (int rc = ReadIntoStream(file.get(), stream)) return rc;
    if (!StartGdiplus()) return kErrorUndecodable;
    Gdiplus::GpBitmap* loaded = nullptr;
    if (gp::GdipCreateBitmapFromStream(stream.get(), &loaded) != Ok || !loaded) {
        return kErrorUndecodable;
    }
    const GpBitmapPtr image(loaded);
    try {
        return ReadPixels(image.get(), bitmap);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

// GDI+ decodes the whole file before it gives any pixel.
int DecodeRows(const char16_t* path, RowSink& sink) {
    std::unique_ptr<Bitmap> bitmap;
    if (int rc = Decode(path, bitmap)) return rc;
    return bitmap->sendRows(sink);
}

}  // namespace imaging
