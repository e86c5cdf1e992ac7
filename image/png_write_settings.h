#pragma once
// The encoder settings save uses, and a save that takes others, so the
// benchmark can compare them on the same pixels.

#include "image/image.h"
#include "image/parallel_deflate.h"

namespace stegdrop {

struct PngWriteSettings {
    int level = 6;     // zlib level, 0 to 9
    int strategy = 1;  // zlib strategy: 0 default, 1 filtered, 2 Huffman only, 3 RLE
    // Level 6's search limits but lazy matching only below 8 bytes (zlib's
    // max_lazy, 16 at level 6): measured on the corpus, about a tenth less
    // time on photographs, and no larger than libpng's files; none: the
    // level's own limits.
    std::optional<DeflateTuning> tuning = DeflateTuning{8, 8, 128, 128};
    // Each part of a block starts with a trial of this many bytes that
    // chooses between the search and Huffman codes alone (0: the search
    // everywhere); see Deflater in parallel_deflate.cpp.
    std::size_t trialBytes = 16 * 1024;
    std::size_t partBytes = 256 * 1024;
    bool adaptiveFilters = true;  // all five filters per row for 8-bit images;
                                  // palette and low-depth images always use none
    unsigned threads = 0;         // most threads filtering and deflating, 0 for all the
                                  // process may run on; the bytes written are the same
};

// What save uses; chosen by measurement (bench/image).
PngWriteSettings defaultWriteSettings();

// save with explicit encoder settings.
void saveWith(const Image& image, const PngWriteSettings& settings, const RowProgress& progress = {});

}  // namespace stegdrop
