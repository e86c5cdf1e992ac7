#pragma once
// The colour statistics of an RGBA buffer and the PNG layout they call for:
// the smallest colour type and bit depth that hold every pixel exactly.

#include <array>
#include <cstdint>
#include <vector>

namespace stegdrop::png {

// An RGBA pixel as one number, bytes in memory order.
std::uint32_t packColour(const std::uint8_t* rgba);

// Up to 257 distinct colours with their order of first appearance: enough
// to tell "fits a palette" from "does not".
class ColourTable {
public:
    static constexpr int kCapacity = 257;
    ColourTable();
    int find(std::uint32_t colour) const;  // index, or -1
    int add(std::uint32_t colour);         // index of a colour not yet in the table
    int size() const { return int(mColours.size()); }
    const std::vector<std::uint32_t>& colours() const { return mColours; }

private:
    static constexpr int kSlots = 1024;
    std::array<std::uint32_t, kSlots> mKeys{};
    std::array<std::int16_t, kSlots> mIndices{};
    std::vector<std::uint32_t> mColours;
};

struct Layout {
    int colourType = 6;                  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;                    // 1, 2, 4 or 8
    ColourTable palette;                 // palette images: the entries, in order
    bool hasKey = false;                 // grey or RGB image with one fully transparent colour
    std::array<std::uint16_t, 3> key{};  // at bitDepth; grey in [0]
};

// Reads the pixels once, in raster order, and stops as soon as nothing more
// can change the outcome (coloured, alpha channel and more than 256 colours).
Layout chooseLayout(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

}  // namespace stegdrop::png
