// BMP, our own reader: no maintained library reports a BMP's stored depth and colour table.
// Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bit-field masks for 16 and 32, and the
// run-length encodings of 4 and 8 bits per pixel.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <vector>

#include "Decoders.h"

namespace imaging::detail {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionAlphaBitFields = 6;

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t size) {
    return offset <= uint64_t(LLONG_MAX) && fseeko(file, off_t(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, size, file) == size;
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t maximum = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        maximum = (uint64_t{1} << std::popcount(mask)) - 1;
    }
    uint8_t operator()(uint32_t pixel) const {
        if (maximum == 0) return 0;
        const uint64_t value = std::min<uint64_t>((pixel & mask) >> shift, maximum);
        return static_cast<uint8_t>(value * 255 / maximum);
    }
};

struct Header {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    uint32_t compression = kCompressionRgb;
    uint32_t colourCount = 0;
    uint64_t paletteOffset = 0;
    unsigned paletteEntrySize = 4;
    uint32_t masks[3] = {};
    uint64_t dataOffset = 0;
};

int ReadHeader(FILE* file, Header& header) {
    uint8_t bytes[kFileHeaderSize + kInfoHeaderSize + 16] = {};
    if (!ReadAt(file, 0, bytes, kFileHeaderSize + 4)) return kErrorUndecodable;
    header.dataOffset = Le32(bytes + 10);
    const uint32_t infoSize = Le32(bytes + kFileHeaderSize);
    const uint8_t* info = bytes + kFileHeaderSize;
    if (infoSize == kCoreHeaderSize) {
        if (!ReadAt(file, 0, bytes, kFileHeaderSize + kCoreHeaderSize)) return kErrorUndecodable;
        header.width = Le16(info + 4);
        header.height = Le16(info + 6);
        header.bitCount = Le16(info + 10);
        header.paletteEntrySize = 3;
        header.paletteOffset = kFileHeaderSize + kCoreHeaderSize;
        return 0;
    }
    if (infoSize < kInfoHeaderSize) return kErrorUndecodable;
    // Bit-field masks follow a 40-byte header, or sit inside a longer one at the same place.
    const size_t got = std::fread(bytes + kFileHeaderSize + 4, 1, kInfoHeaderSize + 12 - 4, file);
    if (got < kInfoHeaderSize - 4) return kErrorUndecodable;
    header.width = int32_t(Le32(info + 4));
    const int32_t height = int32_t(Le32(info + 8));
    header.topDown = height < 0;
    header.height = height < 0 ? -int64_t{height} : height;
    header.bitCount = Le16(info + 14);
    header.compression = Le32(info + 16);
    header.colourCount = Le32(info + 32);
    for (int i = 0; i < 3; ++i) header.masks[i] = Le32(info + kInfoHeaderSize + 4 * i);
    uint64_t masksSize = 0;
    if (infoSize == kInfoHeaderSize && header.compression == kCompressionBitFields) masksSize = 12;
    if (infoSize == kInfoHeaderSize && header.compression == kCompressionAlphaBitFields) {
        masksSize = 16;
    }
    header.paletteOffset = uint64_t{kFileHeaderSize} + infoSize + masksSize;
    return 0;
}

// The colour table of depths up to 8: the header's count, else the full 2^depth entries.
int ReadPalette(FILE* file, const Header& header, ImageFormat& format) {
    const uint32_t full = 1u << header.bitCount;
    const uint32_t count =
        header.colourCount == 0 ? full : std::min<uint32_t>(header.colourCount, full);
    std::vector<uint8_t> raw(size_t{count} * header.paletteEntrySize);
    if (!ReadAt(file, header.paletteOffset, raw.data(), raw.size())) return kErrorUndecodable;
    std::vector<Colour> palette;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = raw.data() + size_t{i} * header.paletteEntrySize;
        palette.push_back({p[2], p[1], p[0], 255});
    }
    format.setPalette(palette);
    return 0;
}

// Converts one stored row into the bitmap's layout.
class RowConverter {
  public:
    explicit RowConverter(const Header& header)
        : bitCount_(header.bitCount),
          red_(header.masks[0]),
          green_(header.masks[1]),
          blue_(header.masks[2]) {
        if (header.compression != kCompressionRgb || bitCount_ != 16) return;
        red_ = Channel(0x7C00);
        green_ = Channel(0x03E0);
        blue_ = Channel(0x001F);
    }

    void operator()(const uint8_t* in, const ImageFormat& format, uint8_t* out) const {
        const uint32_t width = format.width;
        switch (bitCount_) {
            case 1:
            case 8:
                std::copy_n(in, format.stride(), out);
                return;
            case 4:
                for (uint32_t x = 0; x < width; ++x) {
                    out[x] = x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4;
                }
                return;
            case 24:
                for (uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
                return;
            default:
                for (uint32_t x = 0; x < width; ++x, out += 3) {
                    const uint32_t pixel =
                        bitCount_ == 16 ? Le16(in + 2 * size_t{x}) : Le32(in + 4 * size_t{x});
                    out[0] = red_(pixel);
                    out[1] = green_(pixel);
                    out[2] = blue_(pixel);
                }
        }
    }

  private:
    unsigned bitCount_;
    Channel red_;
    Channel green_;
    Channel blue_;
};

bool Supported(const Header& header) {
    switch (header.bitCount) {
        case 4:
            return header.compression == kCompressionRgb ||
                   (header.compression == kCompressionRle4 && !header.topDown);
        case 8:
            return header.compression == kCompressionRgb ||
                   (header.compression == kCompressionRle8 && !header.topDown);
        case 1:
        case 24:
            return header.compression == kCompressionRgb;
        case 16:
        case 32:
            return header.compression == kCompressionRgb ||
                   header.compression == kCompressionBitFields ||
                   header.compression == kCompressionAlphaBitFields;
        default:
            return false;
    }
}

Bitmap::Layout LayoutOf(unsigned bitCount) {
    if (bitCount == 1) return Bitmap::Layout::Mono1;
    return bitCount <= 8 ? Bitmap::Layout::Indexed8 : Bitmap::Layout::Rgb24;
}

bool RunLengthEncoded(const Header& header) {
    return header.compression == kCompressionRle8 || header.compression == kCompressionRle4;
}

// Runs, end-of-line, delta and literal records from the bottom row up. Pixels that the records
// skip keep index 0; pixels beyond the right edge are dropped. Answers false for a stream that
// ends, or is cut off by the bound below, before its end-of-bitmap record or its last row.
bool DecodeRunLengths(const std::vector<uint8_t>& data, bool fourBits, Bitmap& bitmap) {
    const uint32_t width = bitmap.width();
    const uint32_t height = bitmap.height();
    uint64_t x = 0, line = 0;
    // Pixel i of a record: a whole byte, or with four bits its high nibble first.
    auto pixel = [fourBits](const uint8_t* bytes, size_t i) -> uint8_t {
        if (!fourBits) return bytes[i];
        return i % 2 ? bytes[i / 2] & 0x0F : bytes[i / 2] >> 4;
    };
    auto put = [&](size_t count, auto&& pixelAt) {
        uint8_t* row = bitmap.row(uint32_t(height - 1 - line));
        for (size_t i = 0; i < count && x + i < width; ++i) row[x + i] = pixelAt(i);
        x += count;
    };
    size_t pos = 0;
    while (pos + 1 < data.size() && line < height) {
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run repeats its byte, or with four bits its two nibbles in turn.
            const uint8_t run[1] = {value};
            put(count, [&](size_t i) { return pixel(run, fourBits ? i % 2 : 0); });
        } else if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (pos + 1 >= data.size()) return false;
            x += data[pos];
            line += data[pos + 1];
            pos += 2;
        } else {
            const size_t bytes = fourBits ? (value + 1u) / 2 : value;
            if (pos + bytes > data.size()) return false;
            const uint8_t* literal = data.data() + pos;
            put(value, [&](size_t i) { return pixel(literal, i); });
            pos += (bytes + 1) & ~size_t{1};  // literals end on a 16-bit boundary
        }
    }
    return line >= height;
}

// The most a stream can usefully hold: every record that changes the picture takes at most
// 4 bytes for each pixel or line it moves on by. Bytes beyond that are never read, so that a
// huge or sparse file cannot make the reader allocate by the file's size.
uint64_t RunLengthBound(const Bitmap& bitmap) {
    return 4 * (uint64_t{bitmap.width()} * bitmap.height() + bitmap.height()) + 2;
}

int ReadRunLengths(FILE* file, const Header& header, uint64_t fileSize, Bitmap& bitmap) {
    if (header.dataOffset > fileSize) return kErrorUndecodable;
    std::vector<uint8_t> data(std::min(fileSize - header.dataOffset, RunLengthBound(bitmap)));
    if (!ReadAt(file, header.dataOffset, data.data(), data.size())) return kErrorUndecodable;
    if (!DecodeRunLengths(data, header.compression == kCompressionRle4, bitmap)) {
        return kErrorUndecodable;
    }
    return 0;
}

// Reads size bytes at offset, past stdio: the rows are read in bands from the far end of the
// file for pictures stored bottom up.
bool ReadFully(int fd, uint8_t* buffer, size_t size, uint64_t offset) {
    while (size > 0) {
        if (offset > uint64_t(INT64_MAX)) return false;
        const ssize_t got = pread(fd, buffer, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        size -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

// Uncompressed rows, top row first, in bands of about 64 KiB of the file.
int StreamRows(FILE* file, const Header& header, const ImageFormat& format, RowSink& sink) {
    const uint32_t height = format.height;
    const uint64_t fileStride = (uint64_t{format.width} * header.bitCount + 31) / 32 * 4;
    const uint32_t band = uint32_t(std::clamp<uint64_t>((64 << 10) / fileStride, 1, height));
    std::vector<uint8_t> stored(size_t(fileStride * band));
    std::vector<uint8_t> converted(format.stride());
    const RowConverter convert(header);
    if (int rc = sink.begin(format)) return rc;
    for (uint32_t top = 0; top < height; top += band) {
        const uint32_t count = std::min(band, height - top);
        // The band's rows in file order: from its top row on when stored top down, else from
        // its bottom row on.
        const uint64_t first = header.topDown ? top : height - top - count;
        if (!ReadFully(fileno(file), stored.data(), size_t(fileStride * count),
                       header.dataOffset + first * fileStride)) {
            return kErrorUndecodable;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = header.topDown ? i : count - 1 - i;
            convert(stored.data() + at * fileStride, format, converted.data());
            sink.row(top + i, converted.data());
        }
    }
    return 0;
}

int ReadBmp(FILE* file, RowSink& sink) {
    Header header;
    if (int rc = ReadHeader(file, header)) return rc;
    if (!Supported(header) || header.width <= 0 || header.height <= 0) return kErrorUndecodable;
    if (header.compression == kCompressionRgb && header.bitCount == 32) {
        header.masks[0] = 0x00FF0000;
        header.masks[1] = 0x0000FF00;
        header.masks[2] = 0x000000FF;
    }
    ImageFormat format;
    format.width = static_cast<uint32_t>(std::min<int64_t>(header.width, UINT32_MAX));
    format.height = static_cast<uint32_t>(std::min<int64_t>(header.height, UINT32_MAX));
    format.layout = LayoutOf(header.bitCount);
    format.bitsPerPixel = header.bitCount;
    if (int rc = CheckSize(format.width, format.height)) return rc;
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return kErrorUndecodable;
    const auto fileSize = uint64_t(info.st_size);
    if (header.bitCount <= 8) {
        if (int rc = ReadPalette(file, header, format)) return rc;
    }
    if (RunLengthEncoded(header)) {
        // Records may skip about the picture, bottom row first: it is held whole.
        std::unique_ptr<Bitmap> decoded;
        if (int rc = Bitmap::Create(format.layout, format.width, format.height, format.bitsPerPixel,
                                    decoded)) {
            return rc;
        }
        decoded->setPalette(format.palette);
        if (int rc = ReadRunLengths(file, header, fileSize, *decoded)) return rc;
        return decoded->sendRows(sink);
    }
    // A file shorter than its rows is refused before they are read.
    const uint64_t fileStride = (uint64_t{format.width} * header.bitCount + 31) / 32 * 4;
    if (header.dataOffset + fileStride * format.height > fileSize) return kErrorUndecodable;
    return StreamRows(file, header, format, sink);
}

}  // namespace

int DecodeBmp(FILE* file, RowSink& sink) {
    try {
        return ReadBmp(file, sink);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
}

}  // namespace imaging::detail
