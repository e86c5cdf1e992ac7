#pragma once
// The image record: a PNG file's path and its pixels as 8-bit RGBA.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/file_stamp.h"

namespace stegdrop {

// A file that opened but could not be decoded as a PNG image. The message is
// the decoder's own text, e.g. "tIME: CRC mismatch".
class PNGError : public Error {
public:
    explicit PNGError(const std::string& message) : Error("PNGError", message) {}
};

// The largest RGBA buffer load will allocate (1 GiB, 268435456 pixels).
// Bigger images are refused from their header, before any allocation.
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 30;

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

// Told how far decoding or encoding has come: `done` of `total` rows, after
// each row decoded or each block of rows encoded. It may throw to stop the
// work there (Cancelled, runtime/errors.h): the exception leaves load or save
// unchanged, and save leaves no file behind. Empty: nobody listens.
using RowProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Reads a PNG file of any colour type and bit depth into 8-bit RGBA.
// Throws IOError "cannot open: " + path when the file cannot be opened, and
// PNGError when it is not a valid PNG image; in that case the decoder's
// message is also printed as one line on standard output.
Image load(const std::string& path);

// load, also giving the stamp of the file as it was opened, so a caller that
// keeps the image can tell later whether the file still holds it, and
// telling `progress` of every row decoded.
Image load(const std::string& path, FileStamp& stamp, const RowProgress& progress = {});

// Receives the rows of an image from the top: `width` RGBA pixels each.
using RowSink = std::function<void(const std::uint8_t* rgba, std::uint32_t width)>;

// Decodes like load, with the same checks and errors, but hands the rows to
// `sink` one at a time instead of keeping them, for callers that read the
// pixels once in order. A failure may come after some rows were handed on.
void loadRows(const std::string& path, const RowSink& sink, const RowProgress& progress = {});

// Writes the image to image.filePath as a PNG file whose colour type and bit
// depth are the smallest that hold data without loss. data is read as
// width * height * 4 bytes of RGBA whatever channels says. Throws IOError
// "Failed to save Image: " + filePath on any failure, after printing the
// reason as one line on standard output; an existing file at that path is
// replaced only once the new one is complete.
void save(const Image& image);

// Sets image.filePath to path, then saves, telling `progress` of every
// block of rows encoded.
void save(Image& image, const std::string& path, const RowProgress& progress = {});

}  // namespace stegdrop
