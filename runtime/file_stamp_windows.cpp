// File stamps on Windows: the volume's serial number and the file's index
// name the file; its size and its last-write and change times (in 100 ns
// ticks since 1601) tell whether it moved. file_stamp.cpp holds the POSIX
// version.

#include "runtime/file_stamp.h"

#include <windows.h>

#include <io.h>

#include "runtime/utf16.h"

namespace stegdrop {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::int64_t ticksOf(LARGE_INTEGER time) { return time.QuadPart; }

std::optional<FileStamp> stampOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(handle, &identity) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = identity.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    stamp.size = (std::uint64_t(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow;
    const std::int64_t modified = ticksOf(times.LastWriteTime);
    const std::int64_t changed = ticksOf(times.ChangeTime);
    stamp.modifiedSeconds = modified / kTicksPerSecond;
    stamp.modifiedNanoseconds = modified % kTicksPerSecond * 100;
    stamp.changedSeconds = changed / kTicksPerSecond;
    stamp.changedNanoseconds = changed % kTicksPerSecond * 100;
    FILETIME nowTime{};
    GetSystemTimeAsFileTime(&nowTime);
    const std::int64_t now = (std::int64_t(nowTime.dwHighDateTime) << 32) | nowTime.dwLowDateTime;
    stamp.settled = (changed + kSettledAfterNanoseconds / 100) <= now;
    return stamp;
}

}  // namespace

std::optional<FileStamp> stampOfOpenFile(int descriptor) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    return stampOfHandle(handle);
}

std::optional<FileStamp> stampOfPath(const std::string& path) {
    std::u16string wide = utf8ToUtf16(path);
    // Attributes only, sharing everything: the stamp never stands in a writer's way.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileStamp> stamp = stampOfHandle(handle);
    CloseHandle(handle);
    return stamp;
}

}  // namespace stegdrop
