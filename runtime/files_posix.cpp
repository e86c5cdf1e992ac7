// The system's part of the file helpers on POSIX systems: opening only
// regular files, sizes from stat, and the replacing write through an unnamed
// file (O_TMPFILE) linked into place, or a named one renamed into place and
// removed by the handlers of the signals that end a process. files.cpp holds
// what every system shares.

#include "runtime/files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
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

namespace {

// --- Temporary files removed on SIGINT, SIGTERM and SIGHUP ------------------
//
// A named temporary file is listed here while it exists. The handler may run
// at any moment, so the list is a fixed table that it reads without locks or
// allocation, and it only calls unlinkat, sigaction and raise, all
// async-signal-safe. The writing thread blocks the three signals while it
// creates, renames or removes a listed file, so that the handler never sees a
// half-made entry on that thread.

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kListedFiles = 16;
constexpr std::size_t kNameBytes = 32;

struct ListedFile {
    std::atomic<int> folder{-1};  // -1 free, -2 being filled, else the folder's descriptor
    char name[kNameBytes] = {};
};

ListedFile listedFiles[kListedFiles];
struct sigaction previousActions[std::size(kTerminatingSignals)];

void removeListedFiles(int signal) {
    const int savedErrno = errno;
    for (ListedFile& file : listedFiles) {
        const int folder = file.folder.load(std::memory_order_acquire);
        if (folder >= 0) unlinkat(folder, file.name, 0);
    }
    // Then the signal does what it would have done without us.
    for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i)
        if (kTerminatingSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    raise(signal);
    errno = savedErrno;
}

void installHandlersOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i) {
            sigaction(kTerminatingSignals[i], nullptr, &previousActions[i]);
            // An ignored signal does not end the process: the file is still
            // being written then.
            if (previousActions[i].sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = removeListedFiles;
            sigemptyset(&action.sa_mask);
            sigaction(kTerminatingSignals[i], &action, nullptr);
        }
    });
}

// Blocks the three signals on this thread for its lifetime.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kTerminatingSignals) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &mPrevious);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t mPrevious;
};

bool listFile(int folder, const std::string& name) {
    installHandlersOnce();
    for (ListedFile& file : listedFiles) {
        int expected = -1;
        if (!file.folder.compare_exchange_strong(expected, -2)) continue;
        std::snprintf(file.name, sizeof file.name, "%s", name.c_str());
        file.folder.store(folder, std::memory_order_release);
        return true;
    }
    return false;
}

void unlistFile(int folder, const std::string& name) {
    for (ListedFile& file : listedFiles)
        if (file.folder.load() == folder && name == file.name) file.folder.store(-1);
}

// ".stegdrop-" and six random letters or digits.
std::string temporaryName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t state = 0;
    if (getrandom(&state, sizeof state, 0) != sizeof state)
        state = static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull + counter.fetch_add(1);
    std::string name = ".stegdrop-";
    for (int i = 0; i < 6; ++i, state /= 62) name += kLetters[state % 62];
    return name;
}

// Creates a named temporary file in folder, listed for the signal handlers;
// the descriptor, or -1.
int createListedFile(int folder, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        SignalsHeld held;
        name = temporaryName();
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        if (!listFile(folder, name)) {
            unlinkat(folder, name.c_str(), 0);
            close(fd);
            errno = EMFILE;
            return -1;
        }
        return fd;
    }
    return -1;
}

// Gives an unnamed file (O_TMPFILE) the name `name` in folder. Fails with
// EEXIST when the name is taken: links never replace.
bool linkUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc mounted, the descriptor itself (this needs privileges).
    if (errno == ENOENT) return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
    return false;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : mTarget(std::move(target)) {
    // The folder is held open, so that every step below works on the folder
    // that was there when the write began, and the signal handler can remove
    // a named file by the short name alone.
    const std::string folder = siblingPath(mTarget, ".");
    mFolder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (mFolder < 0) throw IOError("cannot open: " + mTarget);
    int fd = -1;
#ifdef O_TMPFILE
    fd = openat(mFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (fd < 0) fd = createListedFile(mFolder, mTemporaryName);
    if (fd >= 0) mStream = fdopen(fd, "wb");
    if (mStream == nullptr) {
        if (fd >= 0) close(fd);
        abandon();
        throw IOError("cannot open: " + mTarget);
    }
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::commit() {
    if (mStream == nullptr) return false;
    const std::string targetName(lastComponent(mTarget));
    errno = 0;
    bool placed = std::fflush(mStream) == 0 && !std::ferror(mStream);
    if (placed && mTemporaryName.empty()) {
        // The unnamed file takes the target's name at once when there is none
        // yet; else it is linked under a temporary name and renamed over it.
        placed = linkUnnamed(fileno(mStream), mFolder, targetName);
        if (!placed && errno == EEXIST) {
            for (int attempt = 0; attempt < 100 && !placed; ++attempt) {
                SignalsHeld held;
                mTemporaryName = temporaryName();
                if (!linkUnnamed(fileno(mStream), mFolder, mTemporaryName)) {
                    if (errno == EEXIST) continue;
                    break;
                }
                placed = listFile(mFolder, mTemporaryName);
                if (!placed) {
                    unlinkat(mFolder, mTemporaryName.c_str(), 0);
                    errno = EMFILE;
                    break;
                }
            }
            if (!placed) mTemporaryName.clear();
        }
    }
    if (placed && !mTemporaryName.empty()) {
        SignalsHeld held;
        placed = renameat(mFolder, mTemporaryName.c_str(), mFolder, targetName.c_str()) == 0;
        if (placed) {
            unlistFile(mFolder, mTemporaryName);
            mTemporaryName.clear();
        }
    }
    if (!placed) {
        mFailure = std::strerror(errno != 0 ? errno : EIO);
        abandon();
        return false;
    }
    // The bytes were flushed to the system before the file took its name.
    std::fclose(mStream);
    mStream = nullptr;
    abandon();
    return true;
}

void ReplacingFile::abandon() {
    if (mStream != nullptr) {
        std::fclose(mStream);  // an unnamed file is gone with its descriptor
        mStream = nullptr;
    }
    if (!mTemporaryName.empty()) {
        SignalsHeld held;
        unlinkat(mFolder, mTemporaryName.c_str(), 0);
        unlistFile(mFolder, mTemporaryName);
        mTemporaryName.clear();
    }
    if (mFolder >= 0) {
        close(mFolder);
        mFolder = -1;
    }
}

}  // namespace stegdrop
