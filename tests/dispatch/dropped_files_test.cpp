/*
 * Exercises the drop dispatcher end to end. Each test calls handleDroppedFiles with zero to three
 * paths to real files in a temporary folder and compares the result lines it emits with exact
 * strings. The Drop fixture pins the clock and routes the result-line sink into a vector in SetUp,
 * then undoes both in TearDown, so line() can build every expected line with the fixed time.
 * Outputs are written next to the input as out-<carrier> for a hide and out-<stored name> for a
 * reveal, and later drops in the same test read them back.
 */
#include "dispatch/dropped_files.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/operations.h"
#include "runtime/clock.h"
#include "runtime/diagnostics.h"
#include "runtime/errors.h"
#include "runtime/file_stamp.h"
#include "runtime/files.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

TEST(IsPngPath, LooksAtTheExtensionOnlyIgnoringCase) {
    EXPECT_TRUE(isPngPath("C:\\img\\Photo.PNG"));
    EXPECT_TRUE(isPngPath("/d/photo.png"));
    EXPECT_TRUE(isPngPath("/d/archive.tar.pNg"));
    EXPECT_FALSE(isPngPath("C:\\img\\photo.png.bak"));
    EXPECT_FALSE(isPngPath("C:\\img\\photo"));
    EXPECT_FALSE(isPngPath("/d/.png"));
    EXPECT_FALSE(isPngPath("/d/photo.png."));
    EXPECT_FALSE(isPngPath("/d/photo.pn"));
    EXPECT_FALSE(isPngPath("/d/photo.png|"));
}

// Drops in a temporary folder; every result line is collected with the clock
// fixed at 12:34:56.
class Drop : public ::testing::Test {
protected:
    // Both hooks are process-wide. The sink captures this, so TearDown must reset it, or a later
    // test would append through a dangling pointer to a destroyed fixture.
    void SetUp() override {
        setClockSource([] { return TimeOfDay{12, 34, 56}; });
        setResultLineSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        setResultLineSink(nullptr);
        setClockSource(nullptr);
    }

    // Clears the vector first, so the result holds only the lines of this one drop and a test can
    // drop several times.
    std::vector<std::string> drop(const std::vector<std::string>& paths) {
        lines.clear();
        handleDroppedFiles(paths, kDefaultKey);
        return lines;
    }

    // For example, line("x") gives {" x - 12:34:56"}: a leading space, the message, then the
    // pinned time.
    static std::vector<std::string> line(const std::string& message) { return {" " + message + " - 12:34:56"}; }

    // Saves a 32x32 noise image in the temporary folder and returns its path as a string, which
    // drop, fileSize and hideFile accept.
    std::string carrier(const std::string& name) { return testing::savePng(testing::noiseImage(32, 32), dir / name); }

    TempDir dir;
    std::vector<std::string> lines;
};

TEST_F(Drop, NothingHappensForAnEmptyList) { EXPECT_TRUE(drop({}).empty()); }

// The count is checked before any path is opened, so paths that do not exist still get the
// too-many line.
TEST_F(Drop, MoreThanTwoPathsAreRefusedWhateverTheyName) {
    EXPECT_EQ(drop({"/nowhere/a", "/nowhere/b", "/nowhere/c"}),
              line("Too many files, 2 files for encoding, 1 file for decoding"));
}

// A lone path is judged by isPngPath before it is opened. Neither the missing .bak file nor the
// file named only ".png" gets past the format message, and the message shows the full path.
TEST_F(Drop, OnePathMustBeAPng) {
    EXPECT_EQ(drop({"C:\\img\\photo.png.bak"}), line("Invalid image format: C:\\img\\photo.png.bak"));
    EXPECT_EQ(drop({dir / ".png"}), line("Invalid image format: " + (dir / ".png")));
}

// A clean carrier with no payload. The message names only the file, not its folder.
TEST_F(Drop, OnePngPathIsRevealedWhateverItsCase) {
    std::string image = carrier("Photo.PNG");
    EXPECT_EQ(drop({image}), line("Not a encrypted image: Photo.PNG"));
}

// The larger file is the carrier whatever the order, so both drops produce out-c.png, and the
// second drop replaces the first one's output.
TEST_F(Drop, TwoPathsHideTheSmallerInTheLarger) {
    std::string image = carrier("c.png");
    std::string secret = dir.write("s.txt", "hidden");
    EXPECT_EQ(drop({image, secret}), line("Result: out-c.png"));
    EXPECT_EQ(drop({secret, image}), line("Result: out-c.png"));
    // And the stego image reveals what went in.
    EXPECT_EQ(drop({dir / "out-c.png"}), line("Result: out-s.txt"));
    EXPECT_EQ(readFile(dir / "out-s.txt"), "hidden");
}

// The 50 KiB text file is larger than the 4x4 PNG, so it becomes the carrier and is refused, even
// though a PNG was dropped.
TEST_F(Drop, LargerNonPngIsRefusedAsCarrier) {
    std::string image = testing::savePng(testing::flatImage(4, 4), dir / "small.png");
    std::string text = dir.write("big.txt", std::string(50 * 1024, 't'));
    EXPECT_EQ(drop({image, text}), line("Please provide a valid image to hide data"));
}

// With equal sizes the second path is the carrier. {other, image} asks the PNG to carry a secret
// as large as itself and fails the capacity check. {image, other} makes the text file the carrier.
TEST_F(Drop, EqualSizesMakeTheSecondPathTheCarrier) {
    std::string image = carrier("c.png");
    std::string other = dir.write("same.txt", std::string(fileSize(image), 's'));
    // Second path carrier: the PNG is tried (and its file is too small for a
    // secret of its own size); first path carrier: the text file is refused.
    EXPECT_EQ(drop({other, image}).at(0).rfind(" Image file at least ", 0), 0u);
    EXPECT_EQ(drop({image, other}), line("Please provide a valid image to hide data"));
}

// The 4x4 flat image is smaller than the 32x32 noise image, so it is the secret, and the reveal
// restores its bytes exactly.
TEST_F(Drop, TwoPngsHideTheSmallerLikeAnyFile) {
    std::string large = carrier("large.png");
    std::string small = testing::savePng(testing::flatImage(4, 4), dir / "small.png");
    EXPECT_EQ(drop({small, large}), line("Result: out-large.png"));
    EXPECT_EQ(drop({dir / "out-large.png"}), line("Result: out-small.png"));
    EXPECT_EQ(readFile(dir / "out-small.png"), readFile(small));
}

TEST_F(Drop, StegoCarrierIsRefusedAndNothingIsWritten) {
    std::string image = carrier("c.png");
    // Calling hideFile directly creates out-c.png without adding a result line to this test's
    // drops.
    ASSERT_TRUE(hideFile(image, dir.write("s.txt", "x"), kDefaultKey, [](std::string_view) {}));
    auto entries = dir.entryCount();
    // The dispatcher must find the payload already in the carrier and stop before writing
    // out-out-c.png.
    EXPECT_EQ(drop({dir / "out-c.png", dir.write("t.txt", "y")}), line("Don't use a encoded image: out-c.png"));
    EXPECT_EQ(dir.entryCount(), entries + 1);  // only t.txt, written by this test
    EXPECT_FALSE(fileExists(dir / "out-out-c.png"));
}

// A carrier that opens but does not decode: both steps report the decoder's
// message, each in its own words, and the file is decoded once (each decode
// prints its message as one diagnostic line) once it has settled, so that
// an equal stamp proves it unchanged.
TEST_F(Drop, UndecodableCarrierIsReportedByBothStepsAndDecodedOnce) {
    // Each case damages a freshly saved carrier in its own way: the whole content is replaced, the
    // file is cut to half its size, or one byte is flipped while the length stays the same.
    struct Case {
        const char* name;
        std::function<void(const std::string& png)> damage;
    };
    const Case cases[] = {
        {"not a png",
         [](const std::string& png) {
             std::ofstream(png, std::ios::binary | std::ios::trunc) << std::string(4096, 'f');
         }},
        {"cut short",
         [](const std::string& png) { std::filesystem::resize_file(png, std::filesystem::file_size(png) / 2); }},
        {"bad checksum",
         [](const std::string& png) {
             std::string bytes = readFile(png);
             bytes[bytes.size() / 2] ^= 0x40;
             std::ofstream(png, std::ios::binary | std::ios::trunc) << bytes;
         }},
    };
    for (const Case& c : cases) {
        const std::string png = carrier(std::string("c-") + c.name + ".png");
        c.damage(png);
        const std::string secret = dir.write("s.txt", "x");
        // Polls until stampOfPath reports the file settled. Only then is one decode counted across
        // both steps, because an equal stamp shows the file did not change between them.
        auto settled = [&] {
            std::optional<FileStamp> stamp = stampOfPath(png);
            return stamp && stamp->settled;
        };
        while (!settled()) std::this_thread::sleep_for(std::chrono::milliseconds(10));

        // Diagnostics go to a temporary file during the drop. Each decode prints exactly one line,
        // so counting newlines afterwards counts decodes. stdout is restored before the file is
        // read and closed.
        std::FILE* diagnostics = std::tmpfile();
        ASSERT_NE(diagnostics, nullptr);
        setDiagnosticStream(diagnostics);
        std::vector<std::string> got = drop({png, secret});
        setDiagnosticStream(stdout);
        std::rewind(diagnostics);
        int decodes = 0;
        for (int ch; (ch = std::fgetc(diagnostics)) != EOF;) decodes += ch == '\n';
        std::fclose(diagnostics);

        ASSERT_EQ(got.size(), 2u) << c.name;
        // The two lines carry different prefixes, and what follows each prefix must be the same
        // decoder message.
        const std::string first = " Path and file name can only be in English - ";
        const std::string second = " file path can only be in English - el ";
        ASSERT_EQ(got[0].rfind(first, 0), 0u) << got[0];
        ASSERT_EQ(got[1].rfind(second, 0), 0u) << got[1];
        EXPECT_EQ(got[0].substr(first.size()), got[1].substr(second.size())) << c.name;
        EXPECT_EQ(decodes, 1) << c.name;
        EXPECT_FALSE(fileExists(dir / ("out-c-" + std::string(c.name) + ".png"))) << c.name;
    }
}

// vanished.png never exists, so measuring its size fails. That failure, naming the path, becomes
// the single result line.
TEST_F(Drop, UnreadableSizeBecomesTheResultLine) {
    std::vector<std::string> got = drop({dir / "vanished.png", dir.write("s.txt", "x")});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find(dir / "vanished.png"), std::string::npos) << got[0];
}

}  // namespace
}  // namespace stegdrop

namespace stegdrop {
namespace {

// A drop's work tells what it is doing and how far it has come, rising to the whole through the
// stego test and the hide; drops that only give a message tell nothing. A
// listener that throws Cancelled ends the drop without a result line.
TEST_F(Drop, WorkTellsItsTaskAndHowFarItHasComeAndStopsWhenAsked) {
    // The secret's name contains non-ASCII letters, and the task text must show them unchanged.
    const std::string image = testing::savePng(testing::noiseImage(256, 256), dir / "photo.png");
    const std::string secret = dir.write("Grüße.txt", "bis bald");
    struct Told {
        std::string task;
        double done;
    };
    // Works like drop(), but passes a progress listener that records every (task, fraction) call.
    auto dropTelling = [&](const std::vector<std::string>& paths, std::vector<Told>& told) {
        lines.clear();
        handleDroppedFiles(paths, kDefaultKey, [&](const std::string& task, double done) {
            told.push_back({task, done});
        });
        return lines;
    };
    struct Case {
        std::vector<std::string> paths;
        std::string task;  // empty: the drop tells nothing
        std::string result;
    };
    // Cases run in order: the second reveals the out-photo.png made by the first.
    const Case cases[] = {
        {{secret, image}, "Hiding Grüße.txt in photo.png", "Result: out-photo.png"},
        {{dir / "out-photo.png"}, "Revealing out-photo.png", "Result: out-Grüße.txt"},
        {{image, secret, secret}, "", "Too many files, 2 files for encoding, 1 file for decoding"},
        {{dir / "s.txt"}, "", "Invalid image format: " + (dir / "s.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        std::vector<Told> told;
        EXPECT_EQ(dropTelling(c.paths, told), line(c.result));
        if (c.task.empty()) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        // In a working drop, every report names the same task, the fractions never go down, and
        // the last one is exactly 1.0.
        ASSERT_FALSE(told.empty());
        double last = 0.0;
        for (const Told& t : told) {
            EXPECT_EQ(t.task, c.task);
            EXPECT_GE(t.done, last);
            last = t.done;
        }
        EXPECT_DOUBLE_EQ(last, 1.0);
    }

    // The earlier output is removed so that the check below shows the cancelled hide left no file
    // behind.
    std::filesystem::remove(dir / "out-photo.png");
    lines.clear();
    EXPECT_THROW(handleDroppedFiles({secret, image}, kDefaultKey,
                                    [](const std::string&, double done) {
                                        // Throwing at the first report past halfway interrupts the
                                        // hide. Cancelled passes out of handleDroppedFiles, and no
                                        // result line is emitted.
                                        if (done > 0.5) throw Cancelled();
                                    }),
                 Cancelled);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(fileExists(dir / "out-photo.png"));
}

}  // namespace
}  // namespace stegdrop
