#include "runtime/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/paths.h"

namespace stegdrop {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string readFile(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) throw IOError("cannot open: " + path);

    // Size the buffer from the open file, then read; a file that changes size
    // meanwhile is still read to its real end.
    std::string bytes;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode))
        throw IOError("cannot open: " + path);
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));

    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, got);
    if (std::ferror(file.get())) throw IOError("cannot read: " + path);
    return bytes;
}

void writeFile(const std::string& path, std::string_view bytes) {
    ReplacingFile out(path);
    if (!bytes.empty() &&
        std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
        throw IOError("cannot write: " + path);
    if (!out.commit()) throw IOError("cannot write: " + path);
}

std::uint64_t fileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw OSError(std::string(std::strerror(errno)) + ": " + path);
    return static_cast<std::uint64_t>(info.st_size);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    // mkstemp needs a writable template ending in XXXXXX; the temporary file
    // sits in the target's folder so the final rename never crosses devices.
    std::string hiddenName = ".";
    hiddenName.append(lastComponent(target_));
    hiddenName.append(".XXXXXX");
    std::string pattern = siblingPath(target_, hiddenName);
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw IOError("cannot open: " + target_);
    // mkstemp creates the file 0600; give it the permissions a plain create
    // would have so the result looks like any other file the user writes.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        close(fd);
        std::remove(pattern.c_str());
        throw IOError("cannot open: " + target_);
    }
    temporaryPath_ = std::move(pattern);
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::commit() {
    if (!stream_) return false;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    ok = (std::fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    if (ok) ok = std::rename(temporaryPath_.c_str(), target_.c_str()) == 0;
    if (!ok) std::remove(temporaryPath_.c_str());
    temporaryPath_.clear();
    return ok;
}

void ReplacingFile::discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace stegdrop
