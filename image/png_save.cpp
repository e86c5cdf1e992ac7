// save: 8-bit RGBA pixels to a PNG file of the layout chooseLayout picks.
//
// Rows are packed to that layout here and handed to libpng, which filters
// and compresses them. libpng cuts the compressed data into many IDAT
// chunks; ChunkWriter joins them into one on the way to the file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
#include <zlib.h>

#include "image/big_endian.h"
#include "image/colour_stats.h"
#include "image/image.h"
#include "image/png_limits.h"
#include "image/png_write_settings.h"
#include "runtime/diagnostics.h"
#include "runtime/files.h"

namespace stegdrop {
namespace {

constexpr std::uint32_t kIdat = 0x49444154;  // "IDAT"

// Follows the chunks libpng writes and passes them to the file, except that
// consecutive IDAT chunks become one: its length is patched in when the next
// chunk begins, its CRC computed here. Plain data, used from libpng's
// callbacks.
struct ChunkWriter {
    std::FILE* file;
    std::size_t signatureLeft = 8;
    std::uint8_t head[8] = {};
    std::size_t headFill = 0;
    std::uint32_t dataLeft = 0;
    std::size_t crcLeft = 0;
    bool inIdat = false;
    bool idatOpen = false;
    off_t idatStart = 0;
    std::uint64_t idatLength = 0;
    std::uint32_t idatCrc = 0;
    char message[256] = {};

    bool put(const void* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file) == size) return true;
        std::snprintf(message, sizeof message, "write failed: %s", std::strerror(errno));
        return false;
    }

    bool closeIdat() {
        idatOpen = false;
        if (idatLength > 0x7FFFFFFF) {
            std::snprintf(message, sizeof message, "compressed image data too large for one IDAT chunk");
            return false;
        }
        std::uint8_t bytes[4];
        png::putBe32(bytes, idatCrc);
        if (!put(bytes, 4)) return false;
        off_t end = ftello(file);
        png::putBe32(bytes, std::uint32_t(idatLength));
        if (end < 0 || fseeko(file, idatStart, SEEK_SET) != 0 || !put(bytes, 4) || fseeko(file, end, SEEK_SET) != 0) {
            if (message[0] == 0) std::snprintf(message, sizeof message, "seek failed: %s", std::strerror(errno));
            return false;
        }
        return true;
    }

    bool startChunk() {
        dataLeft = png::be32(head);
        crcLeft = 4;
        std::uint32_t type = png::be32(head + 4);
        inIdat = type == kIdat;
        if (inIdat) {
            if (idatOpen) return true;
            idatOpen = true;
            idatStart = ftello(file);
            idatLength = 0;
            idatCrc = std::uint32_t(crc32(0, head + 4, 4));
            std::uint8_t placeholder[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
            return idatStart >= 0 && put(placeholder, 8);
        }
        if (idatOpen && !closeIdat()) return false;
        return put(head, 8);
    }

    bool write(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            std::size_t step;
            if (signatureLeft > 0) {
                step = std::min(size, signatureLeft);
                if (!put(data, step)) return false;
                signatureLeft -= step;
            } else if (headFill < 8) {
                step = std::min(size, 8 - headFill);
                std::memcpy(head + headFill, data, step);
                headFill += step;
                if (headFill == 8 && !startChunk()) return false;
            } else if (dataLeft > 0) {
                step = std::min<std::size_t>(size, dataLeft);
                if (inIdat) {
                    idatCrc = std::uint32_t(crc32(idatCrc, data, uInt(step)));
                    idatLength += step;
                }
                if (!put(data, step)) return false;
                dataLeft -= std::uint32_t(step);
            } else {
                step = std::min(size, crcLeft);
                if (!inIdat && !put(data, step)) return false;
                crcLeft -= step;
                if (crcLeft == 0) headFill = 0;
            }
            data += step;
            size -= step;
        }
        return true;
    }
};

// State shared with libpng's callbacks; plain data, as libpng leaves by longjmp.
struct EncodeJob {
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
    const png::Layout* layout;
    PngWriteSettings settings;
    const png_color* palette;
    int paletteSize;
    const png_byte* paletteAlpha;
    int paletteAlphaCount;
    std::uint8_t* row;  // one packed row
    ChunkWriter writer;
    char message[256];
};

void onError(png_structp png, png_const_charp message) {
    auto* job = static_cast<EncodeJob*>(png_get_error_ptr(png));
    if (message != job->message) std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, std::size_t size) {
    auto* job = static_cast<EncodeJob*>(png_get_io_ptr(png));
    if (!job->writer.write(data, size)) png_error(png, job->writer.message);
}

void onFlush(png_structp) {}

// Packs samples of `bits` bits, most significant first.
inline void packSample(std::uint8_t* row, std::uint32_t i, int bits, unsigned value) {
    std::uint32_t bit = i * bits;
    row[bit >> 3] |= std::uint8_t(value << (8 - bits - (bit & 7)));
}

// Row y in the file's layout. RGBA rows are used in place.
const std::uint8_t* packRow(const EncodeJob& job, std::uint32_t y) {
    const png::Layout& layout = *job.layout;
    const std::uint8_t* p = job.pixels + std::size_t(y) * job.width * 4;
    std::uint8_t* out = job.row;
    const std::uint32_t w = job.width;
    switch (layout.colourType) {
        case 6: return p;
        case 2:
            for (std::uint32_t x = 0; x < w; ++x, p += 4, out += 3) std::memcpy(out, p, 3);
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
                std::uint32_t colour = png::packColour(p);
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
    return job.row;
}

// Runs libpng over the whole image. Returns false with job.message set when
// libpng fails. Nothing here has a destructor, so longjmp is safe.
bool runEncoder(png_structp png, png_infop info, EncodeJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;

    const png::Layout& layout = *job.layout;
    png_set_write_fn(png, &job, onWrite, onFlush);
    png::liftLibpngSizeLimits(png);
    png_set_IHDR(png, info, job.width, job.height, layout.bitDepth, layout.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == 3) {
        png_set_PLTE(png, info, job.palette, job.paletteSize);
        if (job.paletteAlphaCount > 0)
            png_set_tRNS(png, info, job.paletteAlpha, job.paletteAlphaCount, nullptr);
    } else if (layout.hasKey) {
        png_color_16 key{};
        key.gray = layout.key[0];
        key.red = layout.key[0];
        key.green = layout.key[1];
        key.blue = layout.key[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    const bool filtered = job.settings.adaptiveFilters && layout.colourType != 3 && layout.bitDepth == 8;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filtered ? PNG_ALL_FILTERS : PNG_FILTER_NONE);
    png_set_compression_level(png, job.settings.level);
    png_set_compression_strategy(png, job.settings.strategy);
    png_set_compression_buffer_size(png, 256 * 1024);

    png_write_info(png, info);
    for (std::uint32_t y = 0; y < job.height; ++y) png_write_row(png, packRow(job, y));
    png_write_end(png, nullptr);
    return true;
}

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit WriteStruct(EncodeJob* job) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, onError, onWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) {
            png_destroy_write_struct(&png, &info);
            throw PNGError("libpng: out of memory");
        }
    }
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
    WriteStruct(const WriteStruct&) = delete;
    WriteStruct& operator=(const WriteStruct&) = delete;
};

void encodeToFile(const Image& image, const PngWriteSettings& settings) {
    if (image.width < 1 || image.height < 1)
        throw PNGError("invalid image size " + std::to_string(image.width) + " x " + std::to_string(image.height));
    const std::uint32_t width = std::uint32_t(image.width), height = std::uint32_t(image.height);
    png::checkImageBytes(width, height);
    const std::uint64_t needed = std::uint64_t(width) * height * 4;
    if (image.data.size() < needed)
        throw PNGError("image data too short: " + std::to_string(image.data.size()) + " bytes for " +
                       std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
                       std::to_string(needed) + " needed");

    const png::Layout layout = png::chooseLayout(image.data.data(), width, height);
    png_color palette[256] = {};
    png_byte paletteAlpha[256] = {};
    int paletteSize = 0, paletteAlphaCount = 0;
    if (layout.colourType == 3) {
        for (std::uint32_t colour : layout.palette.colours()) {
            std::uint8_t rgba[4];
            std::memcpy(rgba, &colour, 4);
            palette[paletteSize] = {rgba[0], rgba[1], rgba[2]};
            paletteAlpha[paletteSize] = rgba[3];
            ++paletteSize;
            if (rgba[3] != 255) paletteAlphaCount = paletteSize;  // tRNS runs to the last such entry
        }
    }
    std::vector<std::uint8_t> row(std::size_t(width) * 4);

    ReplacingFile out(image.filePath);
    EncodeJob job{image.data.data(), width, height, &layout, settings, palette, paletteSize, paletteAlpha,
                  paletteAlphaCount, row.data(), ChunkWriter{out.stream()}, {}};
    {
        WriteStruct writer(&job);
        if (!runEncoder(writer.png, writer.info, job)) throw PNGError(job.message);
    }
    if (!out.commit()) throw IOError("cannot write: " + image.filePath);
}

}  // namespace

PngWriteSettings defaultWriteSettings() { return PngWriteSettings{}; }

void saveWith(const Image& image, const PngWriteSettings& settings) {
    try {
        encodeToFile(image, settings);
    } catch (const std::exception& error) {
        writeDiagnostic(error.what());
        throw IOError("Failed to save Image: " + image.filePath);
    }
}

void save(const Image& image) { saveWith(image, defaultWriteSettings()); }

void save(Image& image, const std::string& path) {
    image.filePath = path;
    save(image);
}

}  // namespace stegdrop
