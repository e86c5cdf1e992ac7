#include "image/png_chunks.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <zlib.h>

#include "image/big_endian.h"
#include "image/image.h"

namespace stegdrop::png {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr std::uint32_t kMaxPngNumber = 0x7FFFFFFF;   // PNG four-byte numbers stop at 2^31 - 1
constexpr std::uint64_t kMaxProfileSize = 64u << 20;  // an inflated iCCP profile
constexpr std::size_t kScratchSize = 64 * 1024;

constexpr std::uint32_t tag(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t IHDR = tag("IHDR"), PLTE = tag("PLTE"), IDAT = tag("IDAT"), IEND = tag("IEND"),
                        tRNS = tag("tRNS"), bKGD = tag("bKGD"), cHRM = tag("cHRM"), gAMA = tag("gAMA"),
                        hIST = tag("hIST"), iCCP = tag("iCCP"), pHYs = tag("pHYs"), sBIT = tag("sBIT"),
                        sPLT = tag("sPLT"), sRGB = tag("sRGB"), tIME = tag("tIME"), acTL = tag("acTL"),
                        fcTL = tag("fcTL"), fdAT = tag("fdAT");

// A chunk type for messages: its four letters, or hex when they are not text.
std::string typeName(std::uint32_t type) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char(type >> shift);
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", type);
            return hex;
        }
        name += c;
    }
    return name;
}

// Appends a whole chunk (length, type, data, CRC) to `out`.
void appendChunk(std::vector<std::uint8_t>& out, std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
    appendBe32(out, size);
    std::size_t typeAt = out.size();
    appendBe32(out, type);
    out.insert(out.end(), data, data + size);
    appendBe32(out, std::uint32_t(crc32(0, out.data() + typeAt, 4 + size)));
}

// Adam7: first column and row of each pass, and their steps.
constexpr int kPassX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassY[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDX[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassDY[7] = {8, 8, 8, 4, 4, 2, 2};

std::uint64_t passSpan(std::uint64_t size, int start, int step) {
    return size > std::uint64_t(start) ? (size - start + step - 1) / step : 0;
}

// zlib inflate with its end call tied to scope.
class Inflater {
public:
    explicit Inflater(std::string what) : mWhat(std::move(what)) {
        if (inflateInit(&mStream) != Z_OK) throw PNGError(mWhat + ": zlib cannot start");
    }
    ~Inflater() { inflateEnd(&mStream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool finished() const { return mFinished; }

    // Pull mode: input is handed over with give() and output taken with
    // take(), which returns how many bytes it wrote (0 when it needs input).
    bool hasInput() const { return mStream.avail_in > 0; }
    void give(const std::uint8_t* in, std::size_t size) {
        mStream.next_in = const_cast<Bytef*>(in);
        mStream.avail_in = uInt(size);
    }
    std::size_t take(std::uint8_t* out, std::size_t size) {
        if (mFinished) return 0;
        mStream.next_out = out;
        mStream.avail_out = uInt(size);
        int status = inflate(&mStream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            mFinished = true;
        else if (status != Z_OK && status != Z_BUF_ERROR)
            throw PNGError(mWhat + ": " + (mStream.msg ? mStream.msg : "invalid compressed data"));
        return size - mStream.avail_out;
    }
    // The Adler-32 of everything inflated so far.
    std::uint32_t adler() const { return std::uint32_t(mStream.adler); }

    // Inflates `size` bytes, handing each piece of output to sink(data, n).
    // Input left over after the end of the zlib stream is an error.
    template <class Sink>
    void feed(const std::uint8_t* in, std::size_t size, Sink&& sink) {
        if (size == 0) return;
        if (mFinished) throw PNGError(mWhat + ": data after the end of the compressed stream");
        mStream.next_in = const_cast<Bytef*>(in);
        mStream.avail_in = uInt(size);
        for (;;) {
            mStream.next_out = mOut.data();
            mStream.avail_out = uInt(mOut.size());
            int status = inflate(&mStream, Z_NO_FLUSH);
            std::size_t produced = mOut.size() - mStream.avail_out;
            if (produced > 0) sink(mOut.data(), produced);
            if (status == Z_STREAM_END) {
                mFinished = true;
                if (mStream.avail_in > 0) throw PNGError(mWhat + ": data after the end of the compressed stream");
                return;
            }
            if (status == Z_BUF_ERROR && mStream.avail_in == 0) return;
            if (status != Z_OK) throw PNGError(mWhat + ": " + (mStream.msg ? mStream.msg : "invalid compressed data"));
            if (mStream.avail_in == 0 && mStream.avail_out > 0) return;
        }
    }

private:
    std::string mWhat;
    z_stream mStream{};
    bool mFinished = false;
    std::array<std::uint8_t, 16 * 1024> mOut{};
};

// The unfiltered rows of an image or frame: per pass, row count and row size
// (filter byte included). Used to find the filter bytes in inflated data.
struct RowPlan {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> passes;
    std::uint64_t total = 0;
};

RowPlan planRows(const Header& header, std::uint64_t width, std::uint64_t height) {
    RowPlan plan;
    auto add = [&](std::uint64_t cols, std::uint64_t rows) {
        if (cols == 0 || rows == 0) return;
        std::uint64_t size = 1 + rowBytes(header, cols);
        plan.passes.emplace_back(rows, size);
        plan.total += rows * size;
    };
    if (header.interlace == 0) {
        add(width, height);
    } else {
        for (int pass = 0; pass < 7; ++pass)
            add(passSpan(width, kPassX[pass], kPassDX[pass]), passSpan(height, kPassY[pass], kPassDY[pass]));
    }
    return plan;
}

}  // namespace

int samplesPerPixel(int colourType) {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

std::uint64_t rowBytes(const Header& header, std::uint64_t width) {
    return (width * samplesPerPixel(header.colourType) * header.bitDepth + 7) / 8;
}

// The APNG frames: acTL announces them, each fcTL starts one, fdAT chunks
// carry its compressed rows. The default image's own fcTL may come ahead of
// IDAT; its rows are the IDAT data, which libpng checks.
struct Animation {
    struct Frame {
        int index;
        RowPlan plan;
        Inflater inflater;
        std::uint64_t produced = 0;
        std::size_t pass = 0;
        std::uint64_t rowsLeft = 0;
        std::uint64_t posInRow = 0;

        Frame(int frameIndex, RowPlan rows)
            : index(frameIndex), plan(std::move(rows)), inflater("fdAT: frame " + std::to_string(frameIndex)) {
            if (!plan.passes.empty()) rowsLeft = plan.passes[0].first;
        }

        std::string name() const { return "fdAT: frame " + std::to_string(index); }

        // Inflated bytes: never more than the frame's rows, and a valid filter
        // type (0 to 4) at the start of every row.
        void take(const std::uint8_t* data, std::size_t size) {
            produced += size;
            if (produced > plan.total) throw PNGError(name() + ": more image data than the frame holds");
            std::size_t i = 0;
            while (i < size) {
                std::uint64_t rowSize = plan.passes[pass].second;
                if (posInRow == 0 && data[i] > 4)
                    throw PNGError(name() + ": invalid filter type " + std::to_string(data[i]));
                std::uint64_t step = std::min<std::uint64_t>(size - i, rowSize - posInRow);
                posInRow += step;
                i += std::size_t(step);
                if (posInRow == rowSize) {
                    posInRow = 0;
                    if (--rowsLeft == 0 && pass + 1 < plan.passes.size()) rowsLeft = plan.passes[++pass].first;
                }
            }
        }

        void finish() const {
            if (!inflater.finished() || produced != plan.total) throw PNGError(name() + ": not enough image data");
        }
    };

    std::uint32_t frameCount = 0;    // announced by acTL
    std::uint32_t framesSeen = 0;    // fcTL chunks so far
    std::uint32_t nextSequence = 0;  // fcTL and fdAT share one sequence
    std::optional<Frame> frame;      // the frame whose fdAT chunks come next

    void checkSequence(std::uint32_t number, const char* chunk) {
        if (number != nextSequence)
            throw PNGError(std::string(chunk) + ": sequence number " + std::to_string(number) + ", expected " +
                           std::to_string(nextSequence));
        ++nextSequence;
    }

    void finishFrame() {
        if (frame) frame->finish();
        frame.reset();
    }
};

// The image data. The file's IDAT chunks are joined and inflated here, so
// the zlib stream is checked to its very end (Adler-32 included) however the
// file cuts it into chunks; libpng stops reading at the last row and would
// leave a stream tail that sits in later chunks unread. libpng gets the rows
// back as stored (uncompressed) deflate blocks, one IDAT chunk each.
struct ImageData {
    explicit ImageData(std::uint64_t bytes) : rowBytes(bytes) {}

    Inflater inflater{"IDAT"};
    std::uint64_t rowBytes;       // every row of every pass, filter bytes included
    std::uint64_t served = 0;     // row bytes handed to libpng so far
    std::uint64_t blockLeft = 0;  // row bytes left in the current stored block
    bool inChunk = false;         // reading a file IDAT whose CRC is still to come
};

// Inflating the image data is about half of a decode; libpng's unfiltering
// and the conversion to RGBA are most of the rest. So the rows are inflated
// on a thread of their own, a few pieces ahead of libpng, which takes them
// on the caller's thread: the two halves run side by side on two cores.
// That thread reads the file, checks the chunks between IDATs and, once
// every row is inflated, the end of the zlib stream; the caller reads the
// file again only after it has ended (readTail). A failure reaches the
// caller where it arose: after the bytes inflated before it.
struct RowPrefetch {
    static constexpr std::size_t kPieceBytes = 256 * 1024;
    static constexpr std::size_t kPieces = 4;

    std::mutex mutex;
    std::condition_variable produced;  // a piece, a failure or the end
    std::condition_variable consumed;  // a piece came free, or stop
    std::array<std::vector<std::uint8_t>, kPieces> pieces;
    std::array<std::size_t, kPieces> sizes{};
    std::uint64_t pushed = 0;        // pieces handed over, in order
    std::uint64_t popped = 0;        // pieces the caller is done with
    bool stop = false;               // the caller gives up: end early
    bool ended = false;              // the thread has nothing more to give
    std::exception_ptr rowsFailure;  // after the pieces pushed
    std::exception_ptr tailFailure;  // at the end of the zlib stream, for readTail
    std::uint32_t adler = 1;         // of every row, once all are pushed

    std::size_t at = 0;  // the caller's place in piece `popped`
    std::thread thread;
};

namespace {

constexpr std::uint64_t kStoredBlockSize = 65535;

}  // namespace

ChunkStream::ChunkStream(std::FILE* file, std::uint64_t fileSize)
    : mFile(file), mFileSize(fileSize), mScratch(kScratchSize) {}

ChunkStream::~ChunkStream() { stopPrefetch(); }

void ChunkStream::stopPrefetch() {
    if (!mPrefetch || !mPrefetch->thread.joinable()) return;
    {
        std::lock_guard lock(mPrefetch->mutex);
        mPrefetch->stop = true;
    }
    mPrefetch->consumed.notify_all();
    mPrefetch->thread.join();
}

void ChunkStream::fail(const std::string& what) const { throw PNGError(what); }

void ChunkStream::readRaw(void* out, std::size_t size) {
    if (std::fread(out, 1, size, mFile) != size)
        fail(std::ferror(mFile) ? "read error at byte " + std::to_string(mOffset)
                                : "unexpected end of file at byte " + std::to_string(mOffset));
    mOffset += size;
}

void ChunkStream::readBody(void* out, std::size_t size) {
    readRaw(out, size);
    mCrc = std::uint32_t(crc32(mCrc, static_cast<const Bytef*>(out), uInt(size)));
    mBodyLeft -= std::uint32_t(size);
}

void ChunkStream::skipBody() {
    while (mBodyLeft > 0) readBody(mScratch.data(), std::min<std::size_t>(mBodyLeft, mScratch.size()));
}

void ChunkStream::endChunk() {
    std::uint8_t stored[4];
    readRaw(stored, 4);
    if (be32(stored) != mCrc) fail(typeName(mType) + ": CRC mismatch");
}

// Reads a whole body of at most maxSize bytes into mSmall and checks the
// CRC, so a damaged chunk is reported as such before its values are judged.
std::size_t ChunkStream::readSmallBody(std::size_t maxSize) {
    if (mBodyLeft > maxSize) fail(typeName(mType) + ": invalid length " + std::to_string(mBodyLeft));
    std::size_t size = mBodyLeft;
    readBody(mSmall.data(), size);
    endChunk();
    return size;
}

void ChunkStream::readFixedBody(std::size_t size) {
    if (mBodyLeft != size) fail(typeName(mType) + ": invalid length " + std::to_string(mBodyLeft));
    readSmallBody(size);
}

// Reads the next chunk's header. False at the end: after IEND (whose CRC is
// checked) or when the file ends cleanly between chunks.
bool ChunkStream::nextChunk() {
    if (mEnded) return false;
    std::uint64_t left = mFileSize > mOffset ? mFileSize - mOffset : 0;
    if (left == 0) {
        mEnded = true;
        return false;
    }
    if (left < 8) fail("truncated chunk header at byte " + std::to_string(mOffset));
    std::uint8_t head[8];
    readRaw(head, 8);
    std::uint32_t length = be32(head);
    mType = be32(head + 4);
    if (length > kMaxChunkLength)
        fail(typeName(mType) + ": chunk length " + std::to_string(length) + " is 2^31 or more");
    left = mFileSize > mOffset ? mFileSize - mOffset : 0;
    if (std::uint64_t(length) + 4 > left)
        fail(typeName(mType) + ": chunk truncated (" + std::to_string(length) + " bytes announced, " +
             std::to_string(left) + " left in the file)");
    mBodyLeft = length;
    mCrc = std::uint32_t(crc32(0, head + 4, 4));
    if (mType == IEND) {
        if (length != 0) fail("IEND: invalid length " + std::to_string(length));
        endChunk();
        mEnded = true;
        return false;
    }
    return true;
}

void ChunkStream::readHead() {
    std::uint8_t signature[8];
    if (mFileSize == 0) fail("not a PNG file: the file is empty");
    if (mFileSize < 8) fail("not a PNG file: no PNG signature");
    readRaw(signature, 8);
    if (std::memcmp(signature, kSignature, 8) != 0) fail("not a PNG file: no PNG signature");

    if (!nextChunk()) fail("missing IHDR chunk");
    if (mType != IHDR) fail("the first chunk is " + typeName(mType) + ", not IHDR");
    handleHeader();

    for (;;) {
        if (!nextChunk()) fail("missing IDAT chunk: the file has no image data");
        if (mType == IDAT) break;
        handleChunk();
    }
    mSeenImageData = true;
    if (mInfo.header.colourType == 3 && !mSeenPalette) fail("missing PLTE chunk in a palette image");

    // libpng starts with signature, IHDR, PLTE and this first IDAT's header.
    mPending.assign(kSignature, kSignature + 8);
    const Header& h = mInfo.header;
    std::uint8_t ihdr[13] = {std::uint8_t(h.width >> 24),
                             std::uint8_t(h.width >> 16),
                             std::uint8_t(h.width >> 8),
                             std::uint8_t(h.width),
                             std::uint8_t(h.height >> 24),
                             std::uint8_t(h.height >> 16),
                             std::uint8_t(h.height >> 8),
                             std::uint8_t(h.height),
                             h.bitDepth,
                             h.colourType,
                             0,
                             0,
                             h.interlace};
    appendChunk(mPending, IHDR, ihdr, 13);
    if (h.colourType == 3) appendChunk(mPending, PLTE, mInfo.palette.data(), std::uint32_t(mInfo.paletteSize * 3));
    mPendingPos = 0;
    mImageData = std::make_unique<ImageData>(planRows(h, h.width, h.height).total);
    mImageData->inChunk = true;
    queueBlockStart(true);
}

// Queues the head of the next stored block for libpng: its IDAT chunk header,
// the zlib header before the first block, and the block header.
void ChunkStream::queueBlockStart(bool first) {
    ImageData& d = *mImageData;
    const std::uint64_t size = std::min(kStoredBlockSize, d.rowBytes - d.served);
    const bool last = d.served + size == d.rowBytes;
    const auto length = std::uint32_t((first ? 2 : 0) + 5 + size + (last ? 4 : 0));
    const auto n = std::uint16_t(size);
    std::uint8_t head[15] = {std::uint8_t(length >> 24),
                             std::uint8_t(length >> 16),
                             std::uint8_t(length >> 8),
                             std::uint8_t(length),
                             'I',
                             'D',
                             'A',
                             'T'};
    std::size_t at = 8;
    if (first) {
        head[at++] = 0x78;
        head[at++] = 0x01;
    }
    for (std::uint8_t byte :
         {std::uint8_t(last ? 1 : 0), std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)})
        head[at++] = byte;
    mPending.insert(mPending.end(), head, head + at);
    d.blockLeft = size;
}

// After a stored block: the Adler-32 if it was the last, the chunk's CRC
// (libpng is told not to check it), then the next block or IEND.
void ChunkStream::queueAfterBlock() {
    ImageData& d = *mImageData;
    const bool last = d.served == d.rowBytes;
    std::uint8_t tail[20] = {};  // Adler-32, CRC, IEND
    std::size_t size = 4;
    if (last) {
        const std::uint32_t adler = mPrefetch ? mPrefetch->adler : d.inflater.adler();
        const std::uint8_t rest[20] = {std::uint8_t(adler >> 24),
                                       std::uint8_t(adler >> 16),
                                       std::uint8_t(adler >> 8),
                                       std::uint8_t(adler),
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       'I',
                                       'E',
                                       'N',
                                       'D',
                                       0xAE,
                                       0x42,
                                       0x60,
                                       0x82};
        std::memcpy(tail, rest, sizeof rest);
        size = sizeof rest;
    }
    mPending.assign(tail, tail + size);
    mPendingPos = 0;
    if (last)
        mImageServed = true;
    else
        queueBlockStart(false);
}

// The next `size` row bytes, from the prefetch thread, started here the
// first time.
void ChunkStream::takeRows(std::uint8_t* out, std::size_t size) {
    if (!mPrefetch) {
        mPrefetch = std::make_unique<RowPrefetch>();
        mPrefetch->thread = std::thread([this] { prefetchRows(); });
    }
    RowPrefetch& p = *mPrefetch;
    while (size > 0) {
        std::size_t slot, available;
        {
            std::unique_lock lock(p.mutex);
            p.produced.wait(lock, [&] { return p.popped < p.pushed || p.ended; });
            if (p.popped == p.pushed) {
                if (p.rowsFailure) std::rethrow_exception(p.rowsFailure);
                fail("IDAT: not enough image data");
            }
            slot = std::size_t(p.popped % RowPrefetch::kPieces);
            available = p.sizes[slot] - p.at;
        }
        const std::size_t step = std::min(size, available);
        std::memcpy(out, p.pieces[slot].data() + p.at, step);
        out += step;
        size -= step;
        p.at += step;
        if (step == available) {
            {
                std::lock_guard lock(p.mutex);
                ++p.popped;
                p.at = 0;
            }
            p.consumed.notify_one();
        }
    }
}

// The prefetch thread: inflates every row from the file's IDAT chunks into
// the pieces, then checks the end of the zlib stream.
void ChunkStream::prefetchRows() {
    RowPrefetch& p = *mPrefetch;
    ImageData& d = *mImageData;
    Inflater& inflater = d.inflater;
    std::uint64_t left = d.rowBytes;
    while (left > 0) {
        std::size_t slot;
        {
            std::unique_lock lock(p.mutex);
            p.consumed.wait(lock, [&] { return p.stop || p.pushed - p.popped < RowPrefetch::kPieces; });
            if (p.stop) return;
            slot = std::size_t(p.pushed % RowPrefetch::kPieces);
        }
        std::vector<std::uint8_t>& piece = p.pieces[slot];
        const std::size_t size = std::size_t(std::min<std::uint64_t>(left, RowPrefetch::kPieceBytes));
        std::size_t filled = 0;
        std::exception_ptr failure;
        try {
            if (piece.empty()) piece.resize(RowPrefetch::kPieceBytes);
            while (filled < size) {
                if (inflater.finished()) fail("IDAT: not enough image data");
                if (!inflater.hasInput() && !refillImageData()) fail("IDAT: not enough image data");
                filled += inflater.take(piece.data() + filled, size - filled);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        left -= filled;
        {
            std::lock_guard lock(p.mutex);
            p.sizes[slot] = filled;
            if (filled > 0) ++p.pushed;
            if (failure) {
                p.rowsFailure = failure;
                p.ended = true;
            } else if (left == 0) {
                p.adler = inflater.adler();
            }
        }
        p.produced.notify_one();
        if (failure) return;
    }
    std::exception_ptr tail;
    try {
        finishImageData();
    } catch (...) {
        tail = std::current_exception();
    }
    {
        std::lock_guard lock(p.mutex);
        p.tailFailure = tail;
        p.ended = true;
    }
    p.produced.notify_one();
}

// Gives the inflater the next piece of IDAT data, checking the chunks met
// on the way. False when the file holds no more IDAT data.
bool ChunkStream::refillImageData() {
    ImageData& d = *mImageData;
    while (mBodyLeft == 0) {
        if (d.inChunk) {
            endChunk();
            d.inChunk = false;
        }
        if (!nextChunk()) return false;
        if (mType == IDAT)
            d.inChunk = true;
        else
            handleChunk();
    }
    std::size_t step = std::min<std::size_t>(mBodyLeft, mScratch.size());
    readBody(mScratch.data(), step);
    d.inflater.give(mScratch.data(), step);
    return true;
}

// libpng has all the rows; the zlib stream must now end (the final block's
// end, the Adler-32) with nothing after it, in whichever IDAT chunks hold it.
void ChunkStream::finishImageData() {
    ImageData& d = *mImageData;
    while (!d.inflater.finished()) {
        if (!d.inflater.hasInput() && !refillImageData()) fail("IDAT: the compressed image data is cut short");
        std::uint8_t extra;
        if (d.inflater.take(&extra, 1) > 0) fail("IDAT: more image data than the image holds");
    }
    if (d.inflater.hasInput() || (d.inChunk && mBodyLeft > 0))
        fail("IDAT: data after the end of the compressed stream");
    if (d.inChunk) endChunk();
    d.inChunk = false;
}

void ChunkStream::read(std::uint8_t* out, std::size_t size) {
    while (size > 0) {
        if (mPendingPos < mPending.size()) {
            std::size_t step = std::min(size, mPending.size() - mPendingPos);
            std::memcpy(out, mPending.data() + mPendingPos, step);
            mPendingPos += step;
            out += step;
            size -= step;
        } else if (mImageData->blockLeft > 0) {
            std::size_t step = std::size_t(std::min<std::uint64_t>(size, mImageData->blockLeft));
            takeRows(out, step);
            mImageData->blockLeft -= step;
            mImageData->served += step;
            out += step;
            size -= step;
        } else if (!mImageServed) {
            queueAfterBlock();
        } else {
            fail("unexpected end of image data");
        }
    }
}

void ChunkStream::readTail() {
    if (mPrefetch) {
        // libpng has read every row, so the prefetch thread has inflated them
        // all and is checking the stream's end, or has done so.
        if (mImageData->served < mImageData->rowBytes) fail("IDAT: more image data than the image holds");
        mPrefetch->thread.join();
        if (mPrefetch->tailFailure) std::rethrow_exception(mPrefetch->tailFailure);
    } else {
        finishImageData();
    }
    while (nextChunk()) {
        if (mType == IDAT) {
            if (mBodyLeft > 0) fail("IDAT: data after the end of the compressed stream");
            endChunk();
            continue;
        }
        handleChunk();
    }
    if (mAnimation) {
        mAnimation->finishFrame();
        if (mAnimation->framesSeen != mAnimation->frameCount)
            fail("acTL: " + std::to_string(mAnimation->frameCount) + " frames announced, " +
                 std::to_string(mAnimation->framesSeen) + " found");
    }
}

// Any chunk but IDAT and IEND, read whole with its CRC. Text chunks and
// unknown chunks are skipped whatever their letters say; the other known
// ancillary chunks are checked for size and range, and change nothing.
void ChunkStream::handleChunk() {
    const std::uint8_t* d = mSmall.data();
    switch (mType) {
    case IHDR:
        fail("IHDR: duplicate chunk");
    case PLTE:
        handlePalette();
        break;
    case tRNS:
        handleTransparency();
        break;
    case bKGD:
        handleBackground();
        break;
    case sBIT:
        handleSignificantBits();
        break;
    case iCCP:
        handleIccProfile();
        break;
    case sPLT:
        handleSuggestedPalette();
        break;
    case tIME:
        handleTime();
        break;
    case acTL:
        handleAnimationControl();
        break;
    case fcTL:
        handleFrameControl();
        break;
    case fdAT:
        handleFrameData();
        break;
    case cHRM:
        readFixedBody(32);
        for (int i = 0; i < 8; ++i)
            if (be32(d + 4 * i) > kMaxPngNumber) fail("cHRM: value out of range");
        break;
    case gAMA:
        readFixedBody(4);
        if (be32(d) == 0 || be32(d) > kMaxPngNumber) fail("gAMA: invalid gamma " + std::to_string(be32(d)));
        break;
    case hIST:
        if (!mSeenPalette) fail("hIST: no PLTE before it");
        readFixedBody(2 * std::size_t(mInfo.paletteSize));
        break;
    case pHYs:
        readFixedBody(9);
        if (be32(d) > kMaxPngNumber || be32(d + 4) > kMaxPngNumber) fail("pHYs: value out of range");
        if (d[8] > 1) fail("pHYs: invalid unit " + std::to_string(d[8]));
        break;
    case sRGB:
        readFixedBody(1);
        if (d[0] > 3) fail("sRGB: invalid rendering intent " + std::to_string(d[0]));
        break;
    default:
        skipBody();
        endChunk();
        break;
    }
}

void ChunkStream::handleHeader() {
    readFixedBody(13);
    const std::uint8_t* d = mSmall.data();
    Header& h = mInfo.header;
    std::uint32_t width = be32(d), height = be32(d + 4);
    if (width == 0 || width > kMaxPngNumber) fail("IHDR: invalid width " + std::to_string(width));
    if (height == 0 || height > kMaxPngNumber) fail("IHDR: invalid height " + std::to_string(height));
    h.width = width;
    h.height = height;
    h.bitDepth = d[8];
    h.colourType = d[9];
    h.interlace = d[12];
    bool depthOk = false;
    switch (h.colourType) {
    case 0:
        depthOk = h.bitDepth == 1 || h.bitDepth == 2 || h.bitDepth == 4 || h.bitDepth == 8 || h.bitDepth == 16;
        break;
    case 3:
        depthOk = h.bitDepth == 1 || h.bitDepth == 2 || h.bitDepth == 4 || h.bitDepth == 8;
        break;
    case 2:
    case 4:
    case 6:
        depthOk = h.bitDepth == 8 || h.bitDepth == 16;
        break;
    default:
        fail("IHDR: invalid colour type " + std::to_string(h.colourType));
    }
    if (!depthOk)
        fail("IHDR: invalid bit depth " + std::to_string(h.bitDepth) + " for colour type " +
             std::to_string(h.colourType));
    if (d[10] != 0) fail("IHDR: invalid compression method " + std::to_string(d[10]));
    if (d[11] != 0) fail("IHDR: invalid filter method " + std::to_string(d[11]));
    if (h.interlace > 1) fail("IHDR: invalid interlace method " + std::to_string(h.interlace));
}

void ChunkStream::handlePalette() {
    if (mSeenImageData) fail("PLTE: after IDAT");
    if (mSeenPalette) fail("PLTE: duplicate chunk");
    if (mBodyLeft == 0 || mBodyLeft % 3 != 0) fail("PLTE: invalid length " + std::to_string(mBodyLeft));
    std::size_t size = readSmallBody(256 * 3);
    std::memcpy(mInfo.palette.data(), mSmall.data(), size);
    mInfo.paletteSize = int(size / 3);
    mSeenPalette = true;
}

void ChunkStream::handleTransparency() {
    if (mSeenImageData) fail("tRNS: after IDAT");
    if (mSeenTransparency) fail("tRNS: duplicate chunk");
    mSeenTransparency = true;
    const std::uint8_t* d = mSmall.data();
    switch (mInfo.header.colourType) {
    case 3: {
        if (!mSeenPalette) fail("tRNS: no PLTE before it");
        std::size_t size = readSmallBody(256);
        if (size > std::size_t(mInfo.paletteSize))
            fail("tRNS: " + std::to_string(size) + " entries for a palette of " + std::to_string(mInfo.paletteSize));
        std::memcpy(mInfo.alpha.data(), d, size);
        mInfo.alphaCount = int(size);
        break;
    }
    case 0:
        readFixedBody(2);
        mInfo.key[0] = be16(d);
        mInfo.hasKey = true;
        break;
    case 2:
        readFixedBody(6);
        mInfo.key = {be16(d), be16(d + 2), be16(d + 4)};
        mInfo.hasKey = true;
        break;
    default:
        fail("tRNS: not allowed in an image with an alpha channel");
    }
}

void ChunkStream::handleBackground() {
    const Header& h = mInfo.header;
    const std::uint8_t* d = mSmall.data();
    std::uint32_t limit = h.bitDepth == 16 ? 0x10000 : 1u << h.bitDepth;
    switch (h.colourType) {
    case 3:
        if (!mSeenPalette) fail("bKGD: no PLTE before it");
        readFixedBody(1);
        if (d[0] >= mInfo.paletteSize) fail("bKGD: palette index " + std::to_string(d[0]) + " out of range");
        break;
    case 0:
    case 4:
        readFixedBody(2);
        if (be16(d) >= limit) fail("bKGD: grey value out of range");
        break;
    default:
        readFixedBody(6);
        for (int i = 0; i < 3; ++i)
            if (be16(d + 2 * i) >= limit) fail("bKGD: colour value out of range");
        break;
    }
}

void ChunkStream::handleSignificantBits() {
    const Header& h = mInfo.header;
    int samples = h.colourType == 3 ? 3 : samplesPerPixel(h.colourType);
    int maxBits = h.colourType == 3 ? 8 : h.bitDepth;
    readFixedBody(std::size_t(samples));
    for (int i = 0; i < samples; ++i)
        if (mSmall[i] == 0 || mSmall[i] > maxBits) fail("sBIT: invalid value " + std::to_string(mSmall[i]));
}

void ChunkStream::handleTime() {
    readFixedBody(7);
    const std::uint8_t* d = mSmall.data();
    if (d[2] < 1 || d[2] > 12 || d[3] < 1 || d[3] > 31 || d[4] > 23 || d[5] > 59 || d[6] > 60)
        fail("tIME: date or time out of range");
}

// The name that starts sPLT and iCCP: 1 to 79 bytes and a zero byte.
void ChunkStream::readKeyword() {
    std::size_t length = 0;
    for (std::uint8_t byte = 1; byte != 0;) {
        if (mBodyLeft == 0 || length > 79) fail(typeName(mType) + ": invalid name");
        readBody(&byte, 1);
        if (byte != 0) ++length;
    }
    if (length == 0) fail(typeName(mType) + ": empty name");
}

void ChunkStream::handleSuggestedPalette() {
    readKeyword();
    if (mBodyLeft == 0) fail("sPLT: missing sample depth");
    std::uint8_t depth;
    readBody(&depth, 1);
    if (depth != 8 && depth != 16) fail("sPLT: invalid sample depth " + std::to_string(depth));
    if (mBodyLeft % (depth == 8 ? 6 : 10) != 0) fail("sPLT: invalid length");
    skipBody();
    endChunk();
}

void ChunkStream::handleIccProfile() {
    readKeyword();
    if (mBodyLeft == 0) fail("iCCP: missing compression method");
    std::uint8_t method;
    readBody(&method, 1);
    if (method != 0) fail("iCCP: invalid compression method " + std::to_string(method));

    // The profile is inflated only to be measured: its header states its
    // size, and inflating stops as soon as it goes past that (or 64 MiB).
    Inflater inflater("iCCP");
    std::uint64_t produced = 0;
    std::uint8_t sizeField[4];
    std::uint64_t declared = kMaxProfileSize;
    auto measure = [&](const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size && produced + i < 4; ++i) sizeField[produced + i] = data[i];
        produced += size;
        if (produced >= 4) declared = std::min<std::uint64_t>(be32(sizeField), kMaxProfileSize);
        if (produced > declared) fail("iCCP: profile larger than its header says");
    };
    while (mBodyLeft > 0) {
        std::size_t step = std::min<std::size_t>(mBodyLeft, mScratch.size());
        readBody(mScratch.data(), step);
        inflater.feed(mScratch.data(), step, measure);
    }
    if (!inflater.finished()) fail("iCCP: compressed profile cut short");
    if (produced < 132) fail("iCCP: profile too short");
    if (produced != declared) fail("iCCP: profile shorter than its header says");
    endChunk();
}

void ChunkStream::handleAnimationControl() {
    // acTL after the image data does not make an animation: skip it.
    if (mSeenImageData) {
        skipBody();
        endChunk();
        return;
    }
    if (mAnimation) fail("acTL: duplicate chunk");
    readFixedBody(8);
    std::uint32_t frames = be32(mSmall.data()), plays = be32(mSmall.data() + 4);
    if (frames == 0 || frames > kMaxPngNumber) fail("acTL: invalid frame count " + std::to_string(frames));
    if (plays > kMaxPngNumber) fail("acTL: invalid play count");
    mAnimation = std::make_unique<Animation>();
    mAnimation->frameCount = frames;
}

void ChunkStream::handleFrameControl() {
    if (!mAnimation) {
        skipBody();
        endChunk();
        return;
    }
    readFixedBody(26);
    const std::uint8_t* d = mSmall.data();
    Animation& a = *mAnimation;
    a.checkSequence(be32(d), "fcTL");
    std::uint32_t width = be32(d + 4), height = be32(d + 8), x = be32(d + 12), y = be32(d + 16);
    const Header& h = mInfo.header;
    if (width == 0 || height == 0 || width > kMaxPngNumber || height > kMaxPngNumber) fail("fcTL: invalid frame size");
    if (std::uint64_t(x) + width > h.width || std::uint64_t(y) + height > h.height)
        fail("fcTL: frame outside the image");
    if (d[24] > 2) fail("fcTL: invalid dispose operation " + std::to_string(d[24]));
    if (d[25] > 1) fail("fcTL: invalid blend operation " + std::to_string(d[25]));
    if (a.framesSeen == a.frameCount) fail("fcTL: more frames than acTL announced");
    a.finishFrame();
    if (!mSeenImageData) {
        // The default image is the first frame: the whole image, IDAT rows.
        if (a.framesSeen > 0) fail("fcTL: two frames ahead of IDAT");
        if (x != 0 || y != 0 || width != h.width || height != h.height)
            fail("fcTL: the first frame must cover the whole image");
    } else {
        a.frame.emplace(int(a.framesSeen), planRows(h, width, height));
    }
    ++a.framesSeen;
}

void ChunkStream::handleFrameData() {
    if (!mAnimation) {
        skipBody();
        endChunk();
        return;
    }
    Animation& a = *mAnimation;
    if (mBodyLeft < 4) fail("fdAT: invalid length " + std::to_string(mBodyLeft));
    std::uint8_t number[4];
    readBody(number, 4);
    a.checkSequence(be32(number), "fdAT");
    if (!a.frame) fail("fdAT: no fcTL before it");
    while (mBodyLeft > 0) {
        std::size_t step = std::min<std::size_t>(mBodyLeft, mScratch.size());
        readBody(mScratch.data(), step);
        a.frame->inflater.feed(mScratch.data(), step,
                               [&](const std::uint8_t* data, std::size_t size) { a.frame->take(data, size); });
    }
    endChunk();
}

}  // namespace stegdrop::png
