// The system's part of the file helpers on POSIX systems: opening only
// regular files, sizes from stat, and the replacing write through mkstemp and
// rename. files.cpp holds what every system shares.

#include "runtime/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/files_system.h"
#include "runtime/paths.h"

namespace stegdrop {

namespace {

// Opens path for reading if it is a regular file. Returns the descriptor, or
// -1 with what is wrong in `problem`.
int openRegularDescriptor(const std::string& path, std::uint64_t& size, std::string& problem) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before the type
    // check below refuses it.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        problem = "is a folder";
    } else if (!S_ISREG(info.st_mode)) {
        problem = "is not a regular file";
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        problem = std::strerror(errno);
    } else {
        size = static_cast<std::uint64_t>(info.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

FilePtr openRegularFile(const std::string& path, std::uint64_t& size, std::string& problem) {
    int fd = openRegularDescriptor(path, size, problem);
    if (fd < 0) return nullptr;
    FilePtr stream(fdopen(fd, "rb"));
    if (!stream) {
        problem = std::strerror(errno);
        close(fd);
    }
    return stream;
}

std::uint64_t fileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw OSError(std::string(std::strerror(errno)) + ": " + path);
    return S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ReplacingFile::ReplacingFile(std::string target) : mTarget(std::move(target)) {
    // mkstemp needs a writable template ending in XXXXXX; the temporary file
    // sits in the target's folder so the final rename never crosses devices.
    // Its name is short and fixed in length, so any target name that is legal
    // gives a legal temporary name.
    std::string pattern = siblingPath(mTarget, ".stegdrop-XXXXXX");
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw IOError("cannot open: " + mTarget);
    // mkstemp creates the file 0600; give it the permissions a plain create
    // would have so the result looks like any other file the user writes.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    mStream = fdopen(fd, "wb");
    if (!mStream) {
        close(fd);
        std::remove(pattern.c_str());
        throw IOError("cannot open: " + mTarget);
    }
    mTemporaryPath = std::move(pattern);
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::commit() {
    if (!mStream) return false;
    bool ok = std::fflush(mStream) == 0 && !std::ferror(mStream);
    ok = (std::fclose(mStream) == 0) && ok;
    mStream = nullptr;
    if (ok) ok = std::rename(mTemporaryPath.c_str(), mTarget.c_str()) == 0;
    if (!ok) std::remove(mTemporaryPath.c_str());
    mTemporaryPath.clear();
    return ok;
}

void ReplacingFile::discard() {
    if (mStream) {
        std::fclose(mStream);
        mStream = nullptr;
    }
    if (!mTemporaryPath.empty()) {
        std::remove(mTemporaryPath.c_str());
        mTemporaryPath.clear();
    }
}

}  // namespace stegdrop
