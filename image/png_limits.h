#pragma once
// The one size rule for reading and writing PNG files: the RGBA buffer may
// not exceed kMaxImageBytes. libpng's own default limits (1,000,000 pixels a
// side) are lifted for the reader and the writer alike, so every image that
// loads can be saved again.

#include <cstdint>
#include <string>

#include <png.h>

#include "image/image.h"

namespace stegdrop::png {

inline void liftLibpngSizeLimits(png_structp png) { png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF); }

// Throws PNGError when width x height RGBA pixels need more than
// kMaxImageBytes.
inline void checkImageBytes(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t bytes = std::uint64_t(width) * height * 4;
    if (bytes > kMaxImageBytes)
        throw PNGError("image too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels need " +
                       std::to_string(bytes) + " bytes as RGBA, the limit is " + std::to_string(kMaxImageBytes) +
                       " bytes");
}

}  // namespace stegdrop::png
