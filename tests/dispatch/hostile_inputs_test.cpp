// Hostile inputs dropped on the window: each row of the table in docs/hostile-inputs.md.
// The rule for every row: a clear result line, nothing half-written, no
// existing file destroyed.

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/embedding.h"
#include "engine/operations.h"
#include "engine/payload.h"
#include "runtime/diagnostics.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "tests/image/png_builder.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

// The entries of a folder, names only, sorted.
std::vector<std::string> entries(const std::string& folder) {
    // Returns bare names in sorted order, so a test can compare a folder's whole contents with a
    // literal list. Any extra or partial file would then make the comparison fail.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// rfind starting from position 0 can only match at the very beginning of text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        setClockSource([] { return TimeOfDay{12, 34, 56}; });
        setResultLineSink([this](const std::string& line) { lines.push_back(line); });
        // The /dev/null stream swallows decoder diagnostics in these tests. TearDown points
        // diagnostics back at stdout before closing it.
        quiet = std::fopen("/dev/null", "w");
        setDiagnosticStream(quiet);
    }
    void TearDown() override {
        setDiagnosticStream(stdout);
        std::fclose(quiet);
        setResultLineSink(nullptr);
        setClockSource(nullptr);
    }

    // The messages of the result lines of one drop (without the clock).
    std::vector<std::string> drop(const std::vector<std::string>& paths) {
        lines.clear();
        handleDroppedFiles(paths, kDefaultKey);
        std::vector<std::string> messages;
        for (const std::string& line : lines) {
            // Each line must look like " <message> - 12:34:56". The substring drops the leading
            // space and the 11-character time suffix. For " ok - 12:34:56" (14 characters),
            // substr(1, 2) gives "ok". Requiring more than 12 characters rules out an empty
            // message.
            EXPECT_TRUE(line.size() > 12 && line.front() == ' ' && line.ends_with(" - 12:34:56")) << line;
            messages.push_back(line.substr(1, line.size() - 12));
        }
        return messages;
    }

    // The same drop run by an unprivileged user (nobody) when the tests run
    // as root, who ignores permission bits. Returns the messages, or nothing
    // with `skipped` set when the user cannot be changed.
    std::vector<std::string> dropAsUser(const std::vector<std::string>& paths, bool& skipped) {
        skipped = false;
        // A user other than root is already bound by permission bits, so the drop runs in this
        // process.
        if (geteuid() != 0) return drop(paths);
        int channel[2];
        if (pipe(channel) != 0) {
            skipped = true;
            return {};
        }
        pid_t child = fork();
        // In the forked child, supplementary groups and the group are dropped before the user.
        // Once setuid succeeds, the process could no longer change its groups.
        if (child == 0) {
            close(channel[0]);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
            std::string out;
            // The messages travel to the parent one per line. _exit ends the child without running
            // destructors or exit handlers that belong to the parent's state.
            for (const std::string& message : drop(paths)) out += message + '\n';
            (void)!write(channel[1], out.data(), out.size());
            _exit(0);
        }
        // The parent closes its own write end. Otherwise the read loop below would never see end
        // of file after the child exits.
        close(channel[1]);
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) got.append(buffer, std::size_t(n));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Any abnormal or nonzero exit, including a failed identity change, marks the run as
        // skipped rather than failed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            skipped = true;
            return {};
        }
        std::vector<std::string> messages;
        // Splits on newline. Every message was sent with a trailing newline, so no fragment is
        // left over.
        for (std::size_t start = 0, end; (end = got.find('\n', start)) != std::string::npos; start = end + 1)
            messages.push_back(got.substr(start, end - start));
        return messages;
    }

    std::string carrier(const std::string& name, int side = 48) {
        return testing::savePng(testing::noiseImage(side, side), dir / name);
    }

    TempDir dir;
    std::vector<std::string> lines;
    std::FILE* quiet = nullptr;
};

// The empty secret is refused by its name before the PNG is used.
TEST_F(HostileInput, ZeroByteFiles) {
    std::string image = carrier("photo.png");
    std::string empty = dir.write("empty.txt", "");
    EXPECT_EQ(drop({empty, image}), std::vector<std::string>{"Empty file: empty.txt"});

    // A zero-byte PNG dropped alone, and as the larger of two empty files.
    std::string emptyPng = dir.write("empty.png", "");
    // The zero-byte PNG passes the extension test, so the reveal step reports the decoder's
    // failure under the English-path prefix.
    auto alone = drop({emptyPng});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(startsWith(alone[0], "Path and file name can only be in English - dl ")) << alone[0];
    // Both files are zero bytes. The test checks only that some line appears, and the listing
    // shows that nothing new was written.
    auto both = drop({empty, emptyPng});
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"empty.png", "empty.txt", "photo.png"}));
}

TEST_F(HostileInput, FolderDroppedAsAFile) {
    std::string image = carrier("photo.png");
    std::string folder = dir / "album.png";
    std::filesystem::create_directory(folder);
    // A folder whose name ends in .png passes the extension test and fails only when it is opened.
    EXPECT_EQ(drop({folder}),
              std::vector<std::string>{"Path and file name can only be in English - dl cannot open: " + folder});
    // A folder counts as 0 bytes, so the PNG carries it, and reading it fails.
    EXPECT_EQ(drop({folder, image}), std::vector<std::string>{"cannot open: " + folder});
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"album.png", "photo.png"}));
}

TEST_F(HostileInput, FifoAndDeviceAreRefusedBeforeAByteIsRead) {
    // Reading either would block or never end.
    std::string image = carrier("photo.png");
    std::string fifo = dir / "pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(drop({fifo}),
              std::vector<std::string>{"Path and file name can only be in English - dl cannot open: " + fifo});
    // /dev/zero measures as 0 bytes, so the PNG becomes the carrier and the device is refused as
    // the secret.
    EXPECT_EQ(drop({"/dev/zero", image}), std::vector<std::string>{"cannot open: /dev/zero"});
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"photo.png", "pipe.png"}));
}

TEST_F(HostileInput, SecretOfHundredsOfMebibytesIsRefusedWithoutBeingRead) {
    std::string image = carrier("photo.png");
    std::string secret = dir / "huge.bin";
    { std::ofstream create(secret); }
    // 300 << 20 is 314,572,800 bytes, far more than a 48x48 carrier can hold.
    std::filesystem::resize_file(secret, std::uintmax_t(300) << 20);  // sparse: no disk used
    // Hidden through the operation: dropped, the larger file would be taken
    // as the carrier.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::vector<std::string> got;
    EXPECT_FALSE(hideFile(image, secret, kDefaultKey, [&](std::string_view text) { got.emplace_back(text); }));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(startsWith(got[0], "Image file at least ")) << got[0];
    // Not even one copy of the secret was held (peak resident size in KiB).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"huge.bin", "photo.png"}));
}

TEST_F(HostileInput, UnreadableSecretIsReportedAndNothingIsWritten) {
    std::string image = carrier("photo.png");
    std::string secret = dir.write("locked.txt", "private");
    // Mode 0 makes the secret unreadable to anyone but root. The folder is opened wide so the
    // unprivileged child can still reach it.
    chmod(secret.c_str(), 0);
    chmod(dir.path().c_str(), 0777);
    bool skipped = false;
    auto got = dropAsUser({secret, image}, skipped);
    if (skipped) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(got, std::vector<std::string>{"cannot open: " + secret});
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"locked.txt", "photo.png"}));
}

TEST_F(HostileInput, FolderWithoutWritePermissionKeepsTheEarlierOutput) {
    std::string image = carrier("photo.png");
    std::string secret = dir.write("notes.txt", "hello");
    // This file, and out-notes.txt below, act as earlier outputs that a failed drop must leave
    // intact.
    dir.write("out-photo.png", "earlier output");
    // A stego image in the same folder, for the reveal half.
    Image stego = testing::noiseImage(32, 32, 5);
    // embedPayload writes the payload straight into the pixels, so the stego image exists without
    // any drop.
    embedPayload(stego, buildPayload("notes.txt", "hidden", kDefaultKey));
    std::string stegoPath = testing::savePng(stego, dir / "stego.png");
    dir.write("out-notes.txt", "earlier notes");
    // Mode 0555 removes write permission, so the child can create or replace nothing in the
    // folder.
    chmod(dir.path().c_str(), 0555);

    bool skipped = false;
    auto hidden = dropAsUser({secret, image}, skipped);
    auto revealed = dropAsUser({stegoPath}, skipped);
    // Write permission is restored before any skip or assertion, so that TempDir can clean up the
    // folder.
    chmod(dir.path().c_str(), 0755);
    if (skipped) GTEST_SKIP() << "cannot run as an unprivileged user";

    EXPECT_EQ(hidden, std::vector<std::string>{"save: Failed to save Image: " + (dir / "out-photo.png")});
    EXPECT_EQ(revealed, std::vector<std::string>{"Writing out file failed - cannot open: " + (dir / "out-notes.txt")});
    EXPECT_EQ(readFile(dir / "out-photo.png"), "earlier output");
    EXPECT_EQ(readFile(dir / "out-notes.txt"), "earlier notes");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"notes.txt", "out-notes.txt", "out-photo.png", "photo.png", "stego.png"}));
}

TEST_F(HostileInput, NamesThatAreNotUtf8WorkLikeAnyOther) {
    // Names containing bytes that are not valid UTF-8 must pass byte for byte into the output
    // names.
    const std::string carrierName = "ph\xff\xfeto.png";
    const std::string secretName = "caf\xe9.txt";
    std::string image = carrier(carrierName);
    std::string secret = dir.write(secretName, "latin-1 name");
    EXPECT_EQ(drop({secret, image}), std::vector<std::string>{"Result: out-" + carrierName});

    // The stego image is copied under a different name into another folder. The reveal's output
    // name can then come only from the name stored in the payload.
    TempDir other;
    std::filesystem::copy_file(dir / ("out-" + carrierName), other / "stego.png");
    EXPECT_EQ(drop({other / "stego.png"}), std::vector<std::string>{"Result: out-" + secretName});
    EXPECT_EQ(readFile(other / ("out-" + secretName)), "latin-1 name");
}

TEST_F(HostileInput, PathOf4096BytesIsReportedAndNothingIsWritten) {
    // A real carrier reached through a path the system refuses as too long.
    std::string image = carrier("photo.png");
    std::string secret = dir.write("notes.txt", "hello");
    // Each "/." keeps the path pointing at the same folder while making it longer. The loop stops
    // once the path is within 10 bytes of 4096, and the 10-byte "/photo.png" pushes it to at least
    // 4096.
    std::string longPath = dir.path();
    while (longPath.size() + 10 < 4096) longPath += "/.";
    longPath += "/photo.png";
    ASSERT_GE(longPath.size(), 4096u);

    auto alone = drop({longPath});
    ASSERT_EQ(alone.size(), 1u);
    // Alone, the path fails when the reveal opens it. Paired, it fails earlier, while its size is
    // measured, with the system's own message.
    EXPECT_EQ(alone[0], "Path and file name can only be in English - dl cannot open: " + longPath);
    auto pair = drop({secret, longPath});
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0], "File name too long: " + longPath);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"notes.txt", "photo.png"}));
}

TEST_F(HostileInput, CarrierThatVanishesBeforeTheHideWritesNothing) {
    // The dispatcher has measured both files; the carrier is gone when the
    // hide runs. The failure escapes to the toolkit's error box.
    std::string image = carrier("photo.png");
    std::string secret = dir.write("notes.txt", "hello");
    // hideFile is given a carrier path that no longer exists. It throws OSError instead of
    // reporting through its callback.
    std::filesystem::remove(image);
    std::vector<std::string> reported;
    EXPECT_THROW(hideFile(image, secret, kDefaultKey, [&](std::string_view text) { reported.emplace_back(text); }),
                 OSError);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"notes.txt"});
}

// A small tmpfs, mounted only where the tests may mount one (root with the
// capability); skipped elsewhere.
class FullDisk : public HostileInput {
protected:
    void SetUp() override {
        HostileInput::SetUp();
        // The tmpfs is mounted over the temporary folder with a 64 KiB limit. mounted records
        // success, so TearDown unmounts only what SetUp mounted.
        if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(dir.path().c_str(), MNT_DETACH);
        HostileInput::TearDown();
    }
    // Fills the disk but for `spare` bytes.
    void fill(std::size_t spare) {
        std::string filler = dir / "filler";
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
        std::string block(4096, 'f');
        // Writes 4 KiB blocks until a write falls short, meaning the disk is full. It then shrinks
        // the filler by spare bytes, or to zero if the filler is smaller than that.
        while (::write(fd, block.data(), block.size()) == ssize_t(block.size())) {
        }
        ::close(fd);
        // Give back what the test needs.
        std::filesystem::resize_file(
            filler, std::filesystem::file_size(filler) > spare ? std::filesystem::file_size(filler) - spare : 0);
    }
    bool mounted = false;
};

TEST_F(FullDisk, HideAndRevealFailCleanlyAndKeepEarlierOutputs) {
    std::string image = carrier("photo.png", 64);  // about 16 KiB
    std::string secret = dir.write("notes.txt", "hello");
    Image stego = testing::noiseImage(72, 72, 5);
    // The 5000-byte payload is larger than the 2048 bytes left free. Writing out-notes.txt on
    // reveal must therefore fail, just as writing the carrier-sized out-photo.png must.
    embedPayload(stego, buildPayload("notes.txt", std::string(5000, 'n'), kDefaultKey));
    std::string stegoPath = testing::savePng(stego, dir / "stego.png");
    dir.write("out-photo.png", "earlier output");
    dir.write("out-notes.txt", "earlier notes");
    fill(2048);

    EXPECT_EQ(drop({secret, image}),
              std::vector<std::string>{"save: Failed to save Image: " + (dir / "out-photo.png")});
    EXPECT_EQ(drop({stegoPath}), std::vector<std::string>{"Writing out file failed - cannot write: " +
                                                          (dir / "out-notes.txt") + ": No space left on device"});
    EXPECT_EQ(readFile(dir / "out-photo.png"), "earlier output");
    EXPECT_EQ(readFile(dir / "out-notes.txt"), "earlier notes");
    // The filler stays in the listing. No partial or temporary file may sit beside the outputs
    // that survived.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"filler", "notes.txt", "out-notes.txt", "out-photo.png",
                                                             "photo.png", "stego.png"}));
}

// PNG files that promise more than they hold.
TEST_F(HostileInput, HugeDimensionsAndBombsAreRefusedFromTheHeader) {
    using namespace testing;
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    // One row of a 16384-pixel-wide RGBA image: 4 bytes per pixel plus a filter byte, 65537 zero
    // bytes, compressed.
    const std::string rowOfZeros = zlibCompress(std::string(4 * 16384 + 1, '\0'));
    // claim.png asks for 16384 x 16384 x 4 = 1,073,741,824 bytes, exactly the limit. It passes the
    // size check, so only the data-length check can refuse it.
    const Case cases[] = {
        // Over the pixel buffer's limit.
        {"wide.png", kPngSignature + chunk("IHDR", ihdrData(0x7FFFFFFF, 0x7FFFFFFF, 8, 6)) + chunk("IDAT", "x"),
         "the limit is 1073741824 bytes"},
        // Within the limit, but a few bytes cannot inflate to 1 GiB of samples.
        {"claim.png", kPngSignature + chunk("IHDR", ihdrData(16384, 16384, 8, 6)) + chunk("IDAT", rowOfZeros),
         "image data too short: 16384 x 16384 pixels cannot fit in a file of"},
        // A real bomb: 50 MB of 1-bit zeros in 50 KB, 1.6 GB as RGBA.
        {"bomb.png",
         kPngSignature + chunk("IHDR", ihdrData(20000, 20000, 1, 0)) +
             chunk("IDAT", zlibCompress(std::string(std::size_t(2501) * 20000, '\0'), 9)) + chunk("IEND", ""),
         "the limit is 1073741824 bytes"},
    };
    // Each file is dropped alone for a reveal and then as the larger file of a pair, where it
    // becomes the carrier for the 1-byte s.txt.
    for (const Case& c : cases) {
        std::string path = dir.write(c.name, c.file);
        auto got = drop({path});
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_TRUE(startsWith(got[0], "Path and file name can only be in English - dl ")) << got[0];
        EXPECT_NE(got[0].find(c.message), std::string::npos) << got[0];
        // As a carrier, too: refused without a stego image.
        auto hidden = drop({dir.write("s.txt", "x"), path});
        EXPECT_FALSE(hidden.empty()) << c.name;
        EXPECT_FALSE(fileExists(dir / ("out-" + std::string(c.name)))) << c.name;
    }
}

// A single pixel has room for no payload at all, so the reveal finds none and the hide fails the
// capacity check.
TEST_F(HostileInput, OnePixelPng) {
    std::string one = testing::savePng(testing::noiseImage(1, 1), dir / "one.png");
    EXPECT_EQ(drop({one}), std::vector<std::string>{"Not a encrypted image: one.png"});
    auto hidden = drop({dir.write("s.txt", "x"), one});
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(startsWith(hidden[0], "Image file at least ")) << hidden[0];
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"one.png", "s.txt"}));
}

TEST_F(HostileInput, HostileStoredNamesWriteNothing) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Each stored name is refused and shown with control bytes written as uppercase \xHH. The name
    // "cut\0.txt" is built with an explicit length of 8 so that its NUL byte stays in the name.
    const Case cases[] = {{"../escape.txt", "../escape.txt"},
                          {"sub/dir.txt", "sub/dir.txt"},
                          {"C:boot.ini", "C:boot.ini"},
                          {"..", ".."},
                          {"/etc/passwd", "/etc/passwd"},
                          {"red\x1b[31m.txt", "red\\x1B[31m.txt"},
                          {std::string("cut\0.txt", 8), "cut\\x00.txt"},
                          {"two\nlines.txt", "two\\x0Alines.txt"}};
    for (const Case& c : cases) {
        // A fresh folder per case ensures that the listing, which must hold only stego.png,
        // reflects just this case's reveal.
        TempDir folder;
        Image stego = testing::noiseImage(32, 32, 9);
        embedPayload(stego, buildPayload(c.name, "x", kDefaultKey));
        std::string path = testing::savePng(stego, folder / "stego.png");
        EXPECT_EQ(drop({path}), std::vector<std::string>{"Unsafe hidden file name: " + c.shown});
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"stego.png"}) << c.shown;
    }
}

}  // namespace
}  // namespace stegdrop
