#include "image/png_rows.h"

#include <cstdlib>
#include <cstring>

namespace stegdrop::png {
namespace {

// Packs samples of `bits` bits, most significant first.
inline void packSample(std::uint8_t* row, std::uint32_t i, int bits, unsigned value) {
    std::uint32_t bit = i * bits;
    row[bit >> 3] |= std::uint8_t(value << (8 - bits - (bit & 7)));
}

// Row y in the file's layout, written to `out` (packedRowBytes long).
void packRow(const RowSource& source, std::uint32_t y, std::uint8_t* out) {
    const Layout& layout = *source.layout;
    const std::uint8_t* p = source.pixels + std::size_t(y) * source.width * 4;
    const std::uint32_t w = source.width;
    switch (layout.colourType) {
    case 6:
        std::memcpy(out, p, std::size_t(w) * 4);
        break;
    case 2:
        for (std::uint32_t x = 0; x < w; ++x, p += 4, out += 3) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
        break;
    case 4:
        for (std::uint32_t x = 0; x < w; ++x, p += 4, out += 2) {
            out[0] = p[0];
            out[1] = p[3];
        }
        break;
    case 0:
        if (layout.bitDepth == 8) {
            for (std::uint32_t x = 0; x < w; ++x, p += 4) out[x] = p[0];
        } else {
            unsigned scale = 255 / ((1u << layout.bitDepth) - 1);
            std::memset(out, 0, (std::size_t(w) * layout.bitDepth + 7) / 8);
            for (std::uint32_t x = 0; x < w; ++x, p += 4) packSample(out, x, layout.bitDepth, p[0] / scale);
        }
        break;
    default: {  // 3, palette
        if (layout.bitDepth < 8) std::memset(out, 0, (std::size_t(w) * layout.bitDepth + 7) / 8);
        std::uint32_t previous = 0;
        int index = -1;
        for (std::uint32_t x = 0; x < w; ++x, p += 4) {
            std::uint32_t colour = packColour(p);
            if (index < 0 || colour != previous) {
                previous = colour;
                index = layout.palette.find(colour);
            }
            if (layout.bitDepth == 8)
                out[x] = std::uint8_t(index);
            else
                packSample(out, x, layout.bitDepth, unsigned(index));
        }
        break;
    }
    }
}

// Bytes between a sample and the same sample of the pixel to its left.
std::size_t filterDistance(const Layout& layout) {
    if (layout.bitDepth < 8) return 1;
    switch (layout.colourType) {
    case 6:
        return 4;
    case 2:
        return 3;
    case 4:
        return 2;
    default:
        return 1;
    }
}

inline std::uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Filter `type` of row `cur` over row `prev` (all zero for the first row).
void applyFilter(int type, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                 std::uint8_t* out) {
    switch (type) {
    case 0:
        std::memcpy(out, cur, n);
        break;
    case 1:
        for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = cur[i];
        for (std::size_t i = bpp; i < n; ++i) out[i] = std::uint8_t(cur[i] - cur[i - bpp]);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
        break;
    case 3:
        for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i) out[i] = std::uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
        break;
    default:
        for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            out[i] = std::uint8_t(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
        break;
    }
}

// The minimum-sum score, as libpng measures it: each filtered byte counts
// as its distance from zero taken as a signed byte, s or 256 - s, the
// unfiltered bytes too. The lowest sum tends to deflate best.
std::uint64_t score(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

}  // namespace

std::size_t packedRowBytes(const RowSource& source) {
    const Layout& layout = *source.layout;
    const int samples = layout.colourType == 6 ? 4 : layout.colourType == 2 ? 3 : layout.colourType == 4 ? 2 : 1;
    return (std::size_t(source.width) * samples * layout.bitDepth + 7) / 8;
}

void appendFilteredRows(const RowSource& source, std::uint32_t first, std::uint32_t count,
                        std::vector<std::uint8_t>& out) {
    const Layout& layout = *source.layout;
    const std::size_t n = packedRowBytes(source);
    const std::size_t bpp = filterDistance(layout);
    const bool adaptive = source.adaptiveFilters && layout.colourType != 3 && layout.bitDepth == 8;

    // Previous and current packed rows, then one candidate per filter type.
    std::vector<std::uint8_t> scratch(n * 7, 0);
    std::uint8_t* prev = scratch.data();
    std::uint8_t* cur = prev + n;
    std::uint8_t* candidate[5];
    for (int t = 0; t < 5; ++t) candidate[t] = cur + n * std::size_t(1 + t);
    if (first > 0) packRow(source, first - 1, prev);

    std::size_t at = out.size();
    out.resize(at + std::size_t(count) * (n + 1));
    for (std::uint32_t y = first; y < first + count; ++y) {
        packRow(source, y, cur);
        std::uint8_t* row = out.data() + at;
        if (!adaptive) {
            row[0] = 0;
            std::memcpy(row + 1, cur, n);
        } else {
            int best = 0;
            std::uint64_t bestScore = 0;
            for (int t = 0; t < 5; ++t) {
                applyFilter(t, cur, prev, n, bpp, candidate[t]);
                std::uint64_t s = score(candidate[t], n);
                if (t == 0 || s < bestScore) {
                    best = t;
                    bestScore = s;
                }
            }
            row[0] = std::uint8_t(best);
            std::memcpy(row + 1, candidate[best], n);
        }
        at += n + 1;
        std::swap(prev, cur);
    }
}

}  // namespace stegdrop::png
