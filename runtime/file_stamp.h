#pragma once
// What a file looked like at one moment: which file a path named, its size
// and its times of change. Two equal stamps of one path mean the file was
// neither replaced nor written in between.

#include <cstdint>
#include <optional>
#include <string>

namespace stegdrop {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;  // also moves on a change of permissions
    std::int64_t changedNanoseconds = 0;

    // File times move in clock ticks of a few milliseconds, so a file
    // changed within a tick of being stamped may change again without its
    // stamp changing. Settled: when the stamp was taken, the file's last
    // change lay at least kSettledAfterNanoseconds back, so any later change
    // gives it another stamp. Not part of the comparison.
    bool settled = false;

    // Same file, same size, same times.
    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
               changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
    }
};

inline constexpr std::int64_t kSettledAfterNanoseconds = 50'000'000;

// The stamp of an open file; nullopt when the system cannot say.
std::optional<FileStamp> stampOfOpenFile(int descriptor);

// The stamp of the file a path names now; nullopt when there is none.
std::optional<FileStamp> stampOfPath(const std::string& path);

// True when both paths name one existing file now (the same file, or links to it).
inline bool sameFile(const std::string& a, const std::string& b) {
    const std::optional<FileStamp> first = stampOfPath(a);
    const std::optional<FileStamp> second = first ? stampOfPath(b) : std::nullopt;
    return second && first->device == second->device && first->inode == second->inode;
}

}  // namespace stegdrop
