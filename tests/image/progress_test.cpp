// Decoding and encoding tell how far they have come, and stop where their
// listener asks them to: every row decoded (each row of an interlaced
// image's passes), every block of rows encoded, on one thread and on
// several; a save that is stopped leaves no file and keeps an earlier one.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "image/png_write_settings.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "tests/image/png_builder.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

struct Told {
    std::uint64_t done;
    std::uint64_t total;
};

// Every call rises by at least one, against one total, up to the whole.
void expectRisingToTheWhole(const std::vector<Told>& told, std::uint64_t total) {
    ASSERT_FALSE(told.empty());
    std::uint64_t last = 0;
    for (const Told& t : told) {
        EXPECT_EQ(t.total, total);
        EXPECT_GT(t.done, last);
        last = t.done;
    }
    EXPECT_EQ(last, total);
}

testing::SampleImage rgbSamples(std::uint32_t width, std::uint32_t height) {
    testing::SampleImage image{width, height, 2, 8, {}};
    for (std::uint32_t i = 0; i < width * height * 3; ++i) image.samples.push_back(std::uint16_t(i * 7 % 251));
    return image;
}

TEST(RowProgress, DecodingTellsEveryRowItReads) {
    TempDir dir;
    // Adam7 reads 15 x 9 pixels as 2 + 2 + 1 + 3 + 2 + 5 + 4 = 19 pass rows.
    struct Case {
        const char* what;
        bool interlaced;
        std::uint64_t rows;
    };
    for (const Case& c : {Case{"plain", false, 9}, Case{"interlaced", true, 19}}) {
        SCOPED_TRACE(c.what);
        const std::string path =
            dir.write(std::string(c.what) + ".png", testing::pngFile(rgbSamples(15, 9), c.interlaced));
        std::vector<Told> loaded, streamed;
        FileStamp stamp;
        load(path, stamp, [&](std::uint64_t done, std::uint64_t total) { loaded.push_back({done, total}); });
        expectRisingToTheWhole(loaded, c.rows);
        EXPECT_EQ(loaded.size(), c.rows) << "one call per row";
        loadRows(
            path, [](const std::uint8_t*, std::uint32_t) {},
            [&](std::uint64_t done, std::uint64_t total) {
                streamed.push_back({done, total});
            });
        expectRisingToTheWhole(streamed, c.rows);
    }
}

// Encoding tells the rows of each block as it is written: several blocks
// here, whatever the number of threads.
TEST(RowProgress, EncodingTellsBlocksOfRowsInOrderOnOneThreadAndOnSeveral) {
    TempDir dir;
    Image image = testing::noiseImage(1024, 1536);
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        PngWriteSettings settings = defaultWriteSettings();
        settings.threads = threads;
        image.filePath = dir / (std::to_string(threads) + "-threads.png");
        std::vector<Told> told;
        saveWith(image, settings, [&](std::uint64_t done, std::uint64_t total) { told.push_back({done, total}); });
        expectRisingToTheWhole(told, 1536);
        EXPECT_GE(told.size(), 2u) << "one call per block";
        EXPECT_EQ(load(image.filePath).data, image.data);
    }
}

// A listener that throws Cancelled stops the work at its next row or block:
// the exception comes out as it is (no decoding or saving error), and a
// stopped save leaves the earlier file of that name and nothing beside it.
TEST(RowProgress, AListenerStopsDecodingAndEncodingWhereItStands) {
    TempDir dir;
    const std::string source = dir.write("source.png", testing::pngFile(rgbSamples(15, 9)));
    int calls = 0;
    auto stopAtThird = [&](std::uint64_t, std::uint64_t) {
        if (++calls == 3) throw Cancelled();
    };
    FileStamp stamp;
    EXPECT_THROW(load(source, stamp, stopAtThird), Cancelled);
    EXPECT_EQ(calls, 3);
    calls = 0;
    EXPECT_THROW(loadRows(
                     source, [](const std::uint8_t*, std::uint32_t) {}, stopAtThird),
                 Cancelled);
    EXPECT_EQ(calls, 3);

    const std::string target = dir.write("out.png", "the earlier output");
    Image image = testing::noiseImage(1024, 1536);
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        PngWriteSettings settings = defaultWriteSettings();
        settings.threads = threads;
        image.filePath = target;
        calls = 0;
        EXPECT_THROW(saveWith(image, settings, [&](std::uint64_t, std::uint64_t) { throw Cancelled(); }), Cancelled);
        EXPECT_EQ(readFile(target), "the earlier output");
        EXPECT_EQ(dir.entryCount(), 2u) << "no temporary file left";
    }
}

}  // namespace
}  // namespace stegdrop
