// kernel32 and ntdll: the last-error value, global and local memory, full
// paths, file attributes and directory entries, character conversion, the
// command line, the system version, and the export tables of both libraries. Modules live in platform/modules.cpp,
// resources in platform/resources.cpp.

#include "platform/kernel32/kernel32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/exports.h"
#include "platform/wide_text.h"
#include "runtime/ascii.h"

namespace {

// Each thread keeps its own value, starting at ERROR_SUCCESS, so a failure on one thread never
// shows through GetLastError on another.
thread_local DWORD lastError = ERROR_SUCCESS;

// ---------------------------------------------------------------------------
// Global memory. Every live block is in one table keyed by its handle, so a
// stale or foreign handle is refused instead of dereferenced.

struct GlobalBlock {
    // Owned by the table entry: GlobalFree releases it with std::free, so it must come from malloc
    // or calloc.
    void* data;
    // The size as requested, which GlobalSize reports: a request for 0 bytes still allocates one
    // byte but records 0.
    SIZE_T size;
    // For a fixed block the handle is the data pointer itself; for a moveable one it is a separate
    // MoveableHandle.
    bool moveable;
    // Counted only for moveable blocks; a fixed block stays at 0, so GlobalUnlock on it fails with
    // ERROR_NOT_LOCKED.
    unsigned lockCount = 0;
};

// A moveable block's handle is the address of one of these, never the data.
struct MoveableHandle {
    // The member only gives the object storage, so each new allocation yields a distinct address
    // to serve as a handle.
    int unused;
};

// Guards globalBlocks(); each function that reads or changes a block holds it for the whole call.
std::mutex globalMutex;
std::unordered_map<HGLOBAL, GlobalBlock>& globalBlocks() {
    // Built on first use, so the table exists whenever GlobalAlloc runs, even during another
    // file's static initialisation.
    static std::unordered_map<HGLOBAL, GlobalBlock> blocks;
    return blocks;
}

// The block of a handle; null, with ERROR_INVALID_HANDLE, for none.
GlobalBlock* findBlock(HGLOBAL memory) {
    // The caller must hold globalMutex; the returned pointer stays usable only while it does,
    // since GlobalFree erases entries.
    auto it = globalBlocks().find(memory);
    if (it != globalBlocks().end()) return &it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Directory entries.

struct FindHandle {
    // Every match is gathered when the search opens, so FindNextFileW only walks this vector and
    // later changes to the folder are not seen.
    std::vector<WIN32_FIND_DATAW> entries;
    // Index of the entry FindNextFileW hands out next; FindFirstFileW has already returned entry
    // 0, so it starts at 1.
    std::size_t next = 0;
};

std::mutex findMutex;
std::unordered_map<HANDLE, std::unique_ptr<FindHandle>>& findHandles() {
    // Owns each search; the HANDLE key is the FindHandle's own address, and erasing the key in
    // FindClose destroys it.
    static std::unordered_map<HANDLE, std::unique_ptr<FindHandle>> handles;
    return handles;
}

// 11644473600 is the number of seconds from 1601-01-01 to the Unix epoch; tv_sec 0 with tv_nsec
// 500 gives 116444736000000005 ticks, split into low and high 32 bits.
FILETIME fileTime(const timespec& time) {
    // 100-nanosecond intervals since 1601-01-01.
    const auto ticks = (static_cast<ULONGLONG>(time.tv_sec) + 11644473600ull) * 10000000ull +
                       static_cast<ULONGLONG>(time.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD attributesOf(const struct stat& info, std::string_view name) {
    // Anything that is not a directory is reported with the archive attribute, the usual one for a
    // plain file.
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit counts: a file writable by group or others alone still reads as
    // read-only.
    if ((info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    // Dot files map to FILE_ATTRIBUTE_HIDDEN: ".git" is hidden, while "." (size 1) and ".." are
    // not.
    if (name.size() > 1 && name.front() == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

// Reads errno, so it must run straight after the failing call; any other errno, EACCES or ELOOP
// among them, reads as ERROR_ACCESS_DENIED.
DWORD errorFromErrno() {
    switch (errno) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

WIN32_FIND_DATAW findData(const struct stat& info, std::string_view name) {
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = attributesOf(info, name);
    data.ftCreationTime = fileTime(info.st_ctim);
    data.ftLastAccessTime = fileTime(info.st_atim);
    data.ftLastWriteTime = fileTime(info.st_mtim);
    // Directories keep the zeroed size fields.
    if (!S_ISDIR(info.st_mode)) {
        const auto size = static_cast<ULONGLONG>(info.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    const std::u16string wide = platform::widenPath(name);
    // Names longer than MAX_PATH - 1 units are cut; data was value-initialised, so the unit after
    // the copy is already the terminating 0.
    const std::size_t length = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
    std::copy_n(wide.begin(), length, data.cFileName);
    return data;
}

// Windows wildcard match, case-insensitive: "*" any run, "?" one character.
bool matchesPattern(std::u16string_view pattern, std::u16string_view name) {
    // An empty pattern matches only an empty name, which ends every recursion.
    if (pattern.empty()) return name.empty();
    if (pattern.front() == u'*') {
        // Tries every split, from "*" taking nothing up to the whole rest: "*.TXT" against "a.txt"
        // fails at skip 0 and matches at skip 1, where ".txt" is left.
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (matchesPattern(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    // A literal or "?" needs one character, so an exhausted name fails here.
    if (name.empty()) return false;
    if (pattern.front() != u'?' && stegdrop::asciiLower(pattern.front()) != stegdrop::asciiLower(name.front()))
        return false;
    return matchesPattern(pattern.substr(1), name.substr(1));
}

// ---------------------------------------------------------------------------
// Character conversion.

bool isUtf8CodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8 || codePage == CP_OEMCP; }

// With capacity 0 it only reports the length needed; otherwise it writes all or nothing, and adds
// no terminator beyond what text already holds.
template <typename Char>
int copyOut(const std::basic_string<Char>& text, Char* out, int capacity) {
    if (capacity == 0) return static_cast<int>(text.size());
    if (text.size() > static_cast<std::size_t>(capacity)) {
        // Nothing is written on failure, so the caller's buffer keeps its old contents.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), out);
    return static_cast<int>(text.size());
}

// The caller must have passed validVersionSize, which bounds the memset to one of the two
// structure sizes.
void fillVersion(OSVERSIONINFOW* info, DWORD major, DWORD minor, DWORD build) {
    const DWORD size = info->dwOSVersionInfoSize;
    // Clears every field after the first DWORD, dwOSVersionInfoSize, which keeps the caller's
    // value; szCSDVersion ends up empty.
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // Only the extended structure has wProductType, so the write happens only when the size says
    // the caller passed one.
    if (size == sizeof(OSVERSIONINFOEXW)) reinterpret_cast<OSVERSIONINFOEXW*>(info)->wProductType = VER_NT_WORKSTATION;
}

// ---------------------------------------------------------------------------
// The command line.

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// An argument after the first, in the form CommandLineToArgvW undoes: as it
// is when nothing in it needs quoting; otherwise in quotes, where a run of
// backslashes is doubled before a quote (an escaped one, or the closing one)
// and stays as it is anywhere else.
void appendQuoted(std::u16string& line, std::u16string_view argument) {
    // An empty argument falls through to the quoted form and becomes "" so it is not lost between
    // blanks.
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
        line += argument;
        return;
    }
    line += u'"';
    // Backslashes are held back until the next character shows whether they precede a quote.
    std::size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote: a\"b becomes
        // "a\\\"b"; before any other character they go out unchanged.
        line.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, u'\\');
    line += u'"';
}

// This process's arguments, from the kernel's copy of them.
std::vector<std::u16string> processArguments() {
    // The kernel stores the arguments each followed by a NUL; a file that cannot be read gives no
    // bytes and so no arguments.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::u16string> arguments;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        // Covers a last argument that has no NUL after it.
        if (end == std::string::npos) end = bytes.size();
        arguments.push_back(platform::widenPath(std::string_view(bytes).substr(start, end - start)));
        // After the final NUL, start equals the size and the loop ends, so no empty argument is
        // added at the end; an empty argument in the middle (two NULs in a row) is kept.
        start = end + 1;
    }
    return arguments;
}

bool validVersionSize(const OSVERSIONINFOW* info) {
    // Only these two exact sizes are accepted; any other value, larger ones included, is refused.
    return info != nullptr && (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOW) ||
                               info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW));
}

}  // namespace

extern "C" {

DWORD WINAPI GetLastError() { return lastError; }
void WINAPI SetLastError(DWORD error) { lastError = error; }

// ---------------------------------------------------------------------------

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    // A size of 0 becomes 1 because malloc(0) may return null, which would read as failure here.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (data == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    // Callers of a moveable block hold the MoveableHandle and reach the data only through
    // GlobalLock.
    HGLOBAL handle = moveable ? static_cast<HGLOBAL>(new MoveableHandle{}) : data;
    // The allocation runs outside the lock; only the table insert needs it.
    std::lock_guard lock(globalMutex);
    globalBlocks().emplace(handle, GlobalBlock{data, bytes, moveable});
    return handle;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    std::lock_guard lock(globalMutex);
    GlobalBlock* block = findBlock(memory);
    if (block == nullptr) return nullptr;
    // Fixed blocks are not counted, so GlobalLock on one just returns the pointer, which equals
    // the handle.
    if (block->moveable) ++block->lockCount;
    return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    std::lock_guard lock(globalMutex);
    GlobalBlock* block = findBlock(memory);
    if (block == nullptr) return FALSE;
    // Locked twice, the first unlock leaves 1 and returns TRUE, the second reaches 0 and returns
    // FALSE with NO_ERROR, and a third fails here.
    if (block->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // FALSE with NO_ERROR means: now unlocked.
    if (--block->lockCount > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    // Null is accepted and returns null without touching the last error.
    if (memory == nullptr) return nullptr;
    std::lock_guard lock(globalMutex);
    GlobalBlock* block = findBlock(memory);
    // On failure the handle comes back, with ERROR_INVALID_HANDLE set by findBlock; on success the
    // result is null.
    if (block == nullptr) return memory;
    std::free(block->data);
    if (block->moveable) delete static_cast<MoveableHandle*>(memory);
    // Erased last, because block points into the entry being removed.
    globalBlocks().erase(memory);
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    std::lock_guard lock(globalMutex);
    GlobalBlock* block = findBlock(memory);
    if (block == nullptr) return 0;
    return block->size;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    // Only LMEM_FIXED, optionally with LMEM_ZEROINIT, is accepted; LMEM_MOVEABLE or any other flag
    // fails with ERROR_INVALID_PARAMETER.
    if ((flags & ~LMEM_ZEROINIT) != LMEM_FIXED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A local handle is therefore a fixed global block, which is why LocalFree can pass it
    // straight to GlobalFree.
    return GlobalAlloc(GMEM_FIXED | (flags & LMEM_ZEROINIT), bytes);
}

HLOCAL WINAPI LocalFree(HLOCAL memory) { return GlobalFree(memory); }

// ---------------------------------------------------------------------------

LPWSTR WINAPI GetCommandLineW() {
    // Built once, on the first call; the returned pointer stays valid for the life of the process
    // and every caller gets the same buffer.
    static std::u16string line = platform::commandLineOf(processArguments());
    return line.data();
}

// ---------------------------------------------------------------------------

// The path made absolute against the current folder, with "." and ".."
// components and doubled separators removed without touching the disk, as
// Windows does. Only "/" separates components here: "\" is a legal character
// in a file name on this system.
DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    std::u16string_view input = platform::wideView(fileName);
    if (input.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string path;
    // Relative input is joined to the current folder; if that lookup fails the folder reads as
    // empty, leaving "/" followed by the input.
    if (input.front() != u'/') {
        std::error_code error;
        path = platform::widenPath(std::filesystem::current_path(error).string()) + u'/';
    }
    path += input;

    std::vector<std::u16string_view> parts;
    std::u16string_view rest(path);
    // With current folder /home/u and input a/../b/./c/, the components home, u and a are pushed,
    // ".." drops a, "." is skipped, giving /home/u/b/c, and the trailing separator then adds a
    // final "/".
    while (!rest.empty()) {
        const std::size_t slash = rest.find(u'/');
        std::u16string_view part = rest.substr(0, slash);
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            // ".." at the root has nothing to drop, so "/.." gives "/".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::u16string full;
    for (std::u16string_view part : parts) (full += u'/') += part;
    // Checked on the input, because the loop has already removed the "." or ".." that would show
    // it.
    const bool endsWithSeparator = input.back() == u'/' || input.ends_with(u"/.") || input.ends_with(u"/..");
    if (full.empty() || endsWithSeparator) full += u'/';

    // When the buffer is null or too small, the result is the size needed with the terminator; on
    // success it is the length without it, so comparing with bufferLength tells the two apart.
    if (buffer == nullptr || bufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
    std::copy(full.begin(), full.end(), buffer);
    buffer[full.size()] = 0;
    // Points just past the last "/" inside the caller's buffer; null when the path ends in a
    // separator, as there is then no file name.
    if (filePart != nullptr) *filePart = full.back() == u'/' ? nullptr : buffer + full.find_last_of(u'/') + 1;
    return static_cast<DWORD>(full.size());
}

DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength) {
    const std::u16string_view path = platform::wideView(shortPath);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct stat info {};
    // Only existence is checked; the path itself comes back unchanged.
    if (::stat(platform::narrowPath(path).c_str(), &info) != 0) {
        SetLastError(errorFromErrno());
        return 0;
    }
    if (longPath == nullptr || bufferLength <= path.size()) return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), longPath);
    longPath[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
    const std::string path = platform::narrowPath(platform::wideView(fileName));
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        SetLastError(path.empty() ? ERROR_INVALID_NAME : errorFromErrno());
        return INVALID_FILE_ATTRIBUTES;
    }
    // Hidden comes from the last component: a path ending in "/" has an empty file name and so is
    // never marked hidden.
    return attributesOf(info, std::filesystem::path(path).filename().string());
}

// Wildcards are honoured in the last component only, as on Windows.
HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW data) {
    const std::u16string_view pattern = platform::wideView(fileName);
    if (pattern.empty() || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto found = std::make_unique<FindHandle>();
    // Only "/" splits folder from name, as in GetFullPathNameW.
    const std::size_t slash = pattern.find_last_of(u'/');
    const std::u16string_view namePattern = slash == std::u16string_view::npos ? pattern : pattern.substr(slash + 1);
    const std::string folder = slash == std::u16string_view::npos ? std::string(".")
                               : slash == 0                       ? std::string("/")
                                                                  : platform::narrowPath(pattern.substr(0, slash));
    struct stat info {};
    // With no wildcard the path is looked up directly and yields one entry named as written in the
    // pattern.
    if (namePattern.find_first_of(u"*?") == std::u16string_view::npos) {
        const std::string path = platform::narrowPath(pattern);
        if (::stat(path.c_str(), &info) != 0) {
            SetLastError(errorFromErrno());
            return INVALID_HANDLE_VALUE;
        }
        found->entries.push_back(findData(info, platform::narrowPath(namePattern)));
    } else {
        std::error_code error;
        std::filesystem::directory_iterator entries(folder, error);
        if (error) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        // The directory iterator never yields "." and "..", so they are added here when the
        // pattern matches, ahead of every other entry.
        for (const std::string special : {".", ".."})
            if (matchesPattern(namePattern, platform::widenPath(special)) &&
                ::stat((folder + "/" + special).c_str(), &info) == 0)
                found->entries.push_back(findData(info, special));
        for (const auto& entry : entries) {
            const std::string name = entry.path().filename().string();
            // stat follows symbolic links, so an entry whose stat fails, such as a link to
            // nothing, is left out; entries come in the iterator's order, which is unspecified.
            if (matchesPattern(namePattern, platform::widenPath(name)) && ::stat(entry.path().c_str(), &info) == 0)
                found->entries.push_back(findData(info, name));
        }
        // Also reached when every match failed its stat.
        if (found->entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = found->entries[0];
    found->next = 1;
    // The handle is taken before ownership moves into the table.
    HANDLE handle = found.get();
    std::lock_guard lock(findMutex);
    findHandles().emplace(handle, std::move(found));
    return handle;
}

BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    std::lock_guard lock(findMutex);
    auto it = findHandles().find(find);
    // A null data pointer is also reported as ERROR_INVALID_HANDLE, and the search does not
    // advance.
    if (it == findHandles().end() || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FindHandle& found = *it->second;
    // Once exhausted, every further call fails with ERROR_NO_MORE_FILES until FindClose.
    if (found.next >= found.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = found.entries[found.next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE find) {
    std::lock_guard lock(findMutex);
    // Erasing destroys the FindHandle, so a second FindClose on the same handle finds nothing and
    // fails.
    if (findHandles().erase(find) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                               int wideCount) {
    // CP_ACP, CP_OEMCP and CP_UTF8 are all treated as UTF-8 and any other code page is refused; a
    // count of 0 or below -1 is invalid.
    if (!isUtf8CodePage(codePage) || multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 ||
        wideCount < 0 || (wideCount > 0 && wide == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A count of -1 converts the terminating NUL too.
    const std::size_t length =
        multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(multiByteCount);
    bool valid = true;
    // Without MB_ERR_INVALID_CHARS, invalid bytes still convert, to whatever widen produces for
    // them.
    const std::u16string text = platform::widen(std::string_view(multiByte, length), &valid);
    if (!valid && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // "héllo" with count -1 is 7 bytes (é takes two, plus the NUL) and widens to 6 units:
    // wideCount 0 returns 6, and a buffer of 5 fails with ERROR_INSUFFICIENT_BUFFER.
    return copyOut(text, wide, wideCount);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                               int multiByteCount, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    // UTF-8 has no default character: both must be null.
    if (!isUtf8CodePage(codePage) || wide == nullptr || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
        (multiByteCount > 0 && multiByte == nullptr) || defaultChar != nullptr || usedDefaultChar != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // As in the other direction, -1 takes the NUL along, so the output carries a terminator too.
    const std::u16string_view text(
        wide, wideCount == -1 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<std::size_t>(wideCount));
    if (flags & WC_ERR_INVALID_CHARS) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
            // A high surrogate followed by a low one is a pair and both are skipped: 0xD83D 0xDE00
            // passes, while a lone 0xDE00 or a 0xD83D at the end fails.
            if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
            } else if (high || low) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
        }
    }
    // Without WC_ERR_INVALID_CHARS, unpaired surrogates go to narrow as they are.
    return copyOut(platform::narrow(text), multiByte, multiByteCount);
}

// ---------------------------------------------------------------------------

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
    if (!validVersionSize(info)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Windows 8's number: what Windows 10 tells a program whose manifest
    // does not declare it compatible.
    fillVersion(info, 6, 2, 9200);
    return TRUE;
}

NTSTATUS WINAPI RtlGetVersion(OSVERSIONINFOW* info) {
    // Reports failure through its status and leaves the last error alone.
    if (!validVersionSize(info)) return STATUS_INVALID_PARAMETER;
    fillVersion(info, 10, 0, 19045);
    return STATUS_SUCCESS;
}

}  // extern "C"

namespace platform {

std::u16string commandLineOf(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            // Quotes are dropped from the program name, which is written without escapes; it is
            // wrapped in quotes only when empty or holding a blank: /opt/my app/run becomes
            // "/opt/my app/run".
            std::u16string program = arguments[0];
            std::erase(program, u'"');
            const bool quoted = program.empty() || std::any_of(program.begin(), program.end(), isBlank);
            line += quoted ? u'"' + program + u'"' : program;
        } else {
            // Each later argument follows one space and goes through appendQuoted.
            line += u' ';
            appendQuoted(line, arguments[i]);
        }
    }
    return line;
}

std::span<const Export> kernel32Exports() {
    // Each name maps to its function's exported address; the table is static, so the returned span
    // stays valid for the life of the program.
    static const Export table[] = {
        {"FindClose", exportAddress(FindClose)},
        {"FindFirstFileW", exportAddress(FindFirstFileW)},
        {"FindNextFileW", exportAddress(FindNextFileW)},
        {"EnumResourceNamesW", exportAddress(EnumResourceNamesW)},
        {"FindResourceW", exportAddress(FindResourceW)},
        {"FreeLibrary", exportAddress(FreeLibrary)},
        {"GetFileAttributesW", exportAddress(GetFileAttributesW)},
        {"GetCommandLineW", exportAddress(GetCommandLineW)},
        {"GetFullPathNameW", exportAddress(GetFullPathNameW)},
        {"GetLongPathNameW", exportAddress(GetLongPathNameW)},
        {"GetLastError", exportAddress(GetLastError)},
        {"GetModuleFileNameW", exportAddress(GetModuleFileNameW)},
        {"GetModuleHandleW", exportAddress(GetModuleHandleW)},
        {"GetProcAddress", exportAddress(GetProcAddress)},
        {"GetVersionExW", exportAddress(GetVersionExW)},
        {"GlobalAlloc", exportAddress(GlobalAlloc)},
        {"GlobalFree", exportAddress(GlobalFree)},
        {"GlobalLock", exportAddress(GlobalLock)},
        {"GlobalSize", exportAddress(GlobalSize)},
        {"GlobalUnlock", exportAddress(GlobalUnlock)},
        {"LoadLibraryA", exportAddress(LoadLibraryA)},
        {"LoadLibraryExW", exportAddress(LoadLibraryExW)},
        {"LoadLibraryW", exportAddress(LoadLibraryW)},
        {"LoadResource", exportAddress(LoadResource)},
        {"LocalAlloc", exportAddress(LocalAlloc)},
        {"LocalFree", exportAddress(LocalFree)},
        {"LockResource", exportAddress(LockResource)},
        {"MultiByteToWideChar", exportAddress(MultiByteToWideChar)},
        {"SetLastError", exportAddress(SetLastError)},
        {"SizeofResource", exportAddress(SizeofResource)},
        {"WideCharToMultiByte", exportAddress(WideCharToMultiByte)},
    };
    return table;
}

std::span<const Export> ntdllExports() {
    // The ntdll table holds a single entry.
    static const Export table[] = {
        {"RtlGetVersion", exportAddress(RtlGetVersion)},
    };
    return table;
}

}  // namespace platform
