/*
 * Checks that a stamp taken by path marks a just-written file as not settled, and marks it settled
 * after twice kSettledAfterNanoseconds. Equality ignores that flag. A stamp of the same file
 * through an open descriptor is equal. Rewriting the file with content of equal size changes the
 * stamp, and a missing path gives no stamp.
 */
#include "runtime/file_stamp.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

TEST(FileStamp, ChangesWithTheFileAndSettlesAfterAWhile) {
    testing::TempDir dir;
    const std::string path = dir.write("a.bin", "first");
    std::optional<FileStamp> fresh = stampOfPath(path);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(fresh->settled);  // written a moment ago

    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * kSettledAfterNanoseconds));
    std::optional<FileStamp> later = stampOfPath(path);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->settled);
    EXPECT_EQ(*later, *fresh);  // settled or not, the same file unchanged

    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(stampOfOpenFile(fd), later);
    close(fd);

    dir.write("a.bin", "other");  // same size, another file
    EXPECT_NE(stampOfPath(path), later);
    EXPECT_EQ(stampOfPath(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace stegdrop
