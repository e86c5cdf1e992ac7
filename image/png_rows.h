#pragma once
// The rows of a PNG image as the file stores them: RGBA pixels packed to the
// file's layout, then each row filtered and prefixed by its filter type.
// Every row depends only on itself and the row above it, so any band of
// rows can be produced on its own, on any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/colour_stats.h"

namespace stegdrop::png {

struct RowSource {
    const std::uint8_t* pixels;  // width * height * 4 bytes of RGBA
    std::uint32_t width;
    std::uint32_t height;
    const Layout* layout;
    bool adaptiveFilters;  // try all five filters on 8-bit rows; else type 0 everywhere
};

// Bytes of one packed row, without the filter byte.
std::size_t packedRowBytes(const RowSource& source);

// Bytes of one filtered row: the filter byte and the packed row.
inline std::size_t filteredRowBytes(const RowSource& source) { return packedRowBytes(source) + 1; }

// Appends the filtered rows first .. first + count - 1 to `out`.
void appendFilteredRows(const RowSource& source, std::uint32_t first, std::uint32_t count,
                        std::vector<std::uint8_t>& out);

}  // namespace stegdrop::png
