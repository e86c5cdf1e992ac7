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

// Writes bytes as the whole file at path, replacing any file there. The bytes
// go to a temporary file in the same folder first and replace the target only
// once complete, so a failed write leaves an earlier file of that name intact.
// Throws IOError "cannot open: " + path when the file cannot be created,
// "cannot write: " + path when writing fails.
void writeFile(const std::string& path, std::string_view bytes);

// The size in bytes from the file's directory entry; the file is not opened.
// A folder counts as 0 bytes, as on Windows. Throws OSError when the entry
// cannot be read.
std::uint64_t fileSize(const std::string& path);

// True when path names an existing file system entry that is not a folder.
bool fileExists(const std::string& path);

// A file written under a temporary name beside its target and moved over the
// target by commit(). Until then the target is untouched; when the object
// goes away without a commit, the temporary file is removed.
class ReplacingFile {
public:
    // Throws IOError "cannot open: " + target when no temporary file can be
    // created in the target's folder.
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* stream() const { return mStream; }
    const std::string& temporaryPath() const { return mTemporaryPath; }

    // Flushes, closes and renames the temporary file over the target.
    // Returns false (and removes the temporary file) when any step fails.
    bool commit();

private:
    void discard();

    std::string mTarget;
    std::string mTemporaryPath;
    std::FILE* mStream = nullptr;
};

}  // namespace stegdrop
