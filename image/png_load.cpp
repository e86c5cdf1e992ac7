// load: a PNG file of any colour type and bit depth into 8-bit RGBA.
//
// ChunkStream checks the chunks, inflates the image data and feeds libpng a
// reduced stream; libpng unfilters the rows with no transformation at all; the stored
// samples are turned into RGBA here, so palette overflow, tRNS keys and
// 16-bit samples follow our rules rather than libpng's.

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <png.h>

#include "image/image.h"
#include "image/png_chunks.h"
#include "image/png_limits.h"
#include "runtime/diagnostics.h"
#include "runtime/files.h"

namespace stegdrop {
namespace {

// The most bytes deflate can inflate from one compressed byte.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// How stored samples become RGBA, prepared once per image.
struct Converter {
    int colourType = 0;
    int bitDepth = 0;
    bool hasKey = false;
    std::uint16_t key[3] = {};
    // Palette entries as RGBA; indices past the last PLTE entry stay
    // 0, 0, 0, 0 (transparent black, not an error).
    std::uint8_t palette[256][4] = {};
};

Converter makeConverter(const png::PixelInfo& info) {
    Converter c;
    c.colourType = info.header.colourType;
    c.bitDepth = info.header.bitDepth;
    c.hasKey = info.hasKey;
    for (int i = 0; i < 3; ++i) c.key[i] = info.key[i];
    for (int i = 0; i < info.paletteSize; ++i) {
        std::memcpy(c.palette[i], &info.palette[3 * i], 3);
        c.palette[i][3] = i < info.alphaCount ? info.alpha[i] : 255;
    }
    return c;
}

// The sample of `bits` bits at pixel i of a packed row, most significant first.
inline unsigned packedSample(const std::uint8_t* src, std::uint32_t i, int bits) {
    std::uint32_t bit = i * bits;
    return (src[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

inline void put(std::uint8_t* dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    dst[0] = std::uint8_t(r);
    dst[1] = std::uint8_t(g);
    dst[2] = std::uint8_t(b);
    dst[3] = std::uint8_t(a);
}

// Converts `count` stored pixels to RGBA, writing them `step` bytes apart
// (4 for a whole row, more for an interlaced pass).
void convertRow(const Converter& c, const std::uint8_t* src, std::uint32_t count, std::uint8_t* dst, std::size_t step) {
    const bool wide = c.bitDepth == 16;
    switch (c.colourType) {
    case 0:
        if (c.bitDepth < 8) {
            unsigned scale = 255 / ((1u << c.bitDepth) - 1);
            for (std::uint32_t i = 0; i < count; ++i, dst += step) {
                unsigned v = packedSample(src, i, c.bitDepth);
                put(dst, v * scale, v * scale, v * scale, c.hasKey && v == c.key[0] ? 0 : 255);
            }
        } else {
            for (std::uint32_t i = 0; i < count; ++i, dst += step) {
                const std::uint8_t* s = src + (wide ? 2 * i : i);
                unsigned v = wide ? unsigned(s[0] << 8 | s[1]) : s[0];
                put(dst, s[0], s[0], s[0], c.hasKey && v == c.key[0] ? 0 : 255);
            }
        }
        break;
    case 2:
        if (!wide && !c.hasKey) {
            // The common carrier, a tenth of the decode of a large RGB
            // picture byte by byte: whole rows go four pixels (three words
            // in, four out) at a time on little-endian machines.
            std::uint32_t i = 0;
            if constexpr (std::endian::native == std::endian::little) {
                for (; step == 4 && i + 4 <= count; i += 4, src += 12, dst += 16) {
                    std::uint32_t in[3], out[4];
                    std::memcpy(in, src, 12);
                    out[0] = in[0] | 0xFF000000u;
                    out[1] = (in[0] >> 24 | in[1] << 8) | 0xFF000000u;
                    out[2] = (in[1] >> 16 | in[2] << 16) | 0xFF000000u;
                    out[3] = in[2] >> 8 | 0xFF000000u;
                    std::memcpy(dst, out, 16);
                }
            }
            for (; i < count; ++i, dst += step, src += 3) put(dst, src[0], src[1], src[2], 255);
            break;
        }
        for (std::uint32_t i = 0; i < count; ++i, dst += step) {
            if (wide) {
                const std::uint8_t* s = src + 6 * i;
                bool clear = c.hasKey && unsigned(s[0] << 8 | s[1]) == c.key[0] &&
                             unsigned(s[2] << 8 | s[3]) == c.key[1] && unsigned(s[4] << 8 | s[5]) == c.key[2];
                put(dst, s[0], s[2], s[4], clear ? 0 : 255);
            } else {
                const std::uint8_t* s = src + 3 * i;
                bool clear = c.hasKey && s[0] == c.key[0] && s[1] == c.key[1] && s[2] == c.key[2];
                put(dst, s[0], s[1], s[2], clear ? 0 : 255);
            }
        }
        break;
    case 3:
        for (std::uint32_t i = 0; i < count; ++i, dst += step) {
            unsigned index = c.bitDepth == 8 ? src[i] : packedSample(src, i, c.bitDepth);
            std::memcpy(dst, c.palette[index], 4);
        }
        break;
    case 4:
        for (std::uint32_t i = 0; i < count; ++i, dst += step) {
            const std::uint8_t* s = src + (wide ? 4 * i : 2 * i);
            put(dst, s[0], s[0], s[0], wide ? s[2] : s[1]);
        }
        break;
    default:  // 6, RGBA
        if (!wide && step == 4) {
            std::memcpy(dst, src, std::size_t(count) * 4);
            break;
        }
        for (std::uint32_t i = 0; i < count; ++i, dst += step) {
            const std::uint8_t* s = src + (wide ? 8 * i : 4 * i);
            if (wide)
                put(dst, s[0], s[2], s[4], s[6]);
            else
                std::memcpy(dst, s, 4);
        }
        break;
    }
}

// State shared with libpng's callbacks. Plain data only: libpng leaves by
// longjmp, which must not skip any destructor.
struct DecodeJob {
    png::ChunkStream* stream;
    const Converter* converter;
    png::Header header;
    std::uint8_t* pixels;   // width * height * 4 bytes; for a sink, the even rows of an interlaced image
    std::uint8_t* row;      // one stored row
    std::uint8_t* rgbaRow;  // one RGBA row, when rows go to sink
    const RowSink* sink;
    const RowProgress* progress;  // or null
    std::uint64_t rowsRead;       // of rowsToRead, interlaced passes' rows counted one by one
    std::uint64_t rowsToRead;
    char message[256];
};

// After each row read. A listener that stops the work throws from here, out
// of runDecoder between two calls of libpng, so no libpng frame is skipped.
inline void rowRead(DecodeJob& job) {
    ++job.rowsRead;
    if (job.progress) (*job.progress)(job.rowsRead, job.rowsToRead);
}

void onError(png_structp png, png_const_charp message) {
    auto* job = static_cast<DecodeJob*>(png_get_error_ptr(png));
    if (message != job->message) std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// ChunkStream throws; no exception may travel through libpng's C frames, so
// it is caught here and passed on as libpng's own error.
bool readChunks(DecodeJob& job, png_bytep out, std::size_t size) noexcept {
    try {
        job.stream->read(out, size);
        return true;
    } catch (const std::exception& error) {
        std::snprintf(job.message, sizeof job.message, "%s", error.what());
    } catch (...) {
        std::snprintf(job.message, sizeof job.message, "%s", "unknown error while reading");
    }
    return false;
}

void onRead(png_structp png, png_bytep out, std::size_t size) {
    auto* job = static_cast<DecodeJob*>(png_get_io_ptr(png));
    if (!readChunks(*job, out, size)) png_error(png, job->message);
}

// Runs libpng over the whole image. Returns false with job.message set when
// libpng fails. Nothing here has a destructor, so longjmp is safe.
bool runDecoder(png_structp png, png_infop info, DecodeJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &job, onRead);
    // ChunkStream has checked every CRC already.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // Too much image data, or data after the end of the zlib stream, is an
    // error rather than a warning.
    png_set_benign_errors(png, 0);
    png::liftLibpngSizeLimits(png);
    // ChunkStream has inflated the image data and checked its Adler-32.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Indices past the palette are ours to handle.
    png_set_check_for_invalid_index(png, 0);
    png_read_info(png, info);

    const png::Header& h = job.header;
    const std::size_t stride = std::size_t(h.width) * 4;
    if (h.interlace == 0) {
        const bool direct = h.colourType == 6 && h.bitDepth == 8;
        for (std::uint32_t y = 0; y < h.height; ++y) {
            std::uint8_t* out = job.sink ? job.rgbaRow : job.pixels + y * stride;
            png_read_row(png, direct ? out : job.row, nullptr);
            rowRead(job);
            if (!direct) convertRow(*job.converter, job.row, h.width, out, 4);
            if (job.sink) (*job.sink)(out, h.width);
        }
        return true;
    }
    // Without libpng's interlace handling each pass comes as its own small
    // rows; their pixels go straight to their places in the image. For a
    // sink, the first six passes fill only the even rows, which are all the
    // buffer holds; the last pass brings the odd rows whole, and each goes
    // on to the sink right after the even row above it.
    std::uint32_t nextEven = 0;  // the next even row for the sink
    for (int pass = 0; pass < 7; ++pass) {
        std::uint32_t cols = PNG_PASS_COLS(h.width, pass), rows = PNG_PASS_ROWS(h.height, pass);
        if (cols == 0 || rows == 0) continue;
        for (std::uint32_t r = 0; r < rows; ++r) {
            png_read_row(png, job.row, nullptr);
            rowRead(job);
            std::size_t y = PNG_PASS_START_ROW(pass) + (std::size_t(r) << PNG_PASS_ROW_SHIFT(pass));
            if (job.sink && pass == 6) {
                for (; nextEven < y; nextEven += 2) (*job.sink)(job.pixels + nextEven / 2 * stride, h.width);
                convertRow(*job.converter, job.row, cols, job.rgbaRow, 4);
                (*job.sink)(job.rgbaRow, h.width);
                continue;
            }
            std::uint8_t* out =
                job.pixels + (job.sink ? y / 2 : y) * stride + std::size_t(PNG_PASS_START_COL(pass)) * 4;
            convertRow(*job.converter, job.row, cols, out, std::size_t(4) << PNG_PASS_COL_SHIFT(pass));
        }
    }
    if (job.sink)
        for (; nextEven < h.height; nextEven += 2) (*job.sink)(job.pixels + nextEven / 2 * stride, h.width);
    return true;
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit ReadStruct(DecodeJob* job) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, onError, onWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw PNGError("libpng: out of memory");
        }
    }
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
};

// Decodes the file into an image, or, with a sink, row by row into the sink.
Image decode(std::FILE* file, std::uint64_t fileSize, const std::string& path, const RowSink* sink,
             const RowProgress* progress) {
    png::ChunkStream stream(file, fileSize);
    stream.readHead();
    const png::Header header = stream.pixelInfo().header;

    png::checkImageBytes(header.width, header.height);

    // Deflate packs at most 1032 bytes into one, so a file too small to hold
    // the samples its header promises is refused before the pixels are
    // allocated: a few hundred bytes must not cost a gigabyte.
    const std::uint64_t sampleBytes =
        (std::uint64_t(header.width) * header.height * png::samplesPerPixel(header.colourType) * header.bitDepth + 7) /
        8;
    if (sampleBytes / kMaxDeflateRatio > fileSize)
        throw PNGError("image data too short: " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                       " pixels cannot fit in a file of " + std::to_string(fileSize) + " bytes");

    Image image;
    std::vector<std::uint8_t> row, rgbaRow;
    const Converter converter = makeConverter(stream.pixelInfo());
    // For a sink, an interlaced image keeps its even rows (see runDecoder).
    const std::uint32_t keptRows = !sink ? header.height : header.interlace == 0 ? 0 : (header.height + 1) / 2;
    try {
        image.data.resize(std::size_t(keptRows) * header.width * 4);
        if (sink) rgbaRow.resize(std::size_t(header.width) * 4);
        row.resize(std::size_t(png::rowBytes(header, header.width)));
    } catch (const std::bad_alloc&) {
        throw PNGError("not enough memory for a " + std::to_string(header.width) + " x " +
                       std::to_string(header.height) + " image");
    }

    // An interlaced image is read as the rows of its seven passes.
    std::uint64_t rowsToRead = header.height;
    if (header.interlace != 0) {
        rowsToRead = 0;
        for (int pass = 0; pass < 7; ++pass)
            if (PNG_PASS_COLS(header.width, pass) != 0) rowsToRead += PNG_PASS_ROWS(header.height, pass);
    }
    DecodeJob job{&stream,    &converter,     header, image.data.data(),
                  row.data(), rgbaRow.data(), sink,   progress && *progress ? progress : nullptr,
                  0,          rowsToRead,     {}};
    ReadStruct reader(&job);
    if (!runDecoder(reader.png, reader.info, job)) throw PNGError(job.message);
    stream.readTail();
    if (sink) return Image{};

    image.filePath = path;
    image.width = std::int32_t(header.width);
    image.height = std::int32_t(header.height);
    image.channels = 4;
    image.format = 0;
    return image;
}

Image openAndDecode(const std::string& path, FileStamp* stamp, const RowSink* sink, const RowProgress* progress) {
    OpenedFile file = openForReading(path);
    if (stamp) {
        std::optional<FileStamp> now = stampOfOpenFile(fileno(file.stream.get()));
        if (!now) throw IOError("cannot open: " + path);
        *stamp = *now;
    }
    std::setvbuf(file.stream.get(), nullptr, _IOFBF, 64 * 1024);
    try {
        return decode(file.stream.get(), file.size, path, sink, progress);
    } catch (const PNGError& error) {
        writeDiagnostic(error.what());
        throw;
    }
}

}  // namespace

Image load(const std::string& path) { return openAndDecode(path, nullptr, nullptr, nullptr); }

Image load(const std::string& path, FileStamp& stamp, const RowProgress& progress) {
    return openAndDecode(path, &stamp, nullptr, &progress);
}

void loadRows(const std::string& path, const RowSink& sink, const RowProgress& progress) {
    openAndDecode(path, nullptr, &sink, &progress);
}

}  // namespace stegdrop
