/*
 * Fills a packed RGB buffer from two linear ramps, a diagonal sine and Gaussian noise; the
 * constant seed makes the picture repeatable with one standard library.
 */
#include "PhotoImage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace bench {

std::vector<uint8_t> PhotoPixels(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 3);
    std::mt19937 random(1680);
    std::normal_distribution<double> noise(0.0, 12.0);
    uint8_t* p = pixels.data();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double base[3] = {255 * u, 255 * v, 128 + 127 * std::sin(6.2832 * (u + v))};
            // Noise can pass 0 or 255, where the uint8_t cast would be undefined, hence the clamp.
            for (double channel : base) {
                *p++ = static_cast<uint8_t>(std::clamp(channel + noise(random), 0.0, 255.0));
            }
        }
    }
    return pixels;
}

}  // namespace bench
