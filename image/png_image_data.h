#pragma once
// The image data of a PNG file written by save: the filtered rows as one zlib
// stream in one IDAT chunk, filtered and deflated on several threads, then
// IEND. The bytes do not depend on the number of threads.

#include <cstdio>

#include "image/image.h"
#include "image/parallel_deflate.h"
#include "image/png_rows.h"

namespace stegdrop::png {

// Filtered bytes per block: big enough that the flush and the new Huffman
// codes between blocks cost almost nothing in size (1 MiB made flat
// pictures up to 0.6% larger than 2 MiB), small enough that every core gets
// work and only a few blocks are held at once.
inline constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

// Writes IDAT and IEND to `file` at its current position. `threads` is the
// most threads used, 0 for all the process may run on. Throws on any failure
// (PNGError, IOError, or an error of a worker thread). `progress`, when set,
// hears of the rows encoded after each block, and may stop the work by
// throwing.
void writeImageData(std::FILE* file, const RowSource& source, const DeflateSettings& settings, unsigned threads,
                    const RowProgress& progress = {});

}  // namespace stegdrop::png
