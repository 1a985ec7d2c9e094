// Colours: a TColor is an RGB value or, with the high byte set, a system colour index.
#pragma once

#include <cstdint>

namespace vcl {

using TColor = int32_t;

constexpr TColor SystemColor(uint8_t index) {
    return static_cast<TColor>(0xFF000000u | index);
}

constexpr TColor clWindow = SystemColor(5);
constexpr TColor clBtnFace = SystemColor(15);

}  // namespace vcl
