/*
 * Checks that save writes PNG files that load back to the same RGBA bytes, and picks a small
 * layout for them. makeImage builds four-byte pixels from a callback. A test saves them into a
 * TempDir, loads them back and reads the header and chunk list with readLayout. Some tests cover
 * random images, 16-bit input, wrong channel counts, single IDAT output and the same bytes at any
 * thread count, cross-checked with libpng's simplified reader. Failure tests force errors with
 * short data, missing folders, empty images or a lowered RLIMIT_FSIZE. They capture stdout and use
 * entryCount to show that an earlier target survives and no temporary file stays behind.
 */
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>

#include "image/image.h"
#include "image/png_write_settings.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "tests/image/png_builder.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

// Pixels are appended row by row, x running fastest, so data ends up width * height * 4 bytes in
// the callback's RGBA order; channels is always 4 and filePath is left unset.
Image makeImage(int width, int height, const std::function<Pixel(int x, int y)>& pixel) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Pixel p = pixel(x, y);
            image.data.insert(image.data.end(), p.begin(), p.end());
        }
    return image;
}

// A repeatable pseudo-random byte for (x, y, salt).
std::uint8_t noise(int x, int y, int salt) {
    // Each of x, y and salt is multiplied by its own constant and the three are xored; the high
    // bits are then folded down and multiplied again, so neighbouring pixels differ. Bits 15 to 22
    // of the result become the byte.
    std::uint32_t v = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(salt) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return std::uint8_t(v >> 15);
}

// Equal red, green and blue; alpha is opaque unless given.
Pixel grey(int level, int alpha = 255) {
    return {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), std::uint8_t(alpha)};
}

// Round trip over pixel buffers chosen to reach every branch of the colour
// statistics, each with the colour type, bit depth and tRNS it must get.
struct RoundTrip {
    const char* name;
    int width;
    int height;
    std::function<Pixel(int, int)> pixel;
    // Expected IHDR colour type, as the PNG standard numbers them: 0 grey, 2 RGB, 3 palette, 4
    // grey with alpha, 6 RGBA.
    int colourType;
    int depth;
    // True when the file must carry a tRNS chunk, either palette alphas or a colour key.
    bool transparencyChunk;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

class SaveRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SaveRoundTrip, GivesBackEveryByteInTheSmallestLayout) {
    const RoundTrip& trip = GetParam();
    TempDir dir;
    Image image = makeImage(trip.width, trip.height, trip.pixel);
    // Saving with a path also stores that path in image.filePath, which the next line checks.
    save(image, dir / "out.png");
    EXPECT_EQ(image.filePath, dir / "out.png");

    Image back = load(dir / "out.png");
    EXPECT_EQ(back.width, trip.width);
    EXPECT_EQ(back.height, trip.height);
    // Compared with EXPECT_TRUE so a failure prints only the message, not both pixel buffers.
    EXPECT_TRUE(back.data == image.data) << "pixels differ";

    testing::FileLayout layout = testing::readLayout(readFile(dir / "out.png"));
    EXPECT_EQ(layout.colourType, trip.colourType);
    EXPECT_EQ(layout.depth, trip.depth);
    // The whole chunk list must match in order: PLTE only for a palette, tRNS after it, then IDAT
    // and IEND, so any extra ancillary chunk fails the case.
    std::vector<std::string> chunks = {"IHDR"};
    if (trip.colourType == 3) chunks.push_back("PLTE");
    if (trip.transparencyChunk) chunks.push_back("tRNS");
    chunks.insert(chunks.end(), {"IDAT", "IEND"});
    EXPECT_EQ(layout.chunks, chunks);
    EXPECT_EQ(dir.entryCount(), 1u);  // no temporary file left behind
}

// Opaque pixels of many colours, mostly noise.
Pixel photo(int x, int y) { return {noise(x, y, 1), noise(x, y, 2), noise(x, y, 3), 255}; }

// One of n colours, in a pattern that shows them all.
Pixel ofColours(int n, int x, int y) {
    // The index cycles through 0..n-1, for example n = 4, x = 1, y = 0 gives i = 7 % 4 = 3 and {3,
    // 252, 33, 255}. For 257 colours, index 256 wraps red to 0 but takes green 77, so it still
    // differs from index 0 ({0, 255, 0}).
    int i = (x * 7 + y * 3) % n;
    return {std::uint8_t(i), std::uint8_t(i < 256 ? 255 - i : 77), std::uint8_t(i * 11), 255};
}

// The name generator turns each case's name into its test name, so one layout can be filtered by
// name.
INSTANTIATE_TEST_SUITE_P(
    Image, SaveRoundTrip,
    ::testing::Values(
        RoundTrip{"opaque_photo", 40, 30, photo, 2, 8, false},
        RoundTrip{"photo_with_semitransparent_pixels", 40, 30,
                  [](int x, int y) { Pixel p = photo(x, y); p[3] = std::uint8_t(252 + (x + y) % 4); return p; }, 6, 8,
                  false},
        RoundTrip{"black_and_white", 20, 9, [](int x, int y) { return grey((x ^ y) & 1 ? 255 : 0); }, 0, 1, false},
        RoundTrip{"grey_in_steps_of_85", 20, 9, [](int x, int y) { return grey((x + y) % 4 * 85); }, 0, 2, false},
        RoundTrip{"grey_in_steps_of_17", 20, 9, [](int x, int y) { return grey((x + y) % 16 * 17); }, 0, 4, false},
        RoundTrip{"grey_any_level", 20, 20, [](int x, int y) { return grey((x * 20 + y) % 256); }, 0, 8, false},
        // Three greys that need 8 bits each fit a 2-bit palette better.
        RoundTrip{"three_odd_greys", 20, 9, [](int x, int) { return grey(10 + x % 3); }, 3, 2, false},
        RoundTrip{"two_colours", 20, 9, [](int x, int y) { return ofColours(2, x, y); }, 3, 1, false},
        RoundTrip{"four_colours", 20, 9, [](int x, int y) { return ofColours(4, x, y); }, 3, 2, false},
        RoundTrip{"sixteen_colours", 20, 9, [](int x, int y) { return ofColours(16, x, y); }, 3, 4, false},
        RoundTrip{"seventeen_colours", 20, 9, [](int x, int y) { return ofColours(17, x, y); }, 3, 8, false},
        RoundTrip{"256_colours", 32, 32, [](int x, int y) { return ofColours(256, x, y); }, 3, 8, false},
        RoundTrip{"257_colours", 32, 32, [](int x, int y) { return ofColours(257, x, y); }, 2, 8, false},
        // Too few pixels for a palette to pay: 2 x colours >= pixels.
        RoundTrip{"few_pixels_many_colours", 4, 2, [](int x, int y) { return ofColours(4, x, y); }, 2, 8, false},
        RoundTrip{"palette_with_partial_alpha", 20, 9,
                  [](int x, int y) { Pixel p = ofColours(5, x, y); if (p[0] == 3) p[3] = 100; return p; }, 3, 4, true},
        RoundTrip{"grey_with_alpha", 20, 20, [](int x, int y) { return grey((x * 20 + y) % 256, 128); }, 4, 8, false},
        // Colour keys: transparent pixels all of one colour nobody else has.
        RoundTrip{"rgb_colour_key", 40, 30,
                  [](int x, int y) { return (x + y) % 7 == 0 ? Pixel{1, 2, 3, 0} : photo(x, y); }, 2, 8, true},
        RoundTrip{"grey_4_bit_key_15", 20, 9,
                  [](int x, int y) { return (x + y) % 5 == 0 ? grey(255, 0) : grey((x + y) % 15 * 17); }, 0, 4, true},
        RoundTrip{"grey_2_bit_key", 20, 9,
                  [](int x, int y) { return (x + y) % 5 == 0 ? grey(85, 0) : grey((x & 1) * 255); }, 0, 2, true},
        // The colour-key traps.
        RoundTrip{"transparent_pixels_of_two_colours", 40, 30,
                  [](int x, int y) { return (x + y) % 7 == 0 ? Pixel{std::uint8_t(x & 1), 2, 3, 0} : photo(x, y); }, 6, 8,
                  false},
        RoundTrip{"key_colour_also_opaque_later", 40, 30,
                  [](int x, int y) {
                      // The one opaque pixel of the key colour is the very last one, after every
                      // transparent pixel, so a key chosen early has to be dropped and alpha kept.
                      if (x == 39 && y == 29) return Pixel{1, 2, 3, 255};
                      return (x + y) % 7 == 0 ? Pixel{1, 2, 3, 0} : photo(x, y);
                  },
                  6, 8, false},
        RoundTrip{"key_colour_also_opaque_first", 40, 30,
                  [](int x, int y) {
                      // Here the opaque twin is the very first pixel, seen before any transparent
                      // one at (x + y) % 7 == 3.
                      if (x == 0 && y == 0) return Pixel{1, 2, 3, 255};
                      return (x + y) % 7 == 3 ? Pixel{1, 2, 3, 0} : photo(x, y);
                  },
                  6, 8, false},
        // The opaque twin comes after more than 256 colours, before any
        // transparent pixel: past what the colour table remembers.
        RoundTrip{"key_colour_opaque_after_many_colours", 40, 30,
                  [](int x, int y) {
                      // Row 10 comes after 400 pixels of noise; the transparent pixels only start
                      // at row 20.
                      if (y == 10 && x == 0) return Pixel{1, 2, 3, 255};
                      return y >= 20 && x % 5 == 0 ? Pixel{1, 2, 3, 0} : photo(x, y);
                  },
                  6, 8, false},
        RoundTrip{"grey_key_shared_with_opaque_grey", 64, 8,
                  [](int x, int y) { return y < 4 ? grey(x + 64 * y) : x % 2 ? grey(0, 0) : grey(200); }, 4, 8, false},
        RoundTrip{"key_in_16_pixels", 4, 4,
                  [](int x, int y) { return x == 0 ? Pixel{9, 9, 7, 0} : ofColours(16, x, y); }, 6, 8, false},
        RoundTrip{"key_in_17_pixels", 17, 1,
                  [](int x, int y) { return x == 0 ? Pixel{9, 9, 7, 0} : photo(x, y); }, 2, 8, true},
        RoundTrip{"one_pixel", 1, 1, [](int, int) { return Pixel{10, 20, 30, 40}; }, 6, 8, false},
        RoundTrip{"one_white_pixel", 1, 1, [](int, int) { return grey(255); }, 0, 1, false},
        RoundTrip{"all_transparent_black", 20, 9, [](int, int) { return Pixel{0, 0, 0, 0}; }, 0, 1, true},
        RoundTrip{"payload_in_low_bits", 64, 48,
                  [](int x, int y) { Pixel p = photo(x, y); p[3] = std::uint8_t(252 | (noise(x, y, 4) & 3)); return p; },
                  6, 8, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Random small images built from few or many colours, grey or not, with
// and without transparency: whatever layout they get, they come back whole.
TEST(Save, RandomImagesRoundTrip) {
    TempDir dir;
    // A fixed seed makes every run draw the same 300 images, so a failing round number can be
    // replayed.
    std::mt19937 random(2024);
    auto pick = [&](int n) { return int(random() % std::uint32_t(n)); };
    for (int round = 0; round < 300; ++round) {
        // Every third round draws 1 to 300 colours, which can pass the 256 a palette holds; the
        // others draw 1 to 20. Colours may repeat.
        std::vector<Pixel> colours(std::size_t(1 + pick(round % 3 == 0 ? 300 : 20)));
        const bool greyOnly = pick(2) == 0;
        // Grey levels are rounded down to a multiple of the step so they can fit 4-, 2- or 1-bit
        // grey. For example 200 with step 85 gives 200 / 85 * 85 = 170.
        const int levelStep = std::array{1, 17, 85, 255}[std::size_t(pick(4))];
        for (Pixel& c : colours) {
            int level = pick(256) / levelStep * levelStep;
            c = greyOnly ? grey(level)
                         : Pixel{std::uint8_t(pick(256)), std::uint8_t(pick(256)), std::uint8_t(pick(256)), 255};
            // About one colour in ten is fully transparent and one in ten gets a random alpha; the
            // rest stay opaque.
            int alphaKind = pick(10);
            if (alphaKind == 0) c[3] = 0;
            if (alphaKind == 1) c[3] = std::uint8_t(pick(256));
        }
        Image image = makeImage(1 + pick(24), 1 + pick(24),
                                [&](int, int) { return colours[std::size_t(pick(int(colours.size())))]; });
        std::string path = dir / ("random" + std::to_string(round) + ".png");
        save(image, path);
        // ASSERT stops at the first bad round so one fault does not flood the output.
        ASSERT_TRUE(load(path).data == image.data) << "round " << round;
    }
}

TEST(Save, SixteenBitFileComesBackAsEightBits) {
    TempDir dir;
    // A 3 x 2 RGBA image at 16 bits needs 3 * 2 * 4 = 24 samples; the largest, 23 * 2731 = 62813,
    // still fits 16 bits.
    testing::SampleImage s{3, 2, 6, 16, {}};
    for (int i = 0; i < 24; ++i) s.samples.push_back(std::uint16_t(i * 2731));
    // load already gives 8-bit data, so the saved file must be 8-bit and load back to exactly
    // these bytes.
    Image image = load(dir.write("in.png", testing::pngFile(s)));
    save(image, dir / "out.png");
    testing::FileLayout layout = testing::readLayout(readFile(dir / "out.png"));
    EXPECT_EQ(layout.depth, 8);
    EXPECT_EQ(load(dir / "out.png").data, image.data);
}

TEST(Save, ReadsFourBytesPerPixelWhateverChannelsSaysAndIgnoresExtraData) {
    TempDir dir;
    Image image = makeImage(5, 4, photo);
    Bytes pixels = image.data;
    // channels claims 3 and five stray bytes follow the pixels, yet save still reads 5 * 4 pixels
    // of four bytes and drops the rest.
    image.channels = 3;
    image.data.insert(image.data.end(), {1, 2, 3, 4, 5});
    save(image, dir / "out.png");
    Image back = load(dir / "out.png");
    EXPECT_EQ(back.data, pixels);
    EXPECT_EQ(back.channels, 4);
}

// A failed save names the path, prints the reason first, and leaves an
// earlier file of that name as it was.
TEST(Save, FailuresKeepTheOldFileAndLeaveNoTemporaryFile) {
    TempDir dir;
    std::string target = dir.write("out.png", "the earlier file");
    Image image = makeImage(5, 4, photo);
    // 5 * 4 * 4 = 80 bytes are needed; 79 makes the save fail with a "too short" reason.
    image.data.resize(5 * 4 * 4 - 1);
    image.filePath = target;

    ::testing::internal::CaptureStdout();
    try {
        save(image);
        ADD_FAILURE() << "no error";
    } catch (const IOError& error) {
        // The thrown message holds only the path; the reason goes to stdout, as exactly one line.
        EXPECT_EQ(error.message(), "Failed to save Image: " + target);
    }
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, ::testing::HasSubstr("too short"));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_EQ(readFile(target), "the earlier file");
    EXPECT_EQ(dir.entryCount(), 1u);
}

// A write that fails half way (here: the file size limit of the process)
// is a failed save, and the half-written temporary file goes away.
TEST(Save, WriteFailureLeavesNothingBehind) {
    TempDir dir;
    Image image = makeImage(200, 200, photo);
    // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 10000 bytes is far below the 200 * 200 * 4 = 160000 raw bytes of noise, so the write fails
    // part way.
    small.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(save(image, dir / "out.png"), IOError);
    std::string printed = ::testing::internal::GetCapturedStdout();
    // The old limit comes back before the checks, so the following expectations and tests write
    // under the normal limit.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_THAT(printed, ::testing::HasSubstr("File too large"));
    // No target existed before, so zero entries shows the half-written temporary file was removed.
    EXPECT_EQ(dir.entryCount(), 0u);
}

TEST(Save, FailsForAMissingFolderOrAnEmptyImage) {
    TempDir dir;
    Image image = makeImage(2, 2, photo);
    ::testing::internal::CaptureStdout();
    // The parent folder does not exist, so the file cannot be created.
    std::string missing = dir / "no-such-folder/out.png";
    try {
        save(image, missing);
        ADD_FAILURE() << "no error";
    } catch (const IOError& error) {
        EXPECT_EQ(error.message(), "Failed to save Image: " + missing);
    }
    // A default Image has no pixels and must also fail.
    Image empty;
    EXPECT_THROW(save(empty, dir / "empty.png"), IOError);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(dir.entryCount(), 0u);
}

TEST(Save, ReplacesAnExistingFile) {
    TempDir dir;
    dir.write("out.png", "old");
    Image image = makeImage(3, 3, photo);
    save(image, dir / "out.png");
    EXPECT_EQ(load(dir / "out.png").data, image.data);
    // One entry means the old file was replaced, not kept beside the new one.
    EXPECT_EQ(dir.entryCount(), 1u);
}

// libpng refuses sides over 1,000,000 pixels by default; what loads must save.
TEST(Save, LongSidesRoundTrip) {
    TempDir dir;
    // 1000001 is one past libpng's default limit, once as width and once as height; both runs
    // write the same path.
    for (auto [width, height] : {std::pair{1000001, 1}, std::pair{1, 1000001}}) {
        Image image = makeImage(width, height, photo);
        save(image, dir / "long.png");
        EXPECT_EQ(load(dir / "long.png").data, image.data) << width << " x " << height;
    }
}

// Big enough for libpng to cut its output into many IDAT chunks, which must
// reach the file as one.
TEST(Save, WritesOneIdatForALargeImage) {
    TempDir dir;
    // 700 * 500 RGBA noise is 1.4 MB of raw pixels, enough for libpng to emit many IDAT chunks
    // before they are joined.
    Image image = makeImage(700, 500, photo);
    save(image, dir / "big.png");
    testing::FileLayout layout = testing::readLayout(readFile(dir / "big.png"));
    EXPECT_EQ(layout.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(load(dir / "big.png").data, image.data);
}

// libpng's simplified reader, as any other program would read the file.
Bytes readWithLibpng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Any failure returns an empty vector, which then fails the comparison with the image data.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    // PNG_FORMAT_RGBA matches the image's four bytes per pixel, and the buffer is sized for
    // exactly that format.
    Bytes pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows; no background or colour map is passed.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// Images of several deflate blocks in each layout: the file is the same
// byte for byte whatever the number of threads, holds one IDAT, and both
// libpng and load read the pixels back.
TEST(Save, SameFileWhateverTheNumberOfThreads) {
    struct Case {
        const char* name;
        Image image;
    };
    // Each of two blocks of filtered rows (png::kBlockBytes, 2 MiB), the last
    // one short.
    const Case cases[] = {
        {"rgb", makeImage(1000, 700, photo)},
        {"rgba", makeImage(700, 800,
                           [](int x, int y) {
                               Pixel p = photo(x, y);
                               p[3] = std::uint8_t(200 + x % 50);
                               return p;
                           })},
        {"grey", makeImage(2000, 1200, [](int x, int y) { return grey(noise(x, y, 5)); })},
        {"palette_4_bit", makeImage(4000, 1200, [](int x, int y) { return ofColours(16, x / 3, y); })},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // A copy, so filePath can be changed per run without touching the case.
        Image image = c.image;
        std::string reference;
        // One, two and three threads are tried, and 0 goes through the same byte-for-byte check.
        for (unsigned threads : {1u, 2u, 3u, 0u}) {
            PngWriteSettings settings = defaultWriteSettings();
            settings.threads = threads;
            image.filePath = dir / (std::string(c.name) + std::to_string(threads) + ".png");
            saveWith(image, settings);
            std::string bytes = readFile(image.filePath);
            // The first run, one thread, becomes the reference; every later run must match it byte
            // for byte.
            if (reference.empty()) reference = bytes;
            EXPECT_TRUE(bytes == reference) << c.name << " with " << threads << " threads";
        }
        std::vector<std::string> chunks = {"IHDR"};
        // Only the palette case's name starts with 'p', and only it needs PLTE.
        if (c.name[0] == 'p') chunks.push_back("PLTE");
        chunks.insert(chunks.end(), {"IDAT", "IEND"});
        EXPECT_EQ(testing::readLayout(reference).chunks, chunks) << c.name;
        // image.filePath is the last file written (threads 0), which equals the reference.
        EXPECT_TRUE(load(image.filePath).data == image.data) << c.name;
        EXPECT_TRUE(readWithLibpng(image.filePath) == image.data) << c.name;
    }
}

// A write failing on a save of many blocks and threads fails the save and
// leaves neither a temporary file nor a changed target.
TEST(Save, WriteFailureOnAManyThreadSaveLeavesTheOldFile) {
    TempDir dir;
    std::string target = dir.write("out.png", "the earlier file");
    // 1500 * 1500 RGBA noise is 9 MB of raw pixels, so a 2,000,000-byte limit stops the write part
    // way through the blocks.
    Image image = makeImage(1500, 1500, photo);
    PngWriteSettings settings = defaultWriteSettings();
    settings.threads = 4;
    image.filePath = target;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 2'000'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(saveWith(image, settings), IOError);
    std::string printed = ::testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_THAT(printed, ::testing::HasSubstr("File too large"));
    // The earlier file keeps its text and stays the only entry, even with four threads writing
    // blocks.
    EXPECT_EQ(readFile(target), "the earlier file");
    EXPECT_EQ(dir.entryCount(), 1u);
}

}  // namespace
}  // namespace stegdrop
