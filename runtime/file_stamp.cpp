/*
 * Builds a FileStamp from POSIX stat data, for an open descriptor or a path, and returns nullopt
 * when fstat or stat fails. fromStat also compares the change time with the real-time clock to
 * decide whether the stamp is settled.
 */
#include "runtime/file_stamp.h"

#include <sys/stat.h>

#include <ctime>

namespace stegdrop {
namespace {

FileStamp fromStat(const struct stat& info) {
    FileStamp stamp;
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
    stamp.size = std::uint64_t(info.st_size);
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    stamp.changedSeconds = info.st_ctim.tv_sec;
    stamp.changedNanoseconds = info.st_ctim.tv_nsec;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    const std::int64_t changedNs = stamp.changedSeconds * 1'000'000'000 + stamp.changedNanoseconds;
    // Settled only when the last change is at least 50 ms old. For example, a file changed at
    // 10.000 s and stamped at 10.030 s gives 10.050 > 10.030, so it is not settled.
    stamp.settled = changedNs + kSettledAfterNanoseconds <= nowNs;
    return stamp;
}

}  // namespace

std::optional<FileStamp> stampOfOpenFile(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return std::nullopt;
    return fromStat(info);
}

std::optional<FileStamp> stampOfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return fromStat(info);
}

}  // namespace stegdrop
