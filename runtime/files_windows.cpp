// The whole-file helpers of files.h on Windows: paths go to the system as
// UTF-16, a file's size comes from its directory entry (FindFirstFileW), and
// a finished file replaces its target with MoveFileExW, since the C
// library's rename refuses to replace an existing file there.
// files.cpp holds what every system shares; files_posix.cpp is this file's
// POSIX counterpart.

#include "runtime/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "runtime/errors.h"
#include "runtime/file_stream.h"
#include "runtime/files_system.h"
#include "runtime/paths.h"
#include "runtime/utf16.h"

namespace stegdrop {
namespace {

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
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) return "error " + std::to_string(code);
    std::u16string text(buffer, buffer + length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
    return utf16ToUtf8(text);
}

// Temporary files being written, removed by the console's handler when
// Ctrl-C, Ctrl-Break or closing the console ends the tool. Windows runs that
// handler on a thread of its own, so it may lock and delete like any code.
std::mutex listedMutex;
std::vector<std::string> listedFiles;

BOOL WINAPI removeListedFiles(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        std::lock_guard lock(listedMutex);
        for (const std::string& path : listedFiles) DeleteFileW(widePath(path).c_str());
        listedFiles.clear();
    }
    return FALSE;  // then the default handler ends the process
}

void listFile(const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(removeListedFiles, TRUE); });
    std::lock_guard lock(listedMutex);
    listedFiles.push_back(path);
}

void unlistFile(const std::string& path) {
    std::lock_guard lock(listedMutex);
    std::erase(listedFiles, path);
}

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// On Windows a folder, a device ("NUL", "CON") or a pipe is refused.
FilePtr openRegularFile(const std::string& path, std::uint64_t& size, std::string& problem) {
    // No Windows file name holds a wildcard.
    if (path.find_first_of("*?") != std::string::npos) {
        problem = std::strerror(ENOENT);
        return nullptr;
    }
    if (isFolder(path)) {
        problem = "is a folder";
        return nullptr;
    }
    FilePtr stream(openFileStream(path, "rb"));
    if (!stream) {
        problem = std::strerror(errno);
        return nullptr;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream.get())));
    LARGE_INTEGER length{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        problem = "is not a regular file";
        return nullptr;
    }
    if (!GetFileSizeEx(handle, &length)) {
        problem = systemMessage(GetLastError());
        return nullptr;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return stream;
}

std::uint64_t fileSize(const std::string& path) {
    // FindFirstFileW takes * and ? as wildcards and would answer with the
    // size of some other file; no Windows file name holds them.
    if (path.find_first_of("*?") != std::string::npos) throw OSError(systemMessage(ERROR_INVALID_NAME) + ": " + path);
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(widePath(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) throw OSError(systemMessage(GetLastError()) + ": " + path);
    FindClose(search);
    return (std::uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ReplacingFile::ReplacingFile(std::string target) : mTarget(std::move(target)) {
    // CREATE_NEW picks a name nobody holds; the file sits in the target's
    // folder so the final move never crosses volumes.
    // The name is short and fixed in length, so any target name that is
    // legal gives a legal temporary name.
    static unsigned counter = 0;
    const DWORD process = GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hiddenName[32];
        std::snprintf(hiddenName, sizeof hiddenName, ".stegdrop-%06x",
                      static_cast<unsigned>((process * 7919u + ++counter) & 0xFFFFFF));
        std::string candidate = siblingPath(mTarget, hiddenName);
        HANDLE handle = CreateFileW(widePath(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        listFile(candidate);
        mTemporaryName = std::move(candidate);
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
        if (fd < 0) {
            CloseHandle(handle);
            break;
        }
        mStream = _fdopen(fd, "wb");
        if (!mStream) {
            _close(fd);
            break;
        }
        return;
    }
    abandon();
    throw IOError("cannot open: " + mTarget);
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::commit() {
    if (!mStream) return false;
    errno = 0;
    bool ok = std::fflush(mStream) == 0 && !std::ferror(mStream);
    if (!ok) mFailure = std::strerror(errno != 0 ? errno : EIO);
    ok = (std::fclose(mStream) == 0) && ok;
    mStream = nullptr;
    if (ok && !MoveFileExW(widePath(mTemporaryName).c_str(), widePath(mTarget).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        mFailure = systemMessage(GetLastError());
        ok = false;
    }
    if (ok) {
        unlistFile(mTemporaryName);
        mTemporaryName.clear();
    } else if (mFailure.empty()) {
        mFailure = std::strerror(EIO);
    }
    abandon();
    return ok;
}

void ReplacingFile::abandon() {
    if (mStream) {
        std::fclose(mStream);
        mStream = nullptr;
    }
    if (!mTemporaryName.empty()) {
        DeleteFileW(widePath(mTemporaryName).c_str());
        unlistFile(mTemporaryName);
        mTemporaryName.clear();
    }
}

}  // namespace stegdrop
