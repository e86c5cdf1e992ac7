#pragma once
// The chunk layer of PNG reading.
//
// libpng disagrees with what load promises in several places: it only warns
// on a bad CRC in an ancillary chunk, refuses unknown critical chunks, wants
// an IEND, does not know APNG frame chunks, and would apply gAMA, sRGB or
// iCCP if we asked for any conversion. So we walk the chunk stream ourselves,
// check every chunk, and hand libpng a reduced stream holding only what it
// needs to decode the pixels: the signature, IHDR, PLTE (palette images),
// the image data and an IEND. The image data is inflated here, so the whole
// zlib stream is checked however it is cut into IDAT chunks, and reaches
// libpng as stored deflate blocks; libpng unfilters the rows.
//
// Everything is read through the FILE as it goes; nothing past IEND is read.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace stegdrop::png {

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    std::uint8_t interlace = 0;
};

// Samples per pixel of a PNG colour type (0, 2, 3, 4, 6).
int samplesPerPixel(int colourType);

// Bytes of one unfiltered row of `width` pixels, without the filter byte.
std::uint64_t rowBytes(const Header& header, std::uint64_t width);

// What the chunks ahead of the image data say about turning stored samples
// into RGBA.
struct PixelInfo {
    Header header;
    int paletteSize = 0;  // PLTE entries
    std::array<std::uint8_t, 256 * 3> palette{};
    int alphaCount = 0;  // tRNS entries (palette images)
    std::array<std::uint8_t, 256> alpha{};
    bool hasKey = false;                 // tRNS of a grey or RGB image
    std::array<std::uint16_t, 3> key{};  // grey in [0]; red, green, blue
};

struct Animation;
struct ImageData;
struct RowPrefetch;

// Reads one PNG file chunk by chunk. Every method throws PNGError with a
// message naming the chunk at fault.
class ChunkStream {
public:
    ChunkStream(std::FILE* file, std::uint64_t fileSize);
    ~ChunkStream();
    ChunkStream(const ChunkStream&) = delete;
    ChunkStream& operator=(const ChunkStream&) = delete;

    // Checks the signature and every chunk up to the first IDAT.
    void readHead();
    const PixelInfo& pixelInfo() const { return mInfo; }

    // The reduced stream for libpng, `size` bytes of it. Chunks met between
    // IDATs are checked on the way.
    void read(std::uint8_t* out, std::size_t size);

    // After libpng has decoded the image: checks the chunks that follow, up
    // to IEND or the end of the file, and the animation as a whole.
    void readTail();

private:
    bool nextChunk();
    void readRaw(void* out, std::size_t size);
    void readBody(void* out, std::size_t size);
    void skipBody();
    void endChunk();
    std::size_t readSmallBody(std::size_t maxSize);
    void readFixedBody(std::size_t size);
    void readKeyword();
    [[noreturn]] void fail(const std::string& what) const;

    void handleChunk();
    void handleHeader();
    void handlePalette();
    void handleTransparency();
    void handleBackground();
    void handleSignificantBits();
    void handleIccProfile();
    void handleSuggestedPalette();
    void handleTime();
    void handleAnimationControl();
    void handleFrameControl();
    void handleFrameData();
    void queueBlockStart(bool first);
    void queueAfterBlock();
    void takeRows(std::uint8_t* out, std::size_t size);
    void prefetchRows();
    void stopPrefetch();
    bool refillImageData();
    void finishImageData();

    std::FILE* mFile;
    std::uint64_t mFileSize;
    std::uint64_t mOffset = 0;

    // The chunk being read.
    std::uint32_t mType = 0;
    std::uint32_t mBodyLeft = 0;
    std::uint32_t mCrc = 0;

    PixelInfo mInfo;
    bool mSeenPalette = false;
    bool mSeenTransparency = false;
    bool mSeenImageData = false;
    bool mEnded = false;
    std::unique_ptr<Animation> mAnimation;

    // What libpng reads next: `mPending` first, then the rows of the
    // current stored block; IEND once every row has been served.
    std::unique_ptr<ImageData> mImageData;
    // The rows inflated ahead on a thread of their own (see png_chunks.cpp).
    std::unique_ptr<RowPrefetch> mPrefetch;
    std::vector<std::uint8_t> mPending;
    std::size_t mPendingPos = 0;
    bool mImageServed = false;

    std::array<std::uint8_t, 1024> mSmall{};
    std::vector<std::uint8_t> mScratch;
};

}  // namespace stegdrop::png
