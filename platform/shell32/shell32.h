#pragma once
// shell32 and shlwapi: the part of the Windows API that the toolkit calls,
// declared by us. The dropped-file list, item id lists, the shell's file data
// object (exported by ordinal 740 only), format enumerators, opening a
// target, the notification area, splitting a command line, and memory
// streams.

#include <string>
#include <vector>

#include "platform/ole32/ole32.h"
#include "platform/win32_types.h"

// The block a CF_HDROP medium holds in global memory: this header, then at
// pFiles the paths, each NUL-terminated, and one more NUL after the last.
struct DROPFILES {
    DWORD pFiles;  // offset of the first path from the start of the block
    POINT pt;
    BOOL fNC;
    BOOL fWide;  // paths are UTF-16 (else in the ANSI code page)
};
static_assert(sizeof(DROPFILES) == 20);

// Item id lists: a run of SHITEMIDs, each starting with its own size in
// bytes, ended by a size of 0. The desktop's list is empty. This layer's
// items hold one path component each, in UTF-16.
#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const PCUITEMID_CHILD*;

inline constexpr int CSIDL_DESKTOP = 0x0000;

// The ordinal of the shell's file-data-object creator.
inline constexpr WORD kShellCreateFileDataObjectOrdinal = 740;

// Notification-area icons.
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr DWORD NIM_SETFOCUS = 3;
inline constexpr DWORD NIM_SETVERSION = 4;
struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

extern "C" {

// iFile 0xFFFFFFFF: the number of paths. A null buffer: the length of path
// iFile in UTF-16 units. Otherwise copies at most cch - 1 units and a NUL
// and returns the units copied.
UINT WINAPI DragQueryFileW(HDROP drop, UINT iFile, LPWSTR file, UINT cch);
void WINAPI DragFinish(HDROP drop);

HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list);
PIDLIST_ABSOLUTE WINAPI ILCreateFromPathW(LPCWSTR path);
void WINAPI ILFree(ITEMIDLIST* list);

// Ordinal 740: a data object offering CF_HDROP for the items (each taken
// relative to `folder`), delegating other formats to `inner` when given.
HRESULT WINAPI SHCreateFileDataObject(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                      IDataObject* inner, IDataObject** dataObject);

HRESULT WINAPI SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator);

// Recorded (platform::shellExecutions); "open" (or no verb) is then handed
// to the display backend, which opens the target with the desktop's opener.
HINSTANCE WINAPI ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                               INT showCommand);

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

// Splits a command line (GetCommandLineW's) into its arguments, by the
// rules of the C run-time: blanks are spaces and tabs; quotes group, and a
// doubled quote inside quotes is a quote; backslashes are plain characters
// except before a quote, where each pair gives one and an odd one escapes
// the quote. The first argument, the program, ends at the first blank
// outside quotes, and its backslashes are always plain. An empty line gives
// the program's own file name. The result is one LocalAlloc block: the
// argument pointers (a null one after the last), then the texts; free it
// with LocalFree. Null, with ERROR_INVALID_PARAMETER, without `count`.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* count);

// shlwapi: a stream over a copy of `initial` (which may be null).
IStream* WINAPI SHCreateMemStream(const BYTE* initial, UINT size);

}  // extern "C"

namespace platform {

// One ShellExecuteW call, as the headless layer recorded it (UTF-8).
struct ShellExecution {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int showCommand;
};

// The calls recorded so far, oldest first, and a way to forget them.
std::vector<ShellExecution> shellExecutions();
void clearShellExecutions();

}  // namespace platform
