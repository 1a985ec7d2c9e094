// A photo-like test picture: smooth colour gradients with noise, the case where error
// diffusion does the most work and compression the least.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// RGB bytes, top row first.
std::vector<uint8_t> PhotoPixels(uint32_t width, uint32_t height);

}  // namespace bench
