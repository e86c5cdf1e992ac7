// The whole-file helpers of files.h that read the same on every system; the
// system's own part (opening a regular file, sizes, the replacing write) is in
// files_posix.cpp or files_windows.cpp behind files_system.h.

#include "runtime/files.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "runtime/errors.h"
#include "runtime/files_system.h"

namespace stegdrop {

OpenedFile openForReading(const std::string& path) {
    std::uint64_t size = 0;
    std::string problem;
    FilePtr stream = openRegularFile(path, size, problem);
    if (!stream) throw IOError("cannot open: " + path);
    return {std::move(stream), size};
}

std::string readProblem(const std::string& path) {
    std::uint64_t size = 0;
    std::string problem;
    openRegularFile(path, size, problem);
    return problem;
}

std::string readFile(const std::string& path) {
    OpenedFile file = openForReading(path);
    // Size the buffer from the open file, then read; a file that changes size
    // meanwhile is still read to its real end.
    std::string bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(file.size));
        char chunk[1 << 16];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.stream.get())) > 0) bytes.append(chunk, got);
    } catch (const std::bad_alloc&) {
        throw IOError("too large to read: " + path);
    } catch (const std::length_error&) {
        throw IOError("too large to read: " + path);
    }
    if (std::ferror(file.stream.get())) throw IOError("cannot read: " + path);
    return bytes;
}

void writeFile(const std::string& path, std::string_view bytes) {
    ReplacingFile out(path);
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
        throw IOError("cannot write: " + path + ": " + std::strerror(errno != 0 ? errno : EIO));
    if (!out.commit()) throw IOError("cannot write: " + path + ": " + out.failure());
}

}  // namespace stegdrop
