// Colours, fonts and icons.
#pragma once

#include <cstdint>
#include <vector>

#include "win/Text.h"

namespace vcl {

// A TColor is $00BBGGRR or, with the high byte set, a system colour index.
using TColor = int32_t;

constexpr TColor SystemColor(uint8_t index) {
    return static_cast<TColor>(0xFF000000u | index);
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnText = SystemColor(18);

// The colour as $00BBGGRR; system colours as the default desktop scheme has them.
uint32_t ColorToRGB(TColor color);

struct TFont {
    String Name = u"Tahoma";
    int Size = 8;     // points
    int Charset = 1;  // DEFAULT_CHARSET
    TColor Color = clWindowText;

    // The height of the characters in pixels at 96 dots per inch, from the size in points;
    // SetPixelHeight sets the size that comes nearest.
    int PixelHeight() const { return (Size * 96 + 36) / 72; }
    void SetPixelHeight(int pixels) { Size = (pixels * 72 + 48) / 96; }
};

bool operator==(const TFont& a, const TFont& b);

// An icon read from an .ico file; backends turn its bytes into a native icon.
class TIcon {
  public:
    // Reads the file whole. EFOpenError when it cannot be read, EInvalidGraphic when it
    // holds no icon (an .ico file starts with the bytes 0, 0, 1, 0).
    void LoadFromFile(const String& fileName);
    bool Empty() const { return bytes_.empty(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    const String& FileName() const { return fileName_; }

  private:
    String fileName_;
    std::vector<uint8_t> bytes_;
};

}  // namespace vcl
