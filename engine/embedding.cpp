#include "engine/embedding.h"

#include <cstdint>

#include "runtime/errors.h"

namespace stegdrop {
namespace {

void embedByte(std::uint8_t* pixel, std::uint8_t byte) {
    for (int k = 0; k < 4; ++k)
        pixel[k] = static_cast<std::uint8_t>((pixel[k] & 0xFC) | ((byte >> (2 * k)) & 3));
}

}  // namespace

void embedPayload(Image& image, std::string_view payload) {
    std::size_t pixels = image.data.size() / 4;
    std::size_t needed = pixelsNeeded(payload.size());
    if (pixels < needed)
        throw IndexError("payload of " + std::to_string(payload.size()) + " bytes needs " +
                         std::to_string(needed) + " pixels; the image has " +
                         std::to_string(pixels));
    std::uint8_t* pixel = image.data.data();
    for (char byte : payload) {
        embedByte(pixel, static_cast<std::uint8_t>(byte));
        pixel += 4;
    }
    embedByte(pixel, 0);
}

std::string extractPayload(const Image& image, std::string_view endMarker) {
    std::size_t pixels = image.data.size() / 4;
    std::string stream(pixels, '\0');
    const std::uint8_t* in = image.data.data();
    auto* out = reinterpret_cast<std::uint8_t*>(stream.data());
    // Written so the compiler can vectorise it: four independent masks a pixel.
    for (std::size_t i = 0; i < pixels; ++i, in += 4) {
        out[i] = static_cast<std::uint8_t>((in[0] & 3) | ((in[1] & 3) << 2) |
                                           ((in[2] & 3) << 4) | ((in[3] & 3) << 6));
    }

    std::size_t end = stream.find(endMarker);
    if (end == std::string::npos || end == 0) return {};
    stream.resize(end);
    stream.shrink_to_fit();
    return stream;
}

}  // namespace stegdrop
