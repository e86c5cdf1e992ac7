// Draws the application icon and writes it as an .ico file with eight
// images, 16 to 256 pixels. As Windows expects, the 256-pixel image is a PNG
// and the smaller ones are 32-bit DIBs (colour rows bottom-up, then a 1-bit
// AND mask).
//
// The picture: a rounded tile with a dusk gradient, a pale sun and two hills,
// the kind of photo a file hides in, with a small key in the corner.
//
// Usage: stegdrop_make_icon OUTPUT.ico [PNG_FOLDER]
// With a folder, each size is also written there as SIZE.png, for the
// desktop's icon theme.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

struct Rgba {
    double r, g, b, a;
};

// Source-over compositing of `top` onto `base`.
Rgba over(Rgba base, Rgba top) {
    const double a = top.a + base.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](double t, double b) { return (t * top.a + b * base.a * (1 - top.a)) / a; };
    return {mix(top.r, base.r), mix(top.g, base.g), mix(top.b, base.b), a};
}

double roundedBoxDistance(double x, double y, double half, double radius) {
    const double qx = std::abs(x) - half + radius;
    const double qy = std::abs(y) - half + radius;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// The colour at (u, v) in the unit square, [0,1] both ways, v downwards.
Rgba shade(double u, double v) {
    Rgba pixel{0, 0, 0, 0};
    const double x = u - 0.5, y = v - 0.5;
    if (roundedBoxDistance(x, y, 0.47, 0.12) > 0) return pixel;
    // Sky: indigo at the top to warm orange at the horizon.
    const double t = std::clamp(v / 0.7, 0.0, 1.0);
    pixel = {0.16 + 0.80 * t, 0.18 + 0.42 * t, 0.45 - 0.15 * t, 1};
    if (std::hypot(u - 0.64, v - 0.40) < 0.14) pixel = over(pixel, {1.0, 0.93, 0.70, 1});
    const double farHill = 0.66 - 0.10 * std::sin(u * 3.4 + 0.3);
    if (v > farHill) pixel = over(pixel, {0.20, 0.42, 0.36, 1});
    const double nearHill = 0.80 - 0.12 * std::cos(u * 2.6 - 0.9);
    if (v > nearHill) pixel = over(pixel, {0.10, 0.26, 0.22, 1});
    // The key: a ring and a shaft with two teeth, lower left.
    const double ring = std::hypot(u - 0.24, v - 0.76);
    const bool key = (ring < 0.085 && ring > 0.040) || (u > 0.30 && u < 0.56 && std::abs(v - 0.76) < 0.022) ||
                     (u > 0.44 && u < 0.47 && v > 0.76 && v < 0.84) || (u > 0.51 && u < 0.54 && v > 0.76 && v < 0.82);
    if (key) pixel = over(pixel, {0.98, 0.82, 0.30, 1});
    return pixel;
}

// RGBA rows top to bottom, 4x4 supersampled.
std::vector<std::uint8_t> render(int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    constexpr int kSamples = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = shade((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            const double n = kSamples * kSamples;
            auto byte = [](double value) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
            };
            out[0] = a > 0 ? byte(r / a) : 0;
            out[1] = a > 0 ? byte(g / a) : 0;
            out[2] = a > 0 ? byte(b / a) : 0;
            out[3] = byte(a / n);
        }
    return pixels;
}

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
}

void pngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32BigEndian(out, static_cast<std::uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgba, int size) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(y) * size * 4;
        raw.insert(raw.end(), row, row + size * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    put32BigEndian(header, size);
    put32BigEndian(header, size);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    pngChunk(png, "IHDR", header);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> encodeDib(const std::vector<std::uint8_t>& rgba, int size) {
    std::vector<std::uint8_t> dib;
    put32(dib, 40);        // BITMAPINFOHEADER size
    put32(dib, size);      // width
    put32(dib, size * 2);  // height: colour and mask
    put16(dib, 1);         // planes
    put16(dib, 32);        // bits per pixel
    put32(dib, 0);         // BI_RGB
    const int maskStride = ((size + 31) / 32) * 4;
    put32(dib, size * size * 4 + maskStride * size);
    for (int i = 0; i < 4; ++i) put32(dib, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            dib.insert(dib.end(), {p[2], p[1], p[0], p[3]});  // BGRA
        }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            if (rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0) row[x / 8] |= 0x80 >> (x % 8);
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico [PNG_FOLDER]\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : kSizes) {
        const auto pixels = render(size);
        images.push_back(size >= 256 ? encodePng(pixels, size) : encodeDib(pixels, size));
        if (images.back().empty()) {
            std::fprintf(stderr, "cannot encode the %d-pixel image\n", size);
            return 1;
        }
        if (argc == 3) {
            const std::string path = std::string(argv[2]) + "/" + std::to_string(size) + ".png";
            const auto png = encodePng(pixels, size);
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            if (png.empty() || !file) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    // ICONDIR, then one 16-byte ICONDIRENTRY per image, then the images.
    std::vector<std::uint8_t> ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        ico.push_back(size >= 256 ? 0 : size);  // 0 means 256
        ico.push_back(size >= 256 ? 0 : size);
        ico.push_back(0);  // colour count
        ico.push_back(0);  // reserved
        put16(ico, 1);     // planes
        put16(ico, 32);    // bits per pixel
        put32(ico, static_cast<std::uint32_t>(images[i].size()));
        put32(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) ico.insert(ico.end(), image.begin(), image.end());

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
