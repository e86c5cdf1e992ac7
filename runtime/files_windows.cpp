// The whole-file helpers of files.h on Windows: paths go to the system as
// UTF-16, a file's size comes from its directory entry (FindFirstFileW), and
// a finished file replaces its target with MoveFileExW, since the C
// library's rename refuses to replace an existing file there.
// files.cpp holds the same helpers for POSIX systems.

#include "runtime/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "runtime/errors.h"
#include "runtime/file_stream.h"
#include "runtime/paths.h"
#include "runtime/utf16.h"

namespace stegdrop {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::wstring widePath(const std::string& path) {
    std::u16string wide = utf8ToUtf16(path);
    return std::wstring(wide.begin(), wide.end());
}

// The text for a failed query: the C library's words for the failures both
// systems share, so that messages read the same on Windows and elsewhere;
// the system's own text (as UTF-8, without its line break) for the rest.
std::string systemMessage(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    default:
        break;
    }
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) return "error " + std::to_string(code);
    std::u16string text(buffer, buffer + length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
    return utf16ToUtf8(text);
}

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string readFile(const std::string& path) {
    // _wfopen fails on a folder anyway; asking first keeps that case plain.
    if (isFolder(path)) throw IOError("cannot open: " + path);
    FilePtr file(openFileStream(path, "rb"));
    if (!file) throw IOError("cannot open: " + path);

    std::string bytes;
    long long size = _filelengthi64(_fileno(file.get()));
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));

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
    // FindFirstFileW takes * and ? as wildcards and would answer with the
    // size of some other file; no Windows file name holds them.
    if (path.find_first_of("*?") != std::string::npos) throw OSError(systemMessage(ERROR_INVALID_NAME) + ": " + path);
    WIN32_FIND_DATAW entry {};
    HANDLE search = FindFirstFileW(widePath(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) throw OSError(systemMessage(GetLastError()) + ": " + path);
    FindClose(search);
    return (std::uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    // CREATE_NEW picks a name nobody holds; the file sits in the target's
    // folder so the final move never crosses volumes.
    static unsigned counter = 0;
    const DWORD process = GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hiddenName = ".";
        hiddenName.append(lastComponent(target_));
        hiddenName.append(".").append(std::to_string(process));
        hiddenName.append("-").append(std::to_string(++counter)).append(".tmp");
        std::string candidate = siblingPath(target_, hiddenName);
        HANDLE handle = CreateFileW(widePath(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
        if (fd < 0) {
            CloseHandle(handle);
            DeleteFileW(widePath(candidate).c_str());
            break;
        }
        stream_ = _fdopen(fd, "wb");
        if (!stream_) {
            _close(fd);
            DeleteFileW(widePath(candidate).c_str());
            break;
        }
        temporaryPath_ = std::move(candidate);
        return;
    }
    throw IOError("cannot open: " + target_);
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::commit() {
    if (!stream_) return false;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    ok = (std::fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    if (ok)
        ok = MoveFileExW(widePath(temporaryPath_).c_str(), widePath(target_).c_str(),
                         MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileW(widePath(temporaryPath_).c_str());
    temporaryPath_.clear();
    return ok;
}

void ReplacingFile::discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        DeleteFileW(widePath(temporaryPath_).c_str());
        temporaryPath_.clear();
    }
}

}  // namespace stegdrop
