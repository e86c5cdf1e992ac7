// save: 8-bit RGBA pixels to a PNG file of the layout chooseLayout picks.
//
// libpng writes the signature and the chunks ahead of the image data; the
// rows are packed, filtered and deflated on several threads by
// writeImageData, which writes the one IDAT chunk and IEND.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>

#include "image/colour_stats.h"
#include "image/image.h"
#include "image/png_image_data.h"
#include "image/png_limits.h"
#include "image/png_write_settings.h"
#include "runtime/diagnostics.h"
#include "runtime/files.h"

namespace stegdrop {
namespace {

// State shared with libpng's callbacks; plain data, as libpng leaves by longjmp.
struct EncodeJob {
    // Width and height are copied from the image only after encodeToFile has rejected sizes below
    // 1 and passed them to checkImageBytes.
    std::uint32_t width;
    std::uint32_t height;
    const png::Layout* layout;
    const png_color* palette;
    int paletteSize;
    const png_byte* paletteAlpha;
    int paletteAlphaCount;
    std::FILE* file;
    // Holds the failure text that runEncoder's caller throws; onError and onWrite fill it.
    char message[256];
};

void onError(png_structp png, png_const_charp message) {
    auto* job = static_cast<EncodeJob*>(png_get_error_ptr(png));
    // onWrite passes this same buffer to png_error, so the copy is skipped when source and
    // destination are the same buffer.
    if (message != job->message) std::snprintf(job->message, sizeof job->message, "%s", message);
    // Jumps back to the setjmp in runEncoder, which then returns false.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, std::size_t size) {
    auto* job = static_cast<EncodeJob*>(png_get_io_ptr(png));
    // A short write records errno's text and raises a libpng error, which reaches onError and ends
    // the encode.
    if (std::fwrite(data, 1, size, job->file) != size) {
        std::snprintf(job->message, sizeof job->message, "write failed: %s", std::strerror(errno));
        png_error(png, job->message);
    }
}

void onFlush(png_structp) {}

// Runs libpng over the chunks ahead of the image data. Returns false with
// job.message set when libpng fails. Nothing here has a destructor, so longjmp is safe.
bool runEncoder(png_structp png, png_infop info, EncodeJob& job) {
    // setjmp returns zero on the first pass and nonzero when onError jumps back.
    if (setjmp(png_jmpbuf(png))) return false;

    const png::Layout& layout = *job.layout;
    png_set_write_fn(png, &job, onWrite, onFlush);
    png::liftLibpngSizeLimits(png);
    // Rows are not interlaced, matching the rows that writeImageData packs and filters.
    png_set_IHDR(png, info, job.width, job.height, layout.bitDepth, layout.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == 3) {
        png_set_PLTE(png, info, job.palette, job.paletteSize);
        // When paletteAlphaCount is 0, every palette entry is opaque and no tRNS chunk is written.
        if (job.paletteAlphaCount > 0) png_set_tRNS(png, info, job.paletteAlpha, job.paletteAlphaCount, nullptr);
    } else if (layout.hasKey) {
        // A grey layout reads key[0] as gray, and an RGB layout reads key[0..2] as red, green and
        // blue, so both fields take key[0].
        png_color_16 key{};
        key.gray = layout.key[0];
        key.red = layout.key[0];
        key.green = layout.key[1];
        key.blue = layout.key[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Writes the signature and every chunk before the image data; IDAT and IEND come later from
    // writeImageData.
    png_write_info(png, info);
    return true;
}

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit WriteStruct(EncodeJob* job) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, onError, onWarning);
        if (png) info = png_create_info_struct(png);
        // If either allocation fails, both handles are released before throwing, so the destructor
        // never runs on a half-built pair.
        if (!png || !info) {
            png_destroy_write_struct(&png, &info);
            throw PNGError("libpng: out of memory");
        }
    }
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
    WriteStruct(const WriteStruct&) = delete;
    WriteStruct& operator=(const WriteStruct&) = delete;
};

void encodeToFile(const Image& image, const PngWriteSettings& settings, const RowProgress& progress) {
    if (image.width < 1 || image.height < 1)
        throw PNGError("invalid image size " + std::to_string(image.width) + " x " + std::to_string(image.height));
    const std::uint32_t width = std::uint32_t(image.width), height = std::uint32_t(image.height);
    png::checkImageBytes(width, height);
    // For example, a 100 x 50 image needs 20000 bytes.
    const std::uint64_t needed = std::uint64_t(width) * height * 4;
    if (image.data.size() < needed)
        throw PNGError("image data too short: " + std::to_string(image.data.size()) + " bytes for " +
                       std::to_string(width) + " x " + std::to_string(height) + " pixels, " + std::to_string(needed) +
                       " needed");

    const png::Layout layout = png::chooseLayout(image.data.data(), width, height);
    png_color palette[256] = {};
    png_byte paletteAlpha[256] = {};
    int paletteSize = 0, paletteAlphaCount = 0;
    if (layout.colourType == 3) {
        for (std::uint32_t colour : layout.palette.colours()) {
            std::uint8_t rgba[4];
            // The packed colour is split into bytes in memory order, giving R, G, B and A.
            std::memcpy(rgba, &colour, 4);
            palette[paletteSize] = {rgba[0], rgba[1], rgba[2]};
            paletteAlpha[paletteSize] = rgba[3];
            ++paletteSize;
            // For alphas 255, 128, 255, the count ends at 2, and the last entry takes its implicit
            // opacity.
            if (rgba[3] != 255) paletteAlphaCount = paletteSize;  // tRNS runs to the last such entry
        }
    }

    ReplacingFile out(image.filePath);
    // The job holds only plain data on the stack, so a longjmp out of libpng leaves nothing to
    // destroy.
    EncodeJob job{width, height, &layout, palette, paletteSize, paletteAlpha, paletteAlphaCount, out.stream(), {}};
    {
        WriteStruct writer(&job);
        if (!runEncoder(writer.png, writer.info, job)) throw PNGError(job.message);
    }
    const png::RowSource rows{image.data.data(), width, height, &layout, settings.adaptiveFilters};
    png::writeImageData(
        out.stream(), rows,
        DeflateSettings{settings.level, settings.strategy, settings.tuning, settings.trialBytes, settings.partBytes},
        settings.threads, progress);
    // If commit fails, the failure is reported as an IOError naming the target path.
    if (!out.commit()) throw IOError("cannot write: " + image.filePath);
}

}  // namespace

PngWriteSettings defaultWriteSettings() { return PngWriteSettings{}; }

void saveWith(const Image& image, const PngWriteSettings& settings, const RowProgress& progress) {
    try {
        encodeToFile(image, settings, progress);
    } catch (const Cancelled&) {
        throw;  // stopped on request: no failure to report
    } catch (const std::exception& error) {
        writeDiagnostic(error.what());
        throw IOError("Failed to save Image: " + image.filePath);
    }
}

void save(const Image& image) { saveWith(image, defaultWriteSettings()); }

void save(Image& image, const std::string& path, const RowProgress& progress) {
    // The path is set before saving, so encodeToFile's ReplacingFile opens the new path.
    image.filePath = path;
    saveWith(image, defaultWriteSettings(), progress);
}

}  // namespace stegdrop
