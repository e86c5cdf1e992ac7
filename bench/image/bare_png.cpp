// Bare libpng (its simplified API, default settings) as whole commands, the
// yardstick for timing stegdrop's commands as whole processes beside it:
//
//   bare_png photo OUT.png [W H]    writes the 24-megapixel photo-like carrier,
//                                   or one of W x H pixels
//   bare_png decode IN.png          decodes to 8-bit RGBA
//   bare_png transcode IN.png OUT.png   decodes to RGBA and encodes again
//
// Exit status 0 on success, 1 when libpng fails (its message on stderr).

#include <png.h>

#include "bench/support/photo_like.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool fail(const png_image& image) {
    std::fprintf(stderr, "libpng: %s\n", image.message);
    return false;
}

bool writeRgba(const char* path, std::uint32_t width, std::uint32_t height, const png_byte* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, pixels, 0, nullptr) || fail(image);
}

// The carrier of the engine benchmarks, or one of another size.
bool photo(const char* path, int width = bench::kPhotoWidth, int height = bench::kPhotoHeight) {
    const std::vector<std::uint8_t> pixels = bench::photoLikePixels(width, height);
    return writeRgba(path, width, height, pixels.data());
}

bool decode(const char* path, std::unique_ptr<png_byte[]>& pixels, png_image& image) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return fail(image);
    image.format = PNG_FORMAT_RGBA;
    pixels.reset(new png_byte[PNG_IMAGE_SIZE(image)]);
    return png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr) || fail(image);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::unique_ptr<png_byte[]> pixels;
    png_image image{};
    if (command == "photo" && argc == 3) return photo(argv[2]) ? 0 : 1;
    if (command == "photo" && argc == 5) return photo(argv[2], std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    if (command == "decode" && argc == 3) return decode(argv[2], pixels, image) ? 0 : 1;
    if (command == "transcode" && argc == 4)
        return decode(argv[2], pixels, image) && writeRgba(argv[3], image.width, image.height, pixels.get()) ? 0 : 1;
    std::fprintf(stderr, "usage: bare_png photo OUT [WIDTH HEIGHT] | decode IN | transcode IN OUT\n");
    return 2;
}
