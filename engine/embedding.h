#pragma once
// One payload byte per pixel, two bits in each of the R, G, B and A bytes:
// bits 1-0 of the byte go to R, 3-2 to G, 5-4 to B, 7-6 to A. The six upper
// bits of every channel keep the image's own values.

#include <cstddef>
#include <cstdint>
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

// extractPayload over pixels handed over in order, a row at a time, so the
// whole image need not be held. With keepBytes false only the place of the
// end marker is sought and no more than the marker's length is kept.
class PayloadReader {
public:
    PayloadReader(std::string_view endMarker, bool keepBytes);

    void addPixels(const std::uint8_t* rgba, std::size_t pixels);

    // Whether the end marker was found, and where in the stream it begins.
    bool markerFound() const { return mFound; }
    std::size_t markerAt() const { return mMarkerAt; }

    // Whether the end marker was found after at least one byte: exactly when
    // extractPayload would give a non-empty result.
    bool holdsPayload() const { return mFound && mMarkerAt > 0; }

    // What extractPayload gives for the pixels added (keepBytes true only).
    std::string takePayload();

private:
    std::string mMarker;
    bool mKeepBytes;
    bool mFound = false;
    std::size_t mMarkerAt = 0;  // index of the marker in the whole stream, once found
    std::size_t mConsumed = 0;  // stream bytes read so far
    std::string mBytes;         // the stream so far, or with keepBytes false its tail
};

}  // namespace stegdrop
