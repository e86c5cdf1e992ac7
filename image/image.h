#pragma once
// The image record: a PNG file's path and its pixels as 8-bit RGBA.

#include <cstdint>
#include <string>
#include <vector>

namespace stegdrop {

struct Image {
    std::string filePath;       // where it was loaded from or will be saved to
    std::int32_t width = 0;     // pixels per row
    std::int32_t height = 0;    // rows
    std::int32_t channels = 0;  // bytes per pixel in data; load sets 4
    std::int32_t format = 0;    // unused, stays 0
    // R, G, B, A per pixel, rows top to bottom, no padding:
    // width * height * 4 bytes. Pixel (x, y) starts at (y * width + x) * 4.
    std::vector<std::uint8_t> data;
};

// Reads a PNG file of any colour type and bit depth into 8-bit RGBA.
// Throws when the file cannot be opened or is not a valid PNG image.
Image load(const std::string& path);

// Writes the image to image.filePath as a PNG file. Throws IOError
// "Failed to save Image: " + filePath on any failure; an existing file at
// that path is replaced only once the new one is complete.
void save(const Image& image);

// Sets image.filePath to path, then saves.
void save(Image& image, const std::string& path);

}  // namespace stegdrop
