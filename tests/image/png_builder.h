#pragma once
// Writes PNG files byte by byte for the tests, so every odd case (16-bit,
// interlaced, bad CRC, missing IEND, APNG frames...) is made on the spot.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace stegdrop::testing {

inline const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

inline std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
inline std::string be16(std::uint16_t v) { return {char(v >> 8), char(v)}; }

// A whole chunk: length, type, data, CRC.
inline std::string chunk(std::string_view type, std::string_view data) {
    std::string body = std::string(type) + std::string(data);
    auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return be32(std::uint32_t(data.size())) + body + be32(crc);
}

// The same chunk with its CRC off by one.
inline std::string chunkWithBadCrc(std::string_view type, std::string_view data) {
    std::string c = chunk(type, data);
    c.back() = char(c.back() ^ 1);
    return c;
}

inline std::string zlibCompress(std::string_view raw, int level = 6) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), level);
    out.resize(size);
    return out;
}

inline std::string ihdrData(std::uint32_t width, std::uint32_t height, int depth, int colourType, int interlace = 0) {
    return be32(width) + be32(height) + char(depth) + char(colourType) + '\0' + '\0' + char(interlace);
}

// An image as stored samples, before packing: `samples` per pixel, row-major.
struct SampleImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0;
    int depth = 8;
    std::vector<std::uint16_t> samples;

    int channels() const {
        switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }
    std::uint16_t at(std::uint32_t x, std::uint32_t y, int c) const {
        return samples[(std::size_t(y) * width + x) * channels() + c];
    }
};

// The unfiltered scanlines (filter byte 0) of one row of pixels at the
// given columns.
inline std::string packRow(const SampleImage& image, std::uint32_t y, std::uint32_t x0, std::uint32_t dx) {
    std::string row(1, '\0');
    std::uint32_t bits = 0;
    std::uint8_t acc = 0;
    for (std::uint32_t x = x0; x < image.width; x += dx) {
        for (int c = 0; c < image.channels(); ++c) {
            std::uint16_t v = image.at(x, y, c);
            if (image.depth == 16) {
                row += be16(v);
            } else if (image.depth == 8) {
                row += char(v);
            } else {
                acc |= std::uint8_t(v << (8 - image.depth - bits));
                bits += image.depth;
                if (bits == 8) {
                    row += char(acc);
                    acc = 0;
                    bits = 0;
                }
            }
        }
    }
    if (bits > 0) row += char(acc);
    return row;
}

// All scanlines of the image, Adam7 passes one after another when interlaced.
inline std::string scanlines(const SampleImage& image, bool interlaced) {
    std::string raw;
    if (!interlaced) {
        for (std::uint32_t y = 0; y < image.height; ++y) raw += packRow(image, y, 0, 1);
        return raw;
    }
    const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
        if (image.width <= std::uint32_t(x0[pass])) continue;
        for (std::uint32_t y = y0[pass]; y < image.height; y += dy[pass]) raw += packRow(image, y, x0[pass], dx[pass]);
    }
    return raw;
}

// A complete file: signature, IHDR, the extra chunks given (PLTE, tRNS...),
// one IDAT with the image's scanlines, IEND.
inline std::string pngFile(const SampleImage& image, bool interlaced = false, const std::string& extra = "") {
    return kPngSignature +
           chunk("IHDR", ihdrData(image.width, image.height, image.depth, image.colourType, interlaced)) + extra +
           chunk("IDAT", zlibCompress(scanlines(image, interlaced))) + chunk("IEND", "");
}

// The types of the chunks in a file, in order, and the IHDR fields.
struct FileLayout {
    std::vector<std::string> chunks;
    int depth = 0;
    int colourType = 0;
    std::string plte;
    std::string trns;
};

inline FileLayout readLayout(const std::string& file) {
    FileLayout layout;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        auto u8 = [&](std::size_t i) { return std::uint32_t(std::uint8_t(file[i])); };
        std::uint32_t length = u8(at) << 24 | u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3);
        std::string type = file.substr(at + 4, 4);
        std::string data = file.substr(at + 8, length);
        layout.chunks.push_back(type);
        if (type == "IHDR") {
            layout.depth = std::uint8_t(data[8]);
            layout.colourType = std::uint8_t(data[9]);
        }
        if (type == "PLTE") layout.plte = data;
        if (type == "tRNS") layout.trns = data;
        at += 12 + length;
    }
    return layout;
}

}  // namespace stegdrop::testing
