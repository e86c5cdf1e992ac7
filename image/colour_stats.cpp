/*
 * Chooses the smallest PNG colour type and bit depth for an RGBA buffer in one raster pass.
 * chooseLayout tracks whether any pixel is coloured, whether partial or clashing transparency
 * needs an alpha channel or one transparent RGB can serve as a colour key, and the grey depth
 * needed. Distinct colours go into a ColourTable, an open-addressed hash of 1024 slots whose
 * first-seen order becomes the palette. Once the table fills while a key is still possible, RgbSet
 * takes over remembering opaque RGBs, so a later transparent pixel can still be checked against
 * them.
 */
#include "image/colour_stats.h"

#include <algorithm>
#include <cstring>

namespace stegdrop::png {

std::uint32_t packColour(const std::uint8_t* rgba) {
    std::uint32_t colour;
    std::memcpy(&colour, rgba, 4);
    return colour;
}

ColourTable::ColourTable() {
    // A negative index marks an empty slot; find stops at the first one.
    mIndices.fill(-1);
    mColours.reserve(kCapacity);
}

// Multiplies modulo 2^32 and keeps the top 10 bits of the product, giving a slot in 0..1023.
static unsigned slotOf(std::uint32_t colour) { return (colour * 2654435761u) >> 22; }  // 10 bits

int ColourTable::find(std::uint32_t colour) const {
    // Linear probing; at most 257 of 1024 slots are filled, so an empty slot always ends the loop.
    for (unsigned slot = slotOf(colour);; slot = (slot + 1) % kSlots) {
        if (mIndices[slot] < 0) return -1;
        if (mKeys[slot] == colour) return mIndices[slot];
    }
}

int ColourTable::add(std::uint32_t colour) {
    unsigned slot = slotOf(colour);
    while (mIndices[slot] >= 0) slot = (slot + 1) % kSlots;
    int index = size();
    mKeys[slot] = colour;
    mIndices[slot] = std::int16_t(index);
    mColours.push_back(colour);
    return index;
}

namespace {

// Bits a grey level needs: 0 and 255 fit 1 bit, multiples of 85 fit 2, of 17 fit 4.
int greyBitsFor(unsigned level) {
    // For example 170 (2 × 85) needs 2 bits, 34 (2 × 17) needs 4, and 100 needs 8.
    if (level == 0 || level == 255) return 1;
    if (level % 85 == 0) return 2;
    if (level % 17 == 0) return 4;
    return 8;
}

// Every opaque RGB seen, once there are too many colours for the table to
// answer "has an opaque pixel had this colour?". 2^24 bits.
class RgbSet {
public:
    bool empty() const { return mBits.empty(); }
    void start(const std::vector<std::uint32_t>& opaqueSoFar) {
        // 2^18 words of 64 bits: one bit for each of the 2^24 RGB values.
        mBits.assign(std::size_t(1) << 18, 0);
        for (std::uint32_t colour : opaqueSoFar) {
            std::uint8_t rgba[4];
            std::memcpy(rgba, &colour, 4);
            if (rgba[3] == 255) add(rgba);
        }
    }
    void add(const std::uint8_t* p) {
        std::uint32_t i = rgbIndex(p);
        // RGB (1, 2, 3) has index 66051: word 1032, bit 3.
        mBits[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
    bool has(const std::uint8_t* p) const {
        std::uint32_t i = rgbIndex(p);
        return (mBits[i >> 6] >> (i & 63)) & 1;
    }

private:
    static std::uint32_t rgbIndex(const std::uint8_t* p) { return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]; }
    std::vector<std::uint64_t> mBits;
};

}  // namespace

Layout chooseLayout(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixelCount = std::uint64_t(width) * height;
    Layout layout;
    ColourTable& colours = layout.palette;
    bool coloured = false;
    bool alpha = false;  // an alpha channel is needed
    bool keyed = false;  // fully transparent pixels seen, all of keyRgb
    std::uint8_t keyRgb[3] = {};
    int greyBits = 1;
    RgbSet opaqueSeen;
    std::uint32_t previous = 0;
    bool havePrevious = false;

    for (std::uint64_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* p = rgba + i * 4;
        if (!coloured && (p[0] != p[1] || p[0] != p[2])) coloured = true;
        // Grey depth is judged by red alone; it counts only when no pixel is coloured.
        if (greyBits < 8) greyBits = std::max(greyBits, greyBitsFor(p[0]));

        // A colour key works only while every transparent pixel has one RGB
        // that no opaque pixel anywhere shares.
        if (!alpha) {
            bool sameAsKey = keyed && p[0] == keyRgb[0] && p[1] == keyRgb[1] && p[2] == keyRgb[2];
            if (p[3] != 0 && p[3] != 255) {
                alpha = true;
            } else if (p[3] == 0) {
                if (!keyed) {
                    keyed = true;
                    std::memcpy(keyRgb, p, 3);
                    std::uint8_t opaque[4] = {p[0], p[1], p[2], 255};
                    // The key would hide an earlier opaque pixel of the same RGB. Until the table
                    // fills it holds every colour seen; after that the set holds the opaque ones.
                    alpha = opaqueSeen.empty() ? colours.find(packColour(opaque)) >= 0 : opaqueSeen.has(p);
                } else if (!sameAsKey) {
                    alpha = true;
                }
            } else if (sameAsKey) {
                // An opaque pixel with the key's RGB would turn transparent under the key.
                alpha = true;
            } else if (!keyed && !opaqueSeen.empty()) {
                // Once a key exists, sameAsKey checks later opaque pixels, so the set is needed
                // only before one.
                opaqueSeen.add(p);
            }
        }

        if (colours.size() < ColourTable::kCapacity) {
            std::uint32_t colour = packColour(p);
            // Skipping a repeat of the previous pixel saves lookups along runs of one colour.
            if (!havePrevious || colour != previous) {
                previous = colour;
                havePrevious = true;
                if (colours.find(colour) < 0) {
                    colours.add(colour);
                    // 257 colours rule out a palette; the set starts only while a key is still
                    // possible.
                    if (colours.size() == ColourTable::kCapacity && !keyed && !alpha)
                        opaqueSeen.start(colours.colours());
                }
            }
        } else if (coloured && alpha) {
            break;  // RGBA at 8 bits whatever the rest holds
        }
    }

    if (keyed && pixelCount <= 16) alpha = true;  // a tRNS chunk costs more than it saves
    if (coloured || alpha) greyBits = 8;
    const bool grey = !coloured && !alpha;

    const int n = colours.size();
    const int paletteBits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    // A palette needs at most 256 entries and more than twice as many pixels as colours: 10
    // colours over 20 pixels get none.
    bool usePalette = n <= 256 && 2 * std::uint64_t(n) < pixelCount;
    // Grey at a depth no larger than the palette's is as small without a palette.
    if (usePalette && grey && greyBits <= paletteBits) usePalette = false;
    if (usePalette) {
        layout.colourType = 3;
        layout.bitDepth = paletteBits;
        return layout;
    }

    layout.bitDepth = grey ? greyBits : 8;
    layout.colourType = coloured ? (alpha ? 6 : 2) : (alpha ? 4 : 0);
    if (keyed && !alpha) {
        layout.hasKey = true;
        if (coloured) {
            layout.key = {keyRgb[0], keyRgb[1], keyRgb[2]};
        } else {
            // Scales the key level to the bit depth: at 2 bits, 170 / (255 / 3) = 2.
            layout.key[0] = std::uint16_t(keyRgb[0] / (255 / ((1u << layout.bitDepth) - 1)));
        }
    }
    return layout;
}

}  // namespace stegdrop::png
