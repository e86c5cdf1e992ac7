#pragma once
// One payload byte per pixel, two bits in each of the R, G, B and A bytes:
// bits 1-0 of the byte go to R, 3-2 to G, 5-4 to B, 7-6 to A. The six upper
// bits of every channel keep the image's own values.

#include <cstddef>
#include <string>
#include <string_view>

#include "image/image.h"

namespace stegdrop {

// Pixels embedPayload changes for a payload of `length` bytes: one per byte
// plus one for the zero byte written after it.
inline constexpr std::size_t pixelsNeeded(std::size_t length) { return length + 1; }

// Writes payload into pixels 0..L-1 and a zero byte into pixel L. Throws
// IndexError, changing nothing, when the image has fewer than L + 1 pixels.
void embedPayload(Image& image, std::string_view payload);

// Reads one byte from every pixel and returns the bytes before the first
// occurrence of endMarker; empty when it is absent or at the very start.
std::string extractPayload(const Image& image, std::string_view endMarker);

}  // namespace stegdrop
