#pragma once
// Carrier images for end-to-end tests: saved through the image module, and
// padded to an exact file size where a test needs one.

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "image/image.h"
#include "runtime/files.h"

namespace stegdrop::testing {

// An opaque image of random colours: it does not compress, so its file is
// large enough to pass the hide operation's file-size rule.
inline Image noiseImage(int width, int height, unsigned seed = 1) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    image.data.resize(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < image.data.size(); ++i)
        image.data[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(random());
    return image;
}

// An opaque image of one colour: a tiny file.
inline Image flatImage(int width, int height) {
    Image image = noiseImage(width, height);
    for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = (i % 4 == 3) ? 255 : 0x80;
    return image;
}

inline std::string savePng(Image image, const std::string& path) {
    save(image, path);
    return path;
}

// Grows a PNG file to exactly `size` bytes with an ancillary chunk of a
// private type before IEND; decoders skip it.
inline void padPngToSize(const std::string& path, std::size_t size) {
    std::string png = readFile(path);
    const std::size_t iend = png.size() - 12;
    if (png.compare(iend + 4, 4, "IEND") != 0 || size < png.size() + 12)
        throw std::runtime_error("cannot pad " + path + " to " + std::to_string(size));
    std::size_t length = size - png.size() - 12;
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((length >> shift) & 0xFF);
    chunk += "pdDg";
    chunk.append(length, 'x');
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(length + 4));
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((crc >> shift) & 0xFF);
    png.insert(iend, chunk);
    writeFile(path, png);
}

}  // namespace stegdrop::testing
