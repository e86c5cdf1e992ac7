#include "engine/embedding.h"

#include <algorithm>
#include <cstdint>

#include "runtime/errors.h"

namespace stegdrop {
namespace {

void embedByte(std::uint8_t* pixel, std::uint8_t byte) {
    for (int k = 0; k < 4; ++k) pixel[k] = static_cast<std::uint8_t>((pixel[k] & 0xFC) | ((byte >> (2 * k)) & 3));
}

}  // namespace

void embedPayload(Image& image, std::string_view payload) {
    std::size_t pixels = image.data.size() / 4;
    std::size_t needed = pixelsNeeded(payload.size());
    if (pixels < needed)
        throw IndexError("payload of " + std::to_string(payload.size()) + " bytes needs " + std::to_string(needed) +
                         " pixels; the image has " + std::to_string(pixels));
    std::uint8_t* pixel = image.data.data();
    for (char byte : payload) {
        embedByte(pixel, static_cast<std::uint8_t>(byte));
        pixel += 4;
    }
    embedByte(pixel, 0);
}

namespace {

// One byte from each of `pixels` pixels; written so the compiler can
// vectorise it: four independent masks a pixel.
void extractBytes(const std::uint8_t* in, std::size_t pixels, std::uint8_t* out) {
    for (std::size_t i = 0; i < pixels; ++i, in += 4)
        out[i] = static_cast<std::uint8_t>((in[0] & 3) | ((in[1] & 3) << 2) | ((in[2] & 3) << 4) | ((in[3] & 3) << 6));
}

}  // namespace

std::string extractPayload(const Image& image, std::string_view endMarker) {
    // First find the marker keeping nothing, then read only the bytes before
    // it: an image without a payload costs no copy of its stream.
    const std::size_t pixels = image.data.size() / 4;
    PayloadReader finder(endMarker, false);
    constexpr std::size_t kStep = 64 * 1024;
    for (std::size_t at = 0; at < pixels && !finder.markerFound(); at += kStep)
        finder.addPixels(image.data.data() + at * 4, std::min(kStep, pixels - at));
    if (!finder.holdsPayload()) return {};
    std::string stream(finder.markerAt(), '\0');
    extractBytes(image.data.data(), stream.size(), reinterpret_cast<std::uint8_t*>(stream.data()));
    return stream;
}

PayloadReader::PayloadReader(std::string_view endMarker, bool keepBytes)
    : mMarker(endMarker), mKeepBytes(keepBytes), mFound(endMarker.empty()) {}

void PayloadReader::addPixels(const std::uint8_t* rgba, std::size_t pixels) {
    if (mFound) {
        mConsumed += pixels;
        return;
    }
    const std::size_t base = mConsumed - mBytes.size();  // stream index of mBytes[0]
    const std::size_t old = mBytes.size();
    mBytes.resize(old + pixels);
    extractBytes(rgba, pixels, reinterpret_cast<std::uint8_t*>(mBytes.data()) + old);
    mConsumed += pixels;

    // A marker may straddle the bytes read before and those just added.
    const std::size_t overlap = mMarker.size() - 1;
    const std::size_t from = old > overlap ? old - overlap : 0;
    const std::size_t at = mBytes.find(mMarker, from);
    if (at != std::string::npos) {
        mFound = true;
        mMarkerAt = base + at;
        if (mKeepBytes)
            mBytes.resize(at);
        else
            mBytes.clear();
    } else if (!mKeepBytes && mBytes.size() > overlap) {
        mBytes.erase(0, mBytes.size() - overlap);
    }
}

std::string PayloadReader::takePayload() {
    if (!mKeepBytes || !holdsPayload()) return {};
    mBytes.shrink_to_fit();
    return std::move(mBytes);
}

}  // namespace stegdrop
