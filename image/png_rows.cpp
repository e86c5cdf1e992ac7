#include "image/png_rows.h"

#include <algorithm>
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

// The Paeth predictor: of the left (a), upper (b) and upper-left (c)
// bytes, the one nearest a + b - c, in that order on a tie.
// Worked in 16-bit numbers (the distances fit), which the compiler packs
// twice as many to a vector register as ints.
inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const auto up = std::int16_t(b - c), left = std::int16_t(a - c);
    const auto both = std::int16_t(up + left);
    const auto pa = std::int16_t(up < 0 ? -up : up), pb = std::int16_t(left < 0 ? -left : left),
               pc = std::int16_t(both < 0 ? -both : both);
    const std::uint8_t upper = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : upper;
}

// The minimum-sum measure, as libpng's: a filtered byte counts as its
// distance from zero taken as a signed byte, s or 256 - s; unfiltered bytes
// too. The row's lowest sum tends to deflate best.
inline unsigned magnitude(std::uint8_t v) {
    const int s = std::int8_t(v);
    return unsigned(s < 0 ? -s : s);
}

// Writes out[i] = cur[i] - predict(i) for i in [from, n) and adds the
// magnitudes to `sum`, in stretches that the compiler vectorises; stops
// early once the sum passes `limit`, as that filter has lost.
template <class Predict>
std::uint64_t filterFrom(std::size_t from, std::size_t n, const std::uint8_t* cur, std::uint8_t* out, std::uint64_t sum,
                         std::uint64_t limit, Predict predict) {
    for (std::size_t i = from; i < n && sum <= limit;) {
        const std::size_t end = std::min(n, i + 1024);
        std::uint32_t stretch = 0;
        for (; i < end; ++i) {
            const std::uint8_t v = std::uint8_t(cur[i] - predict(i));
            out[i] = v;
            stretch += magnitude(v);
        }
        sum += stretch;
    }
    return sum;
}

// Filter `type` (1 to 4) of row `cur` over row `prev` (all zero for the
// first row) into `out`; returns its sum, or, once that passes `limit`, some
// sum above it with `out` unfinished. The first pixel has no left neighbour.
std::uint64_t filterRow(int type, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                        std::uint8_t* out, std::uint64_t limit) {
    const std::size_t head = std::min(bpp, n);
    switch (type) {
    case 1: {
        std::uint64_t sum = filterFrom(0, head, cur, out, 0, limit, [](std::size_t) { return 0; });
        return filterFrom(head, n, cur, out, sum, limit, [&](std::size_t i) { return cur[i - bpp]; });
    }
    case 2:
        return filterFrom(0, n, cur, out, 0, limit, [&](std::size_t i) { return prev[i]; });
    case 3: {
        std::uint64_t sum = filterFrom(0, head, cur, out, 0, limit, [&](std::size_t i) { return prev[i] >> 1; });
        return filterFrom(head, n, cur, out, sum, limit,
                          [&](std::size_t i) { return (unsigned(cur[i - bpp]) + prev[i]) >> 1; });
    }
    default: {
        std::uint64_t sum = filterFrom(0, head, cur, out, 0, limit, [&](std::size_t i) { return prev[i]; });
        return filterFrom(head, n, cur, out, sum, limit,
                          [&](std::size_t i) { return paeth(cur[i - bpp], prev[i], prev[i - bpp]); });
    }
    }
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

    // Previous and current packed rows, then one candidate per filter type
    // (type 0's is the current row itself).
    std::vector<std::uint8_t> scratch(n * 6, 0);
    std::uint8_t* prev = scratch.data();
    std::uint8_t* cur = prev + n;
    std::uint8_t* candidate[5];
    for (int t = 1; t < 5; ++t) candidate[t] = cur + n * std::size_t(t);
    if (first > 0) packRow(source, first - 1, prev);

    std::size_t at = out.size();
    out.resize(at + std::size_t(count) * (n + 1));
    for (std::uint32_t y = first; y < first + count; ++y) {
        packRow(source, y, cur);
        std::uint8_t* row = out.data() + at;
        int best = 0;
        if (adaptive) {
            // Each filter in turn, as libpng tries them: the lowest sum wins,
            // the lower type on a tie.
            candidate[0] = cur;
            std::uint64_t bestSum = 0;
            for (std::size_t i = 0; i < n; ++i) bestSum += magnitude(cur[i]);
            for (int t = 1; t < 5; ++t) {
                const std::uint64_t sum = filterRow(t, cur, prev, n, bpp, candidate[t], bestSum);
                if (sum < bestSum) {
                    best = t;
                    bestSum = sum;
                }
            }
        }
        row[0] = std::uint8_t(best);
        std::memcpy(row + 1, best == 0 ? cur : candidate[best], n);
        at += n + 1;
        std::swap(prev, cur);
    }
}

}  // namespace stegdrop::png
