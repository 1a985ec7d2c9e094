// Decoding through the platform's image decoder, and the reduction to one bit per dot.
#include "cpcl_image.h"

// The grey sum must be rounded as double precision rounds it. 32-bit x86 compilers keep doubles
// in the x87 unit's wider registers, which would round some sums differently; SSE2 rounds as
// double does.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LARKWIRE_AVX2 1
#endif

// Windows may call the library with a stack aligned to 4 bytes only; the vector code keeps
// 16- and 32-byte vectors on it.
#if defined(__GNUC__) && defined(__i386__)
#define VECTOR_ENTRY __attribute__((force_align_arg_pointer, noinline))
#else
#define VECTOR_ENTRY
#endif

namespace larkwire {

namespace {

// Transparent pixels would otherwise count by their colour alone: a logo's clear background
// stored as transparent black would print solid. Opaque pixels are unchanged.
imaging::Colour OverWhite(imaging::Colour c) {
    const unsigned a = c.alpha;
    auto blend = [a](unsigned v) { return uint8_t((v * a + 255 * (255 - a) + 127) / 255); };
    return {blend(c.red), blend(c.green), blend(c.blue), 255};
}

// The grey weights summed in double precision in this order and truncated, not rounded, so
// that white gives 254. The tables hold the very products the sum is made of: looking them up
// costs less than converting the bytes to double and multiplying. No integer form gives the
// same result for every colour: the double roundings take 61 of the 255 grey levels one below.
struct GreyWeights {
    std::array<double, 256> red, green, blue;

    GreyWeights() {
        for (int v = 0; v < 256; ++v) {
            red[v] = v * 0.29891;
            green[v] = v * 0.58661;
            blue[v] = v * 0.11448;
        }
    }
    int16_t operator()(uint8_t r, uint8_t g, uint8_t b) const {
        return static_cast<int16_t>(static_cast<int32_t>((red[r] + green[g]) + blue[b]) & 0xFF);
    }
};
const GreyWeights kGrey;

#if LARKWIRE_AVX2
// The shuffle that takes one channel of four pixels of kStride bytes into four 32-bit lanes.
template <uint32_t kStride>
__m128i ChannelOfFour(char first) {
    const char z = -1;  // a shuffle index that gives 0
    return _mm_setr_epi8(first, z, z, z, char(first + kStride), z, z, z, char(first + 2 * kStride),
                         z, z, z, char(first + 3 * kStride), z, z, z);
}

// The same sums four pixels at a time, red, green and blue in the first three of every
// kStride bytes: the same double operations in the same order give the same grey values.
// Answers how many pixels it did; its 16-byte loads stay inside the row.
template <uint32_t kStride>
VECTOR_ENTRY __attribute__((target("avx2"))) uint32_t GreyAvx2(const uint8_t* p, uint32_t width,
                                                               int16_t* grey) {
    const __m128i red = ChannelOfFour<kStride>(0), green = ChannelOfFour<kStride>(1),
                  blue = ChannelOfFour<kStride>(2);
    const __m256d weightRed = _mm256_set1_pd(0.29891), weightGreen = _mm256_set1_pd(0.58661),
                  weightBlue = _mm256_set1_pd(0.11448);
    const uint32_t end = kStride == 4 ? width : width > 2 ? width - 2 : 0;
    uint32_t x = 0;
    for (; x + 4 <= end; x += 4, p += 4 * kStride) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m256d r = _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, red));
        const __m256d g = _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, green));
        const __m256d b = _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, blue));
        const __m256d sum =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(r, weightRed), _mm256_mul_pd(g, weightGreen)),
                          _mm256_mul_pd(b, weightBlue));
        const __m128i low = _mm_and_si128(_mm256_cvttpd_epi32(sum), _mm_set1_epi32(0xFF));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(grey + x), _mm_packs_epi32(low, low));
    }
    return x;
}

// Asked during static initialisation, which may come before the compiler runtime's own.
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
bool useAvx2 = kHasAvx2;
#endif

// Whole rows at a time, apart from the diffusion's chain.
template <uint32_t kStride>
void GreyOfPixels(const uint8_t* p, uint32_t width, int16_t* grey) {
    uint32_t x = 0;
#if LARKWIRE_AVX2
    if (useAvx2) x = GreyAvx2<kStride>(p, width, grey);
#endif
    for (p += x * kStride; x < width; ++x, p += kStride) grey[x] = kGrey(p[0], p[1], p[2]);
}
void GreyOfColours(imaging::Colour* colours, uint32_t width, int16_t* grey) {
    for (uint32_t x = 0; x < width; ++x) {
        if (colours[x].alpha != 255) colours[x] = OverWhite(colours[x]);
    }
    static_assert(sizeof(imaging::Colour) == 4);
    GreyOfPixels<4>(reinterpret_cast<const uint8_t*>(colours), width, grey);
}

}  // namespace

void CpclUseBaselineVectors(bool baseline) {
#if LARKWIRE_AVX2
    useAvx2 = kHasAvx2 && !baseline;
#else
    (void)baseline;
#endif
}

void CpclGreyOfRgb(const uint8_t* pixels, uint32_t width, int16_t* grey) {
    GreyOfPixels<3>(pixels, width, grey);
}

namespace {

// Which of the two entries print dark. Only the blue component decides whether entry 1 is the
// light one, and entry 0 is then the dark one. A fully transparent entry is light, like the
// clear pixels of a dithered image; the entry beside a clear entry 1 is judged by its own blue.
std::pair<bool, bool> DarkEntries(imaging::Colour entry0, imaging::Colour entry1) {
    const bool clear0 = entry0.alpha == 0;
    const bool clear1 = entry1.alpha == 0;
    const bool dark1 = !clear1 && entry1.blue != 255;
    const bool dark0 = !clear0 && (clear1 ? entry0.blue != 255 : entry1.blue == 255);
    return {dark0, dark1};
}

// The diffusion runs a band of rows at once, one row in each 16-bit lane: the pixel (x, y + 1)
// needs only the shares of (x - 1 .. x + 1, y) and of (x - 1, y + 1), so row i of the band runs
// kLag pixels behind row i - 1 and all rows step forward together. Every value fits 16 bits: no
// error exceeds 128 in size (each cell gathers at most the weights' sum, 1, of errors that
// size, and then lies in -128 .. 382), so no share exceeds 56.
// A lag of a whole byte's dots keeps each row's dots in step with its bytes. The shares a row
// leaves for the row below are read kLag - 1 steps after they are made.
constexpr uint32_t kLag = 8;
// Sixteen rows where the processor has AVX2, else eight.
constexpr uint32_t kWidestBand = 16;

using Eight = int16_t __attribute__((vector_size(16)));
using Pairs = int32_t __attribute__((vector_size(16)));
using Quads = int64_t __attribute__((vector_size(16)));

// The interleavings of a transposition: the low or high halves of two vectors, element by
// element.
inline Pairs Low16(Eight a, Eight b) {
    return Pairs(__builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11));
}
inline Pairs High16(Eight a, Eight b) {
    return Pairs(__builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15));
}
inline Quads Low32(Pairs a, Pairs b) {
    return Quads(__builtin_shufflevector(a, b, 0, 4, 1, 5));
}
inline Quads High32(Pairs a, Pairs b) {
    return Quads(__builtin_shufflevector(a, b, 2, 6, 3, 7));
}
inline Eight Low64(Quads a, Quads b) {
    return Eight(__builtin_shufflevector(a, b, 0, 2));
}
inline Eight High64(Quads a, Quads b) {
    return Eight(__builtin_shufflevector(a, b, 1, 3));
}

// Turns eight rows of eight values into eight columns: rows[i][j] becomes rows[j][i].
inline void Transpose(Eight (&rows)[8]) {
    // Pairs of rows 0/1, 2/3, 4/5, 6/7: columns 0..3, then 4..7.
    const Pairs a0 = Low16(rows[0], rows[1]), a1 = Low16(rows[2], rows[3]);
    const Pairs a2 = Low16(rows[4], rows[5]), a3 = Low16(rows[6], rows[7]);
    const Pairs a4 = High16(rows[0], rows[1]), a5 = High16(rows[2], rows[3]);
    const Pairs a6 = High16(rows[4], rows[5]), a7 = High16(rows[6], rows[7]);
    // Rows 0..3 and 4..7 of two columns each: 0/1, 2/3, 4/5, 6/7.
    const Quads b0 = Low32(a0, a1), b1 = Low32(a2, a3), b2 = High32(a0, a1), b3 = High32(a2, a3);
    const Quads b4 = Low32(a4, a5), b5 = Low32(a6, a7), b6 = High32(a4, a5), b7 = High32(a6, a7);
    rows[0] = Low64(b0, b1);
    rows[1] = High64(b0, b1);
    rows[2] = Low64(b2, b3);
    rows[3] = High64(b2, b3);
    rows[4] = Low64(b4, b5);
    rows[5] = High64(b4, b5);
    rows[6] = Low64(b6, b7);
    rows[7] = High64(b6, b7);
}

// The steps of one band, kBand lanes each. Lane i of step t holds the pixel t - kLag * i of the
// band's row i; steps outside a row keep their error to themselves (inside is 0 there), so that
// nothing flows across a row's ends. below holds kLag - 1 zero steps before its first.
// Each share is e times k/16 truncated toward zero: the bias turns the shift's rounding down
// into rounding toward zero for a negative error. e times the weight in double precision,
// truncated, is exactly this, since the error is a small whole number.
template <class Lanes, class Bits>
__attribute__((always_inline)) inline void DiffuseSteps(const int16_t* input, const int16_t* inside,
                                                        int16_t* below, uint16_t* dark,
                                                        size_t steps) {
    constexpr size_t kBand = sizeof(Lanes) / sizeof(int16_t);
    // The zero steps before below, so that step s reads the cell finished kLag - 1 steps ago.
    const int16_t* const finishedBefore = below - (kLag - 1) * kBand;
    Lanes right{}, belowLeft{}, belowHere{};
    Bits bits{};
    for (size_t t = 0; t < steps; t += 8) {
#pragma GCC unroll 8
        for (size_t s = t; s < t + 8; ++s) {
            Lanes pixel, mask, finished;
            std::memcpy(&pixel, input + s * kBand, sizeof(Lanes));
            std::memcpy(&mask, inside + s * kBand, sizeof(Lanes));
            std::memcpy(&finished, finishedBefore + s * kBand, sizeof(Lanes));
            Lanes fromAbove;  // each lane takes what the lane above finished, lane 0 nothing
            if constexpr (kBand == 8) {
                fromAbove = __builtin_shufflevector(finished, Lanes{}, 8, 0, 1, 2, 3, 4, 5, 6);
            } else {
                fromAbove = __builtin_shufflevector(finished, Lanes{}, 16, 0, 1, 2, 3, 4, 5, 6, 7,
                                                    8, 9, 10, 11, 12, 13, 14);
            }
            const Lanes v = (pixel + (fromAbove & mask)) + right;
            // Dark up to 128, with the error v; light above, with v - 255.
            const Lanes isDark = v < 129;
            const Lanes e = v - (~isDark & 255);
            const Lanes bias = (e >> 15) & 15;
            right = (((e << 3) - e) + bias) >> 4;  // 7/16
            // 3/16 to the lower left finishes that cell; 5/16 below, 1/16 to the lower right.
            const Lanes kept = e & mask;
            finished = belowLeft + ((((kept << 1) + kept) + bias) >> 4);
            std::memcpy(below + s * kBand, &finished, sizeof(Lanes));
            belowLeft = belowHere + ((((kept << 2) + kept) + bias) >> 4);
            belowHere = (kept + bias) >> 4;
            bits = (bits + bits) - Bits(isDark);
        }
        std::memcpy(dark + t / 8 * kBand, &bits, sizeof(Bits));
    }
}

VECTOR_ENTRY void DiffuseEight(const int16_t* input, const int16_t* inside, int16_t* below,
                               uint16_t* dark, size_t steps) {
    using Lanes = int16_t __attribute__((vector_size(16)));
    using Bits = uint16_t __attribute__((vector_size(16)));
    DiffuseSteps<Lanes, Bits>(input, inside, below, dark, steps);
}

#if LARKWIRE_AVX2
VECTOR_ENTRY __attribute__((target("avx2"))) void DiffuseSixteen(const int16_t* input,
                                                                 const int16_t* inside,
                                                                 int16_t* below, uint16_t* dark,
                                                                 size_t steps) {
    using Lanes = int16_t __attribute__((vector_size(32)));
    using Bits = uint16_t __attribute__((vector_size(32)));
    DiffuseSteps<Lanes, Bits>(input, inside, below, dark, steps);
}
#endif

}  // namespace

// Error diffusion a band of rows at a time: rows are held as their grey values until the band
// is full or the image ends, then diffused and packed into the rows the caller gave for them.
class CpclDitherer {
  public:
    CpclDitherer(uint32_t width, uint32_t height)
        : width_(width),
          height_(height),
          bytesPerRow_((width + 7) / 8),
#if LARKWIRE_AVX2
          band_(useAvx2 ? 16 : 8),
#else
          band_(8),
#endif
          blocks_(bytesPerRow_ + band_),
          steps_(size_t{blocks_} * 8) {
    }

    bool allocate() {
        colours_.reset(new (std::nothrow) imaging::Colour[width_]);
        grey_.reset(new (std::nothrow) int16_t[band_ * steps_]());
        input_.reset(new (std::nothrow) int16_t[steps_ * band_]);
        inside_.reset(new (std::nothrow) int16_t[steps_ * band_]);
        below_.reset(new (std::nothrow) int16_t[(kLag - 1 + steps_) * band_]());
        dark_.reset(new (std::nothrow) uint16_t[blocks_ * band_]);
        carry_.reset(new (std::nothrow) int16_t[steps_]());
        if (!colours_ || !grey_ || !input_ || !inside_ || !below_ || !dark_ || !carry_) {
            return false;
        }
        for (size_t t = 0; t < steps_; ++t) {
            for (uint32_t i = 0; i < band_; ++i) {
                const bool inside = t >= kLag * i && t - kLag * i < width_;
                inside_[t * band_ + i] = inside ? -1 : 0;
            }
        }
        return true;
    }

    // out must stay valid until the image's last row has been given.
    void row(const imaging::ImageFormat& format, const uint8_t* pixels, uint8_t* out) {
        int16_t* grey = grey_.get() + held_ * (steps_ + kLag);
        if (format.layout == imaging::Layout::Rgb24) {
            CpclGreyOfRgb(pixels, width_, grey);
        } else {
            format.rowColours(pixels, colours_.get());
            GreyOfColours(colours_.get(), width_, grey);
        }
        out_[held_++] = out;
        if (held_ == band_ || seen_ + held_ == height_) flush();
    }

  private:
    void flush() {
        if (width_ != 0) {
            diffuseBand();
            pack();
        }
        seen_ += held_;
        held_ = 0;
    }

    void diffuseBand() {
        transpose();
        int16_t* below = below_.get() + (kLag - 1) * band_;
#if LARKWIRE_AVX2
        if (band_ == 16) {
            DiffuseSixteen(input_.get(), inside_.get(), below, dark_.get(), steps_);
        } else {
            DiffuseEight(input_.get(), inside_.get(), below, dark_.get(), steps_);
        }
#else
        DiffuseEight(input_.get(), inside_.get(), below, dark_.get(), steps_);
#endif
        // The last lane finished the cell (x, y + 1) at step x + 1 + kLag * (band_ - 1).
        const int16_t* last = below + (1 + kLag * (band_ - 1)) * band_ + band_ - 1;
        for (uint32_t x = 0; x < width_; ++x) carry_[x] = last[x * band_];
    }

    // The rows of grey values into steps of all rows, eight rows and eight steps at a time.
    VECTOR_ENTRY void transpose() {
        for (uint32_t group = 0; group < band_; group += 8) {
            for (size_t t = 0; t < steps_; t += 8) {
                Eight block[8];
#pragma GCC unroll 8
                for (uint32_t i = 0; i < 8; ++i) {
                    std::memcpy(&block[i], grey_.get() + (group + i) * steps_ + t, sizeof(Eight));
                }
                if (group == 0) {
                    // The band's top row takes the shares that the band above left for it.
                    Eight carry;
                    std::memcpy(&carry, carry_.get() + t, sizeof(Eight));
                    block[0] += carry;
                }
                Transpose(block);
#pragma GCC unroll 8
                for (uint32_t j = 0; j < 8; ++j) {
                    std::memcpy(input_.get() + (t + j) * band_ + group, &block[j], sizeof(Eight));
                }
            }
        }
    }

    // Row i's byte b is the low byte of lane i after block b + i: its eight steps, the first in
    // bit 0x80. The pad bits of the last byte belong to steps past the row's end.
    void pack() {
        const uint8_t pad = static_cast<uint8_t>(0xFF << (bytesPerRow_ * 8 - width_));
        for (uint32_t i = 0; i < held_; ++i) {
            uint8_t* out = out_[i];
            const uint16_t* dark = dark_.get() + size_t{i} * band_ + i;
            for (uint32_t b = 0; b < bytesPerRow_; ++b) out[b] = uint8_t(dark[size_t{b} * band_]);
            out[bytesPerRow_ - 1] &= pad;
        }
    }

    uint32_t width_;
    uint32_t height_;
    uint32_t bytesPerRow_;
    uint32_t band_;  // rows diffused together
    uint32_t blocks_;
    size_t steps_;
    uint32_t held_ = 0;
    uint32_t seen_ = 0;  // rows of the bands before
    std::unique_ptr<imaging::Colour[]> colours_;
    // Row i of the band: steps_ values, the row's grey values from kLag * i on, zero around.
    std::unique_ptr<int16_t[]> grey_;
    // The same transposed: each step holds band_ values, one of each row.
    std::unique_ptr<int16_t[]> input_;
    // Per step, all ones in the lanes whose pixel lies in its row.
    std::unique_ptr<int16_t[]> inside_;
    // Per step, the cell below each lane's pixel on the left, finished; kLag - 1 zero steps first.
    std::unique_ptr<int16_t[]> below_;
    // The dark dots of each lane's last 16 steps, taken every eight steps.
    std::unique_ptr<uint16_t[]> dark_;
    // What the band's last row left for the next band's top row, zero past the row's end.
    std::unique_ptr<int16_t[]> carry_;
    std::array<uint8_t*, kWidestBand> out_{};
};

CpclRowReducer::CpclRowReducer() = default;
CpclRowReducer::~CpclRowReducer() = default;

int CpclRowReducer::start(const imaging::ImageFormat& format) {
    format_ = &format;
    // Copied only when held packed: a one-bit image that the decoder could only give as
    // colours (a tiled TIFF) is dithered, which keeps pure black and white as they are.
    if (format.layout == imaging::Layout::Mono1) {
        const auto [dark0, dark1] = DarkEntries(format.palette[0], format.palette[1]);
        inkOfZero_ = dark0 ? 0xFF : 0x00;
        inkOfOne_ = dark1 ? 0xFF : 0x00;
        return 0;
    }
    ditherer_.reset(new (std::nothrow) CpclDitherer(format.width, format.height));
    if (!ditherer_ || !ditherer_->allocate()) return imaging::kErrorOutOfMemory;
    return 0;
}

void CpclRowReducer::reduce(const uint8_t* pixels, uint8_t* out) {
    if (ditherer_) {
        ditherer_->row(*format_, pixels, out);
        return;
    }
    const size_t bytesPerRow = format_->stride();
    for (size_t i = 0; i < bytesPerRow; ++i) {
        out[i] = static_cast<uint8_t>((pixels[i] & inkOfOne_) | (~pixels[i] & inkOfZero_));
    }
    const unsigned pad = unsigned(bytesPerRow * 8 - format_->width);
    out[bytesPerRow - 1] &= static_cast<uint8_t>(0xFF << pad);
}

namespace {

// Collects the reduced rows. A failure to get memory is kept, not answered, so that decoding
// goes on to find out whether the file itself is at fault.
class ReducingSink : public imaging::RowSink {
  public:
    int begin(const imaging::ImageFormat& format) override {
        rows_.width = format.width;
        rows_.height = format.height;
        bytesPerRow_ = (size_t{format.width} + 7) / 8;
        rows_.bits.reset(static_cast<uint8_t*>(std::calloc(bytesPerRow_, format.height)));
        if (!rows_.bits) {
            failure_ = imaging::kErrorOutOfMemory;
            return 0;
        }
        failure_ = reducer_.start(format);
        return 0;
    }
    void row(uint32_t y, const uint8_t* pixels) override {
        if (failure_ == 0) reducer_.reduce(pixels, rows_.bits.get() + y * bytesPerRow_);
    }

    int finish(CpclImageRows& rows) {
        if (failure_ != 0) return failure_;
        rows = std::move(rows_);
        return 0;
    }

  private:
    CpclRowReducer reducer_;
    CpclImageRows rows_;
    size_t bytesPerRow_ = 0;
    int failure_ = 0;
};

}  // namespace

int CpclLoadImageBits(const char16_t* path, CpclImageRows& rows) {
    if (!path) return -1;
    ReducingSink sink;
    if (int rc = imaging::DecodeRows(path, sink)) return rc;
    return sink.finish(rows);
}

void CpclCopyMonoBitmap(const imaging::Bitmap& image, uint32_t width, uint32_t height,
                        uint8_t* rows) {
    if (width == 0 || height == 0) return;
    CpclRowReducer reducer;
    reducer.start(image.format());
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) reducer.reduce(image.row(y), rows + y * bytesPerRow);
}

int CpclDitherBitmap(uint8_t* rows, const imaging::Bitmap& image, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    CpclDitherer ditherer(width, height);
    if (!ditherer.allocate()) return imaging::kErrorOutOfMemory;
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        ditherer.row(image.format(), image.row(y), rows + y * bytesPerRow);
    }
    return 0;
}

}  // namespace larkwire
