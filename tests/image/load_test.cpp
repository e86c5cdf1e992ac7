/*
 * Tests the PNG loader in both its forms: load returns a whole 8-bit RGBA Image, and loadRows
 * hands RGBA rows to a callback. The files are assembled byte by byte with the png_builder
 * helpers. makeSamples and expectedRgba model the conversion on their own for every colour type
 * and depth, and the same samples are checked plain, interlaced and row by row. Further tests
 * cover transparency keys and palettes, chunks that must be tolerated, animated files, a table of
 * broken files that must each fail with one PNGError line on standard output, large images
 * inflated ahead, and random damage that may only end in an image or a PNGError.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/image.h"
#include "runtime/errors.h"
#include "tests/image/png_builder.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::chunk;
using testing::ihdrData;
using testing::kPngSignature;
using testing::pngFile;
using testing::SampleImage;
using testing::TempDir;
using testing::zlibCompress;
using Bytes = std::vector<std::uint8_t>;

// Writes the bytes to a file in dir, f.png unless named, overwriting it on each call, and loads
// it.
Image loadBytes(const TempDir& dir, const std::string& bytes, const std::string& name = "f.png") {
    return load(dir.write(name, bytes));
}

// What loadRows hands on, row after row, checked for the width it gives.
std::vector<std::uint8_t> rowsOf(const std::string& path, std::uint32_t width) {
    std::vector<std::uint8_t> rows;
    // loadRows calls back once per output row with that row's RGBA bytes and the width.
    loadRows(path, [&](const std::uint8_t* rgba, std::uint32_t w) {
        EXPECT_EQ(w, width);
        rows.insert(rows.end(), rgba, rgba + std::size_t(w) * 4);
    });
    return rows;
}

// Samples that walk through the whole range of the depth, different per
// channel, so a swapped channel or a wrong shift shows.
SampleImage makeSamples(int colourType, int depth, std::uint32_t width, std::uint32_t height) {
    SampleImage image{width, height, colourType, depth, {}};
    // The largest sample at this depth: 15 at depth 4, 0xFFFF at depth 16.
    const std::uint32_t top = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    for (std::uint32_t i = 0; i < width * height * std::uint32_t(image.channels()); ++i)
        image.samples.push_back(std::uint16_t((i * 7919u + i / 3 * 104729u) % (top + 1)));
    return image;
}

// The conversion to 8-bit RGBA, written out from its table.
Bytes expectedRgba(const SampleImage& s, const std::string& plte = "", const std::string& trns = "") {
    Bytes out;
    // Depths below 16 scale by 255 / (2^depth - 1), so a 2-bit 1 gives 255 / 3 = 85. At depth 16
    // the high byte is kept, so 0x12FF gives 0x12.
    auto eight = [&](std::uint16_t v) -> std::uint8_t {
        if (s.depth == 16) return std::uint8_t(v >> 8);
        return std::uint8_t(v * 255 / ((1u << s.depth) - 1));
    };
    // Entry i of a grey or RGB tRNS key is a big-endian 16-bit value, compared with the whole
    // sample and not with its scaled byte.
    auto key = [&](int i) { return std::uint16_t(std::uint8_t(trns[2 * i]) << 8 | std::uint8_t(trns[2 * i + 1])); };
    for (std::uint32_t y = 0; y < s.height; ++y) {
        for (std::uint32_t x = 0; x < s.width; ++x) {
            auto v = [&](int c) { return s.at(x, y, c); };
            // PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, and 6 RGBA in the
            // default branch.
            switch (s.colourType) {
            case 0: {
                std::uint8_t g = eight(v(0));
                bool clear = !trns.empty() && v(0) == key(0);
                out.insert(out.end(), {g, g, g, std::uint8_t(clear ? 0 : 255)});
                break;
            }
            case 2: {
                bool clear = !trns.empty() && v(0) == key(0) && v(1) == key(1) && v(2) == key(2);
                out.insert(out.end(), {eight(v(0)), eight(v(1)), eight(v(2)), std::uint8_t(clear ? 0 : 255)});
                break;
            }
            case 3: {
                std::size_t index = v(0);
                // An index past the palette's end becomes a fully transparent black pixel.
                if (index * 3 >= plte.size()) {
                    out.insert(out.end(), {0, 0, 0, 0});
                } else {
                    // Palette entries beyond the length of the tRNS chunk stay opaque.
                    std::uint8_t a = index < trns.size() ? std::uint8_t(trns[index]) : 255;
                    out.insert(out.end(), {std::uint8_t(plte[3 * index]), std::uint8_t(plte[3 * index + 1]),
                                           std::uint8_t(plte[3 * index + 2]), a});
                }
                break;
            }
            case 4:
                out.insert(out.end(), {eight(v(0)), eight(v(0)), eight(v(0)), eight(v(1))});
                break;
            default:
                out.insert(out.end(), {eight(v(0)), eight(v(1)), eight(v(2)), eight(v(3))});
                break;
            }
        }
    }
    return out;
}

// 256 entries of three bytes, each with a distinct first byte, so a wrong index picks a visibly
// wrong colour.
std::string fullPalette() {
    std::string plte;
    for (int i = 0; i < 256; ++i) plte += {char(i), char(255 - i), char(i * 3)};
    return plte;
}

// Every colour type and bit depth, plain and interlaced, at sizes that leave
// some Adam7 passes empty (1 x 1, 3 x 2, 1 x 7) and fill all of them (13 x 11).
struct FormatCase {
    int colourType;
    int depth;
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, LoadsAsRgbaAndTheInterlacedTwinMatches) {
    const FormatCase format = GetParam();
    TempDir dir;
    for (auto [w, h] : {std::pair{1u, 1u}, {3u, 2u}, {1u, 7u}, {13u, 11u}}) {
        SampleImage samples = makeSamples(format.colourType, format.depth, w, h);
        // 3 << depth bytes is one entry for each reachable index: 6 bytes (two entries) at depth
        // 1, 768 bytes at depth 8.
        std::string plte = format.colourType == 3 ? fullPalette().substr(0, 3 << format.depth) : "";
        std::string extra = plte.empty() ? "" : chunk("PLTE", plte);
        // The same samples, saved plain and Adam7-interlaced, must load to the same pixels.
        Image plain = loadBytes(dir, pngFile(samples, false, extra));
        Image interlaced = loadBytes(dir, pngFile(samples, true, extra));
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        EXPECT_EQ(plain.width, std::int32_t(w));
        EXPECT_EQ(plain.height, std::int32_t(h));
        EXPECT_EQ(plain.channels, 4);
        EXPECT_EQ(plain.format, 0);
        EXPECT_EQ(plain.data, expectedRgba(samples, plte));
        EXPECT_EQ(interlaced.data, plain.data);
        // The row-by-row reader must hand back the same bytes for the plain file and for the
        // interlaced one.
        EXPECT_EQ(rowsOf(dir.write("p.png", pngFile(samples, false, extra)), w), plain.data);
        EXPECT_EQ(rowsOf(dir.write("i.png", pngFile(samples, true, extra)), w), plain.data);
    }
}

// These fifteen pairs are every colour type and bit depth combination that the PNG standard
// allows.
INSTANTIATE_TEST_SUITE_P(Image, EveryFormat,
                         ::testing::Values(FormatCase{0, 1}, FormatCase{0, 2}, FormatCase{0, 4}, FormatCase{0, 8},
                                           FormatCase{0, 16}, FormatCase{2, 8}, FormatCase{2, 16}, FormatCase{3, 1},
                                           FormatCase{3, 2}, FormatCase{3, 4}, FormatCase{3, 8}, FormatCase{4, 8},
                                           FormatCase{4, 16}, FormatCase{6, 8}, FormatCase{6, 16}),
                         [](const auto& info) {
                             return "type" + std::to_string(info.param.colourType) + "_depth" +
                                    std::to_string(info.param.depth);
                         });

TEST(Load, LowGreyDepthsScaleToFullBytes) {
    TempDir dir;
    // Builds a one-row grey image of the given depth and returns the red byte of each pixel.
    auto firstPixels = [&](int depth, std::vector<std::uint16_t> values) {
        SampleImage s{std::uint32_t(values.size()), 1, 0, depth, values};
        Image image = loadBytes(dir, pngFile(s));
        std::vector<int> reds;
        for (std::size_t i = 0; i < values.size(); ++i) reds.push_back(image.data[4 * i]);
        return reds;
    };
    EXPECT_THAT(firstPixels(1, {0, 1}), ::testing::ElementsAre(0, 255));
    EXPECT_THAT(firstPixels(2, {0, 1, 2, 3}), ::testing::ElementsAre(0, 85, 170, 255));
    // 4-bit steps scale by 255 / 15 = 17, so 14 gives 238.
    EXPECT_THAT(firstPixels(4, {0, 1, 14, 15}), ::testing::ElementsAre(0, 17, 238, 255));
}

TEST(Load, SixteenBitSamplesGiveTheirHighByteWithoutRounding) {
    TempDir dir;
    SampleImage s{2, 1, 6, 16, {0x12FF, 0x3480, 0x567F, 0xFF80, 0x0001, 0x00FF, 0xFE01, 0x80FF}};
    // 0x12FF keeps 0x12 and does not round up to 0x13; 0xFF80 keeps 0xFF.
    EXPECT_EQ(loadBytes(dir, pngFile(s)).data, (Bytes{0x12, 0x34, 0x56, 0xFF, 0x00, 0x00, 0xFE, 0x80}));
}

TEST(Load, GreyKeyMakesExactlyMatchingSamplesTransparent) {
    TempDir dir;
    // 4-bit key 15: the samples 15 (white) become transparent.
    SampleImage grey4{4, 1, 0, 4, {15, 14, 15, 0}};
    Image a = loadBytes(dir, pngFile(grey4, false, chunk("tRNS", testing::be16(15))));
    // The middle sample, 14, scales to 14 * 17 = 238 and stays opaque.
    EXPECT_EQ(a.data, (Bytes{255, 255, 255, 0, 238, 238, 238, 255, 255, 255, 255, 0, 0, 0, 0, 255}));

    // 16-bit key: the whole sample counts, not its high byte.
    SampleImage grey16{3, 1, 0, 16, {0x1234, 0x12FF, 0x1234}};
    Image b = loadBytes(dir, pngFile(grey16, true, chunk("tRNS", testing::be16(0x1234))));
    // 0x12FF shares the key's high byte but not its low byte, so it stays opaque; this file is
    // also interlaced.
    EXPECT_EQ(b.data, (Bytes{0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255, 0x12, 0x12, 0x12, 0}));
}

TEST(Load, RgbKeyComparesAllThreeWholeSamples) {
    TempDir dir;
    SampleImage rgb8{3, 1, 2, 8, {10, 20, 30, 10, 20, 31, 10, 20, 30}};
    std::string key8 = testing::be16(10) + testing::be16(20) + testing::be16(30);
    // The middle pixel differs from the key only in blue, 31 against 30, and stays opaque.
    EXPECT_EQ(loadBytes(dir, pngFile(rgb8, false, chunk("tRNS", key8))).data,
              (Bytes{10, 20, 30, 0, 10, 20, 31, 255, 10, 20, 30, 0}));

    SampleImage rgb16{2, 1, 2, 16, {0x0A00, 0x1400, 0x1E00, 0x0A00, 0x1400, 0x1E01}};
    std::string key16 = testing::be16(0x0A00) + testing::be16(0x1400) + testing::be16(0x1E00);
    // 0x1E01 differs from the key only in its low byte, which the 8-bit output drops, yet the
    // pixel stays opaque.
    EXPECT_EQ(loadBytes(dir, pngFile(rgb16, false, chunk("tRNS", key16))).data,
              (Bytes{10, 20, 30, 0, 10, 20, 30, 255}));
}

TEST(Load, PaletteWithPartialTransparencyAndAnIndexPastTheEnd) {
    TempDir dir;
    std::string plte = std::string("\x10\x20\x30", 3) + std::string("\x40\x50\x60", 3) + std::string("\x70\x80\x90", 3);
    std::string trns("\x00\x80", 2);  // entry 2 not reached: opaque
    SampleImage s{5, 1, 3, 8, {0, 1, 2, 3, 255}};
    Image image = loadBytes(dir, pngFile(s, false, chunk("PLTE", plte) + chunk("tRNS", trns)));
    // Indexes 3 and 255 lie past the three-entry palette and give all-zero pixels.
    EXPECT_EQ(image.data,
              (Bytes{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0x80, 0x70, 0x80, 0x90, 255, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A palette longer than a 1-bit index can reach is accepted as it is.
    SampleImage oneBit{2, 1, 3, 1, {1, 0}};
    EXPECT_EQ(loadBytes(dir, pngFile(oneBit, false, chunk("PLTE", plte))).data,
              (Bytes{0x40, 0x50, 0x60, 255, 0x10, 0x20, 0x30, 255}));
}

// Chunks load must read past or put up with.
TEST(Load, AcceptsWhatTheChunkRulesAllow) {
    TempDir dir;
    SampleImage s = makeSamples(2, 8, 4, 3);
    // Filtered rows for a 4 x 3 RGB image, compressed once and reused in every variant below.
    const std::string raw = testing::scanlines(s, false);
    const std::string zipped = zlibCompress(raw);
    const std::string head = kPngSignature + chunk("IHDR", ihdrData(4, 3, 8, 2));
    const Bytes expected = expectedRgba(s);

    // No IEND: the file ends after the last IDAT.
    EXPECT_EQ(loadBytes(dir, head + chunk("IDAT", zipped)).data, expected);
    // Anything after IEND is never looked at.
    EXPECT_EQ(loadBytes(dir, head + chunk("IDAT", zipped) + chunk("IEND", "") + "garbage\xff\xff\xff\xff").data,
              expected);
    // The zlib stream split over three IDATs, with other chunks between.
    std::string split = head + chunk("IDAT", zipped.substr(0, 5)) + chunk("tEXt", std::string("a\0b", 3)) +
                        chunk("IDAT", zipped.substr(5, 7)) + chunk("IDAT", zipped.substr(12)) + chunk("IEND", "");
    EXPECT_EQ(loadBytes(dir, split).data, expected);
    // One byte per IDAT, as some encoders write: the chunk that completes
    // the last row is followed by the stream's tail (the final block's end,
    // the Adler-32) in chunks of its own.
    std::string bytewise = head;
    for (char byte : zipped) bytewise += chunk("IDAT", std::string(1, byte));
    EXPECT_EQ(loadBytes(dir, bytewise + chunk("IEND", "")).data, expected);
    // Unknown chunks, critical letters included; text chunks whatever they
    // hold; colour-space chunks that change nothing.
    std::string iccp = "icc" + std::string(1, '\0') + '\0' + zlibCompress(testing::be32(200) + std::string(196, 'x'));
    // PLTE is allowed in an RGB image as a suggestion, sBIT gives one value per RGB channel, bKGD
    // holds three 16-bit values, and sPLT names p at depth 8 with two 6-byte entries. ABCD and
    // abcD are unknown chunks, the first before IDAT and the second after it.
    std::string extras = chunk("ABCD", "whatever") + chunk("zTXt", "not even a keyword") +
                         chunk("iTXt", std::string(3, '\0')) + chunk("gAMA", testing::be32(100000)) +
                         chunk("sRGB", "\x01") + chunk("iCCP", iccp) + chunk("sBIT", "\x05\x06\x07") +
                         chunk("pHYs", testing::be32(2835) + testing::be32(2835) + '\x01') +
                         chunk("tIME", testing::be16(2020) + "\x0c\x1f\x17\x3b\x3c") + chunk("PLTE", "\x01\x02\x03") +
                         chunk("hIST", testing::be16(7)) + chunk("bKGD", std::string(6, '\0')) +
                         chunk("sPLT", std::string("p\0\x08", 3) + std::string(12, 'x'));
    EXPECT_EQ(loadBytes(dir, head + extras + chunk("IDAT", zipped) + chunk("abcD", "late") + chunk("IEND", "")).data,
              expected);
}

std::string frameControl(std::uint32_t sequence, std::uint32_t w, std::uint32_t h, std::uint32_t x = 0,
                         std::uint32_t y = 0, int dispose = 0, int blend = 0) {
    // The fcTL data is the sequence number, the frame's width and height, its x and y offsets, a
    // delay of 1/10, and the dispose and blend bytes.
    return chunk("fcTL", testing::be32(sequence) + testing::be32(w) + testing::be32(h) + testing::be32(x) +
                             testing::be32(y) + testing::be16(1) + testing::be16(10) + char(dispose) + char(blend));
}

std::string frameData(std::uint32_t sequence, const std::string& zipped) {
    // fdAT data is its sequence number followed by a piece of zlib stream.
    return chunk("fdAT", testing::be32(sequence) + zipped);
}

TEST(Load, AnimatedPngLoadsAsItsDefaultImage) {
    TempDir dir;
    SampleImage s = makeSamples(6, 8, 6, 5);
    SampleImage frame = makeSamples(6, 8, 3, 2);
    std::string zipped = zlibCompress(testing::scanlines(s, false));
    std::string frameZipped = zlibCompress(testing::scanlines(frame, false));
    std::string head = kPngSignature + chunk("IHDR", ihdrData(6, 5, 8, 6));
    // The default image is the first frame...
    std::string withIdatFrame = head + chunk("acTL", testing::be32(2) + testing::be32(0)) + frameControl(0, 6, 5) +
                                chunk("IDAT", zipped) + frameControl(1, 3, 2, 3, 3) +
                                frameData(2, frameZipped.substr(0, 4)) + frameData(3, frameZipped.substr(4)) +
                                chunk("IEND", "");
    EXPECT_EQ(loadBytes(dir, withIdatFrame).data, expectedRgba(s));
    // ...or not part of the animation at all.
    std::string withoutIdatFrame = head + chunk("acTL", testing::be32(1) + testing::be32(0)) + chunk("IDAT", zipped) +
                                   frameControl(0, 3, 2, 1, 1) + frameData(1, frameZipped) + chunk("IEND", "");
    EXPECT_EQ(loadBytes(dir, withoutIdatFrame).data, expectedRgba(s));
}

TEST(Load, FileThatCannotBeOpenedThrowsIOErrorAndPrintsNothing) {
    TempDir dir;
    ::testing::internal::CaptureStdout();
    try {
        load(dir / "missing.png");
        ADD_FAILURE() << "no error";
    } catch (const IOError& error) {
        EXPECT_EQ(error.message(), "cannot open: " + (dir / "missing.png"));
    }
    EXPECT_THROW(load(dir.path()), IOError);  // a folder
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    EXPECT_THROW(load(dir / "fifo.png"), IOError);  // would block until a writer came
    // Unlike a PNGError, an IOError prints nothing to standard output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Every way a file can fail to load: a PNGError whose message says why,
// printed first as one line on standard output.
struct BadFile {
    const char* name;
    std::string bytes;
    const char* message;              // part of the expected message
    std::string (*make)() = nullptr;  // big files are made when the case runs
};

// gtest prints each case by its name, not its bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, FailWithOneLineOnStandardOutput) {
    TempDir dir;
    std::string path = dir.write("bad.png", GetParam().make ? GetParam().make() : GetParam().bytes);
    ::testing::internal::CaptureStdout();
    std::string message;
    try {
        load(path);
    } catch (const PNGError& error) {
        message = error.message();
        EXPECT_EQ(error.typeName(), "PNGError");
    }
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(message, ::testing::HasSubstr(GetParam().message));
    // The message is printed exactly once, as the whole of standard output, ending in one newline.
    EXPECT_EQ(printed, message + "\n");

    // Reading row by row fails the same way.
    ::testing::internal::CaptureStdout();
    try {
        loadRows(path, [](const std::uint8_t*, std::uint32_t) {});
        ADD_FAILURE() << "loadRows accepted it";
    } catch (const PNGError& error) {
        // loadRows must fail with the very same message and print it the same way.
        EXPECT_EQ(error.message(), message);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), printed);
}

// IHDR for an 8-bit RGB image, 2 x 2 unless other sizes are given.
std::string rgbHead(std::uint32_t w = 2, std::uint32_t h = 2) {
    return kPngSignature + chunk("IHDR", ihdrData(w, h, 8, 2));
}
// Two rows of two RGB pixels, filter byte 0.
const std::string kRaw2x2(2 * 7, '\0');
// kRaw2x2 compressed: each row is a filter byte and 2 * 3 sample bytes, 7 bytes in all, and there
// are two rows.
std::string rgbIdat() { return chunk("IDAT", zlibCompress(kRaw2x2)); }

std::string withBadAdler() {
    std::string zipped = zlibCompress(kRaw2x2);
    // The last four bytes of a zlib stream are its Adler-32, so flipping bits in the final byte
    // breaks only that check.
    zipped.back() = char(zipped.back() ^ 0x55);
    return rgbHead() + chunk("IDAT", zipped) + chunk("IEND", "");
}

// A chunk length of 0x80000000 (2^31), one past the largest PNG allows. The 64 bytes after it are
// never reached.
std::string bigLength() { return rgbHead() + testing::be32(0x80000000u) + "IDAT" + std::string(64, '\0'); }

// A valid 2 x 2 RGB file with one extra chunk before IDAT, so only that chunk can fail.
std::string ancillary(const std::string& type, const std::string& data) {
    return rgbHead() + chunk(type, data) + rgbIdat() + chunk("IEND", "");
}

std::string paletteFile(const std::string& extra) {
    // A 2 x 2 palette image: two rows of a filter byte and two index bytes make 6 bytes.
    return kPngSignature + chunk("IHDR", ihdrData(2, 2, 8, 3)) + extra +
           chunk("IDAT", zlibCompress(std::string(2 * 3, '\0'))) + chunk("IEND", "");
}

std::string animated(const std::string& chunksAfterIdat, std::uint32_t frames = 2) {
    // An animated 2 x 2 RGB file whose IDAT is frame 0. acTL announces frames, and the caller adds
    // the rest after IDAT.
    return rgbHead() + chunk("acTL", testing::be32(frames) + testing::be32(0)) + frameControl(0, 2, 2) + rgbIdat() +
           chunksAfterIdat + chunk("IEND", "");
}

std::string iccpWith(std::uint32_t declared, std::size_t actual) {
    // The profile name icc, its NUL and compression method 0, then zlib data whose first four
    // bytes declare declared while the profile holds actual bytes.
    return "icc" + std::string(2, '\0') + zlibCompress(testing::be32(declared) + std::string(actual - 4, 'x'));
}

// A 1 x 1 frame at (1, 1) with sequence 1; its data is one filter byte and three RGB bytes.
const std::string kFrame1 = frameControl(1, 1, 1, 1, 1);
const std::string kFrame1Data = zlibCompress(std::string(1 + 3, '\0'));

// Each case names what the loader must say. 100000 x 100000 RGBA is far past 2^30 bytes, colour
// type 5 does not exist, and palette images cannot be 16-bit nor RGB 4-bit. Filter types run from
// 0 to 4, so 9 and 7 fail. A 1 x 1 frame needs 4 bytes, so 9 are too many and 2 too few. Dispose
// ops run from 0 to 2, and a 2 x 2 frame at x 1 leaves the 2-wide canvas.
INSTANTIATE_TEST_SUITE_P(
    Image, BadFiles,
    ::testing::Values(
        BadFile{"empty", "", "empty"},
        BadFile{"jpeg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20), "no PNG signature"},
        BadFile{"short_signature", kPngSignature.substr(0, 5), "no PNG signature"},
        BadFile{"signature_only", kPngSignature, "missing IHDR"},
        BadFile{"first_chunk_not_ihdr", kPngSignature + chunk("gAMA", testing::be32(1)), "not IHDR"},
        BadFile{"no_idat", rgbHead() + chunk("IEND", ""), "missing IDAT"},
        BadFile{"ihdr_crc", kPngSignature + testing::chunkWithBadCrc("IHDR", ihdrData(2, 2, 8, 2)) + rgbIdat(), "IHDR: CRC"},
        BadFile{"ancillary_crc", rgbHead() + testing::chunkWithBadCrc("tIME", std::string(7, '\x01')) + rgbIdat(),
                "tIME: CRC mismatch"},
        BadFile{"text_crc", rgbHead() + testing::chunkWithBadCrc("tEXt", "a"), "tEXt: CRC mismatch"},
        BadFile{"idat_crc", rgbHead() + testing::chunkWithBadCrc("IDAT", zlibCompress(kRaw2x2)), "IDAT: CRC mismatch"},
        BadFile{"crc_after_image", rgbHead() + rgbIdat() + testing::chunkWithBadCrc("zzZz", "x"), "CRC mismatch"},
        BadFile{"length_2_to_31", bigLength(), "2^31 or more"},
        BadFile{"truncated_chunk", (rgbHead() + rgbIdat()).substr(0, 45), "truncated"},
        BadFile{"truncated_header", rgbHead() + rgbIdat() + std::string(3, '\0'), "truncated chunk header"},
        BadFile{"huge_header", kPngSignature + chunk("IHDR", ihdrData(100000, 100000, 8, 6)) + rgbIdat(),
                "the limit is 1073741824 bytes"},
        // Under the size limit, but far more samples than a file this small
        // can inflate to: refused before a gigabyte is allocated.
        BadFile{"claims_more_than_it_holds", kPngSignature + chunk("IHDR", ihdrData(16384, 16384, 8, 6)) + rgbIdat(),
                "16384 x 16384 pixels cannot fit in a file of"},
        BadFile{"width_zero", kPngSignature + chunk("IHDR", ihdrData(0, 2, 8, 2)) + rgbIdat(), "invalid width"},
        BadFile{"height_2_to_31", kPngSignature + chunk("IHDR", ihdrData(2, 0x80000000u, 8, 2)) + rgbIdat(),
                "invalid height"},
        BadFile{"colour_type_5", kPngSignature + chunk("IHDR", ihdrData(2, 2, 8, 5)) + rgbIdat(), "colour type"},
        BadFile{"palette_16_bit", kPngSignature + chunk("IHDR", ihdrData(2, 2, 16, 3)) + rgbIdat(), "bit depth"},
        BadFile{"rgb_4_bit", kPngSignature + chunk("IHDR", ihdrData(2, 2, 4, 2)) + rgbIdat(), "bit depth"},
        BadFile{"interlace_2", kPngSignature + chunk("IHDR", ihdrData(2, 2, 8, 2, 2)) + rgbIdat(), "interlace"},
        BadFile{"compression_1",
                kPngSignature + chunk("IHDR", testing::be32(2) + testing::be32(2) + std::string("\x08\x02\x01\x00\x00", 5)) + rgbIdat(),
                "compression method"},
        BadFile{"bad_adler", withBadAdler(), "incorrect data check"},
        BadFile{"bad_adler_in_last_idat", "", "incorrect data check", [] {
                    // The Adler-32 is damaged and sits alone in the last IDAT, so the check must
                    // wait until every IDAT has been read.
                    std::string zipped = zlibCompress(kRaw2x2);
                    zipped.back() = char(zipped.back() ^ 0x55);
                    return rgbHead() + chunk("IDAT", zipped.substr(0, zipped.size() - 4)) +
                           chunk("IDAT", zipped.substr(zipped.size() - 4)) + chunk("IEND", "");
                }},
        BadFile{"stream_without_adler", "", "cut short", [] {
                    // Drops the last two bytes, so the stream ends inside its Adler-32.
                    std::string zipped = zlibCompress(kRaw2x2);
                    return rgbHead() + chunk("IDAT", zipped.substr(0, zipped.size() - 2));
                }},
        BadFile{"too_little_data", rgbHead(2, 3) + rgbIdat() + chunk("IEND", ""), "not enough image data"},
        BadFile{"too_much_data", rgbHead(2, 1) + rgbIdat() + chunk("IEND", ""), "image data"},
        BadFile{"data_after_zlib_end", rgbHead() + chunk("IDAT", zlibCompress(kRaw2x2) + "junk"), "compress"},
        BadFile{"idat_after_image", rgbHead() + rgbIdat() + chunk("tEXt", "a") + rgbIdat(),
                "after the end of the compressed stream"},
        BadFile{"bomb", "", "image data", [] { return rgbHead(1, 1) + chunk("IDAT", zlibCompress(std::string(50 << 20, '\0'), 9)); }},
        BadFile{"bad_filter_type", rgbHead() + chunk("IDAT", zlibCompress(std::string(14, '\x09'))), "filter"},
        BadFile{"missing_plte", paletteFile(""), "missing PLTE"},
        BadFile{"plte_not_multiple_of_3", paletteFile(chunk("PLTE", "abcd")), "PLTE: invalid length"},
        BadFile{"plte_too_long", paletteFile(chunk("PLTE", std::string(257 * 3, 'x'))), "PLTE: invalid length"},
        BadFile{"trns_longer_than_plte", paletteFile(chunk("PLTE", "abc") + chunk("tRNS", "ab")), "tRNS"},
        BadFile{"trns_before_plte", paletteFile(chunk("tRNS", "a") + chunk("PLTE", "abc")), "tRNS: no PLTE"},
        BadFile{"trns_with_alpha",
                kPngSignature + chunk("IHDR", ihdrData(1, 1, 8, 6)) + chunk("tRNS", std::string(2, '\0')) +
                    chunk("IDAT", zlibCompress(std::string(5, '\0'))),
                "alpha channel"},
        BadFile{"trns_grey_wrong_size",
                kPngSignature + chunk("IHDR", ihdrData(1, 1, 8, 0)) + chunk("tRNS", std::string(6, '\0')) +
                    chunk("IDAT", zlibCompress(std::string(2, '\0'))),
                "tRNS: invalid length"},
        BadFile{"plte_after_idat", rgbHead() + rgbIdat() + chunk("PLTE", "abc"), "PLTE: after IDAT"},
        BadFile{"second_ihdr", rgbHead() + chunk("IHDR", ihdrData(2, 2, 8, 2)) + rgbIdat(), "IHDR: duplicate"},
        BadFile{"gama_zero", ancillary("gAMA", testing::be32(0)), "gAMA"},
        BadFile{"gama_short", ancillary("gAMA", "\x01\x02"), "gAMA: invalid length"},
        BadFile{"srgb_intent_4", ancillary("sRGB", "\x04"), "sRGB"},
        BadFile{"chrm_short", ancillary("cHRM", std::string(31, '\0')), "cHRM: invalid length"},
        BadFile{"chrm_negative", ancillary("cHRM", std::string(4, '\xff') + std::string(28, '\0')), "cHRM"},
        BadFile{"phys_unit_2", ancillary("pHYs", std::string(8, '\0') + '\x02'), "pHYs"},
        BadFile{"time_month_13", ancillary("tIME", testing::be16(2020) + std::string("\x0d\x01\x00\x00\x00", 5)), "tIME"},
        BadFile{"sbit_zero", ancillary("sBIT", std::string("\x08\x00\x08", 3)), "sBIT"},
        BadFile{"sbit_deeper_than_image", ancillary("sBIT", "\x08\x09\x08"), "sBIT"},
        BadFile{"bkgd_too_big", paletteFile(chunk("PLTE", "abc") + chunk("bKGD", "\x01")), "bKGD"},
        BadFile{"hist_without_plte", ancillary("hIST", testing::be16(1)), "hIST"},
        BadFile{"hist_wrong_size", paletteFile(chunk("PLTE", "abcdef") + chunk("hIST", testing::be16(1))), "hIST"},
        BadFile{"splt_depth_7", ancillary("sPLT", std::string("p\0\x07", 3) + std::string(12, 'x')), "sPLT"},
        BadFile{"splt_ragged", ancillary("sPLT", std::string("p\0\x08", 3) + std::string(7, 'x')), "sPLT"},
        BadFile{"iccp_not_zlib", ancillary("iCCP", std::string("icc\0\0", 5) + "not zlib data"), "iCCP"},
        BadFile{"iccp_no_name", ancillary("iCCP", std::string(2, '\0') + zlibCompress("x")), "iCCP"},
        BadFile{"iccp_bomb", "", "iCCP: profile larger", [] { return ancillary("iCCP", iccpWith(200, 40 << 20)); }},
        BadFile{"iccp_size_mismatch", ancillary("iCCP", iccpWith(300, 200)), "iCCP"},
        BadFile{"actl_zero_frames", animated("", 0), "acTL: invalid frame count"},
        BadFile{"frame_count_mismatch", animated("", 2), "acTL: 2 frames announced, 1 found"},
        BadFile{"fctl_sequence", animated(frameControl(2, 1, 1) + frameData(3, kFrame1Data)), "sequence number"},
        BadFile{"fctl_outside", animated(frameControl(1, 2, 2, 1, 0) + frameData(2, kFrame1Data)), "outside"},
        BadFile{"fctl_dispose_3", animated(frameControl(1, 1, 1, 0, 0, 3) + frameData(2, kFrame1Data)), "dispose"},
        BadFile{"fdat_without_fctl",
                rgbHead() + chunk("acTL", testing::be32(1) + testing::be32(0)) + rgbIdat() + frameData(0, kFrame1Data),
                "fdAT: no fcTL"},
        BadFile{"fdat_bad_zlib", animated(kFrame1 + frameData(2, "garbage!")), "fdAT"},
        BadFile{"fdat_too_much", animated(kFrame1 + frameData(2, zlibCompress(std::string(9, '\0')))), "more image data"},
        BadFile{"fdat_too_little", animated(kFrame1 + frameData(2, zlibCompress(std::string(2, '\0')))),
                "not enough image data"},
        BadFile{"fdat_missing", animated(kFrame1), "not enough image data"},
        BadFile{"fdat_bad_filter", animated(kFrame1 + frameData(2, zlibCompress(std::string(4, '\x07')))),
                "invalid filter type"},
        BadFile{"fdat_crc", animated(kFrame1 + testing::chunkWithBadCrc("fdAT", testing::be32(2) + kFrame1Data)),
                "fdAT: CRC mismatch"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows are inflated ahead of libpng in pieces, on a thread of their own. A
// picture of many pieces comes back whole; where its data is cut short the
// rows before the cut still reach the caller, then the error; and a listener
// that stops the decode early ends it while the inflating runs ahead.
TEST(Load, LargeImagesInflatedAheadKeepTheOrderOfRowsAndFaults) {
    TempDir dir;
    // A 1024 x 1024 RGBA image of random bytes with filter byte 0 on every row, so the loaded
    // pixels equal the raw rows.
    const std::uint32_t width = 1024, height = 1024;
    // A fixed seed keeps the file, and the cut point below, the same on every run.
    std::mt19937 random(7);
    std::string rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows += '\0';
        for (std::uint32_t i = 0; i < width * 4; ++i) rows += char(random());
    }
    // Level 1 on random data leaves the stream close to the raw size, which is what the cut below
    // is sized against.
    const std::string compressed = zlibCompress(rows, 1);
    auto file = [&](const std::string& data) {
        return dir.write("large.png", kPngSignature + chunk("IHDR", ihdrData(width, height, 8, 6)) +
                                          chunk("IDAT", data) + chunk("IEND", ""));
    };

    Image whole = load(file(compressed));
    Bytes expected;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each raw row is 4097 bytes: the filter byte, skipped here, then 4096 pixel bytes.
        const char* row = rows.data() + std::size_t(y) * (width * 4 + 1) + 1;
        expected.insert(expected.end(), row, row + width * 4);
    }
    // EXPECT_TRUE instead of EXPECT_EQ, so a failure does not print two 4 MiB vectors.
    EXPECT_TRUE(whole.data == expected);

    // Cut within the first few pieces, which the inflating thread fills
    // while libpng is still at the first rows.
    const std::size_t cutBytes = 600000;
    const std::string cut = file(compressed.substr(0, cutBytes));
    std::uint32_t rowsSeen = 0;
    ::testing::internal::CaptureStdout();
    try {
        loadRows(cut, [&](const std::uint8_t* rgba, std::uint32_t) {
            // Each arriving row must equal the row at its own index, so the rows come in order and
            // none is skipped.
            EXPECT_EQ(std::memcmp(rgba, expected.data() + std::size_t(rowsSeen) * width * 4, width * 4), 0);
            ++rowsSeen;
        });
        ADD_FAILURE() << "a file cut short loaded";
    } catch (const PNGError& error) {
        // The error names IDAT, where the data ran out.
        EXPECT_THAT(error.what(), ::testing::HasSubstr("IDAT"));
    }
    ::testing::internal::GetCapturedStdout();
    // Random rows barely compress: every row before the cut arrives.
    EXPECT_GE(rowsSeen, cutBytes / (width * 4 + 1) - 2);
    // 600000 bytes hold about 600000 / 4097 = 146 rows. At least 144 must arrive, and, with the
    // stream cut, never all 1024.
    EXPECT_LT(rowsSeen, height);

    FileStamp stamp;
    // A listener that throws Cancelled on its second report must end the decode with Cancelled
    // itself, not with a PNGError.
    EXPECT_THROW(load(file(compressed), stamp,
                      [](std::uint64_t done, std::uint64_t) {
                          if (done == 2) throw Cancelled();
                      }),
                 Cancelled);
}

// Damaged files with valid CRCs reach the decoder proper: every one must end
// in an image or a PNGError, never a crash or another kind of error.
TEST(Load, DamagedFilesFailCleanly) {
    TempDir dir;
    SampleImage s = makeSamples(3, 4, 9, 7);
    // A 9 x 7 palette image at depth 4, interlaced through the last IHDR field, with tRNS and an
    // animation.
    std::vector<std::pair<std::string, std::string>> chunks = {
        {"IHDR", ihdrData(9, 7, 4, 3, 1)},
        {"PLTE", fullPalette().substr(0, 30)},
        {"tRNS", "\x10\x20"},
        {"acTL", testing::be32(1) + testing::be32(0)},
        {"IDAT", zlibCompress(testing::scanlines(s, true))},
        {"fcTL", frameControl(0, 2, 2).substr(8, 26)},
        {"fdAT", testing::be32(1) + zlibCompress(std::string(6, '\0'))},  // three 1-byte Adam7 rows
    };
    // chunk computes fresh CRCs, so every corruption passes the CRC check and reaches the decoder.
    auto build = [&] {
        std::string file = kPngSignature;
        for (auto& [type, data] : chunks) file += chunk(type, data);
        return file + chunk("IEND", "");
    };
    const std::string good = build();
    ASSERT_NO_THROW(loadBytes(dir, good));

    ::testing::internal::CaptureStdout();
    // Loads every prefix of the good file; any exception other than PNGError escapes and fails the
    // test.
    for (std::size_t size = 0; size < good.size(); ++size) {
        try {
            loadBytes(dir, good.substr(0, size));
        } catch (const PNGError&) {
        }
    }
    std::mt19937 random(12345);
    // 400 rounds, each flipping one to three bits in one chunk's data and leaving empty data
    // alone.
    for (int round = 0; round < 400; ++round) {
        auto saved = chunks;
        auto& data = chunks[random() % chunks.size()].second;
        for (int flips = 1 + int(random() % 3); flips > 0 && !data.empty(); --flips)
            data[random() % data.size()] ^= char(1 << (random() % 8));
        try {
            loadBytes(dir, build());
        } catch (const PNGError&) {
        }
        // Restoring the chunks means each round damages a single chunk of an otherwise good file.
        chunks = saved;
    }
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace stegdrop
