#pragma once
// The inputs the whole-job benchmarks share, so that every one of them (and
// the bare libpng commands timed beside them) works on the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

// The carrier's size: 24 megapixels, as a camera gives.
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

// A photo-like picture as RGBA rows: noise of +-4 over three colour
// gradients, opaque.
inline std::vector<std::uint8_t> photoLikePixels(int width = kPhotoWidth, int height = kPhotoHeight) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 random(3);
    std::uint8_t* p = pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) {
            const int noise = static_cast<int>(random() % 9) - 4;
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((x + y) * 255 / (width + height) - noise, 0, 255));
            p[3] = 255;
        }
    return pixels;
}

// The secret: random bytes, the same on every run.
inline std::string randomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(5);
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

}  // namespace bench
