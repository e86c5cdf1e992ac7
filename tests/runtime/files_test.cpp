#include "runtime/files.h"

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

TEST(Files, WriteThenReadGivesTheSameBytes) {
    TempDir dir;
    std::string bytes("a\0b\r\n\xff", 6);
    writeFile(dir / "f.bin", bytes);
    EXPECT_EQ(readFile(dir / "f.bin"), bytes);
    EXPECT_EQ(fileSize(dir / "f.bin"), 6u);
}

TEST(Files, WriteReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    dir.write("f", "old contents");
    writeFile(dir / "f", "new");
    EXPECT_EQ(readFile(dir / "f"), "new");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(Files, EmptyFileRoundTrips) {
    TempDir dir;
    writeFile(dir / "empty", "");
    EXPECT_EQ(readFile(dir / "empty"), "");
    EXPECT_EQ(fileSize(dir / "empty"), 0u);
    EXPECT_TRUE(fileExists(dir / "empty"));
}

TEST(Files, NonAsciiNamesWork) {
    TempDir dir;
    std::filesystem::create_directory(dir / "dossier été 写真 🎉");
    std::string path = dir / "dossier été 写真 🎉/naïve 秘密 🔑.txt";
    writeFile(path, "x");
    EXPECT_EQ(readFile(path), "x");
    EXPECT_TRUE(fileExists(path));
}

TEST(Files, ReadingAMissingFileSaysCannotOpen) {
    TempDir dir;
    std::string path = dir / "missing";
    try {
        readFile(path);
        FAIL() << "expected an error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.message(), "cannot open: " + path);
    }
}

// A FIFO would block the read for good, a device would be read until memory
// runs out: only regular files are read, the rest refused before reading.
TEST(Files, AnythingButARegularFileIsRefusedBeforeItIsRead) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& path : {dir.path(), dir / "fifo", std::string("/dev/zero")}) {
        try {
            readFile(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const IOError& e) {
            EXPECT_EQ(e.message(), "cannot open: " + path);
        }
    }
    // A folder's size is 0, as the Windows query gives.
    EXPECT_EQ(fileSize(dir.path()), 0u);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STEGDROP_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(STEGDROP_ADDRESS_SANITIZER)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Reads the file with the address space capped at 1 GiB; exits 0 when that
// fails as a read failure naming the file.
[[noreturn]] void readWithMemoryCapped(const std::string& path) {
    rlimit cap{};
    cap.rlim_cur = cap.rlim_max = rlim_t{1} << 30;
    setrlimit(RLIMIT_AS, &cap);
    try {
        readFile(path);
    } catch (const IOError& e) {
        std::exit(e.message() == "too large to read: " + path ? 0 : 1);
    }
    std::exit(2);
}

TEST(FilesDeathTest, AFileTooLargeForMemoryIsAReadFailure) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address-space cap cannot hold AddressSanitizer's shadow memory";
    TempDir dir;
    std::string path = dir.write("huge", "");
    std::filesystem::resize_file(path, std::uintmax_t{8} << 30);  // sparse: no disk used
    EXPECT_EXIT(readWithMemoryCapped(path), ::testing::ExitedWithCode(0), "");
}

// The temporary file beside the target must not be longer than the target.
TEST(Files, WritesUnderTheLongestLegalName) {
    TempDir dir;
    std::string path = dir / std::string(255, 'n');
    writeFile(path, "x");
    EXPECT_EQ(readFile(path), "x");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(Files, FailedReplaceLeavesTheEarlierFileAndNoTemporaryFile) {
    TempDir dir;
    std::string target = dir.write("keep", "precious");
    {
        ReplacingFile out(target);
        std::fputs("half", out.stream());
        // Destroyed without commit: as if the writer failed midway.
    }
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(Files, CommitOntoAFolderFailsAndCleansUp) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / "sub/x");
    std::filesystem::create_directory(dir / "sub/x/inner");
    ReplacingFile out(dir / "sub/x");
    EXPECT_FALSE(out.commit());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub/x"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), std::filesystem::directory_iterator()),
              1);
}

// Where the file system offers unnamed files, an unfinished output has no
// name at all: nothing could be left behind, whatever ends the process.
TEST(Files, AnUnfinishedOutputHasNoNameWhereTheFileSystemAllows) {
    TempDir dir;
    const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    ::close(probe);
    std::string target = dir / "out.bin";
    ReplacingFile out(target);
    std::fputs("bytes", out.stream());
    std::fflush(out.stream());
    EXPECT_EQ(dir.entryCount(), 0u);
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readFile(target), "bytes");
    EXPECT_EQ(dir.entryCount(), 1u);
}

// Giving a write up keeps the target and leaves nothing; a commit after it fails.
TEST(Files, AnAbandonedWriteKeepsTheTarget) {
    TempDir dir;
    std::string target = dir.write("keep", "precious");
    ReplacingFile out(target);
    std::fputs("half", out.stream());
    out.abandon();
    out.abandon();
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(Files, SizeOfAMissingFileIsAnOSError) {
    TempDir dir;
    EXPECT_THROW(fileSize(dir / "missing"), OSError);
}

TEST(Files, FileExistsIsFalseForFoldersAndMissingPaths) {
    TempDir dir;
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir / "missing"));
    EXPECT_TRUE(fileExists(dir.write("f", "1")));
}

}  // namespace
}  // namespace stegdrop
