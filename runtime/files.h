#pragma once
// Whole-file helpers. Paths are UTF-8 and passed to the system unchanged.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace stegdrop {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct OpenedFile {
    FilePtr stream;
    std::uint64_t size = 0;  // at the moment it was opened
};

// Opens a regular file for reading ("rb"). Anything else (a folder, a FIFO,
// a device) is refused before a byte is read, so nothing can block on it or
// read it without end. Throws IOError "cannot open: " + path.
OpenedFile openForReading(const std::string& path);

// Why openForReading would refuse path, as a short phrase ("No such file or
// directory", "Permission denied", "is a folder", "is not a regular file");
// empty when it would open it.
std::string readProblem(const std::string& path);

// The whole file as bytes, through openForReading. Throws IOError
// "cannot open: " + path when the file cannot be opened or is no regular
// file, "cannot read: " + path when reading fails and "too large to read: "
// + path when the file does not fit in memory.
std::string readFile(const std::string& path);

// Writes bytes as the whole file at path, replacing any file there, through
// a ReplacingFile: a failed write leaves an earlier file of that name intact
// and nothing else behind. Throws IOError "cannot open: " + path when the file
// cannot be created, "cannot write: " + path + ": " + the system's reason
// when writing or putting it in place fails.
void writeFile(const std::string& path, std::string_view bytes);

// The size in bytes from the file's directory entry; the file is not opened.
// A folder counts as 0 bytes, as on Windows. Throws OSError when the entry
// cannot be read.
std::uint64_t fileSize(const std::string& path);

// True when path names an existing file system entry that is not a folder.
bool fileExists(const std::string& path);

// A file written beside its target and put in the target's place by
// commit(); until then the target is untouched. This is the one place where
// outputs are written, and where a write is given up:
// - Where the file system offers unnamed files (Linux O_TMPFILE: ext4, tmpfs,
//   xfs, btrfs), the bytes go to a file that has no name until it is
//   complete, so that nothing is left behind whatever ends the process, be it
//   SIGKILL or a power loss.
// - Elsewhere they go to a named ".stegdrop-XXXXXX" beside the target, which
//   abandon() removes, and which the handlers of SIGINT, SIGTERM and SIGHUP
//   (Ctrl-C and closing the console on Windows) remove should one of them
//   end the process meanwhile.
class ReplacingFile {
public:
    // Throws IOError "cannot open: " + target when no file can be created in
    // the target's folder.
    explicit ReplacingFile(std::string target);
    // Abandons a write that was not committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* stream() const { return mStream; }

    // Flushes the bytes and puts the file in the target's place, replacing
    // what was there. Returns false when any step fails, with the system's
    // reason in failure(); the write is abandoned then.
    bool commit();

    // Gives the write up: the target stays as it was and nothing is left
    // behind. Does nothing after commit() or a first abandon().
    void abandon();

    // Why the last commit() failed ("No space left on device"); else empty.
    const std::string& failure() const { return mFailure; }

private:
    std::string mTarget;
    std::FILE* mStream = nullptr;
    std::string mTemporaryName;  // the named temporary file, when there is one
    std::string mFailure;
    int mFolder = -1;  // POSIX: the target's folder, held open while writing
};

}  // namespace stegdrop
