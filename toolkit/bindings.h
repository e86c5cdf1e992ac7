#pragma once
// The table of Windows functions the toolkit calls. Each entry is a pointer
// filled at start-up by name (LoadLibraryA on the library's base name, then
// GetProcAddress), so the same toolkit sources bind the real system
// libraries on Windows and our layer here. Only the C runtime, kernel32's
// loader functions and MessageBoxA are called directly.
//
// Inside the toolkit's sources `using namespace api;` makes every
// unqualified call such as SendMessageW(...) go through this table.

#include <string>

#include "platform/win32.h"

// X(library, function) for every bound function, in binding order (the
// last three give the application the paths it was started with). A
// library is loaded the first time one of its functions comes up, which
// loads them in the order gdi32, user32, shell32, comctl32, ole32, kernel32,
// gdiplus.
#define TOOLKIT_BOUND_FUNCTIONS(X)         \
    X(gdi32, DeleteObject)                 \
    X(user32, DestroyIcon)                 \
    X(user32, DestroyCursor)               \
    X(user32, GetWindowRect)               \
    X(user32, ScreenToClient)              \
    X(user32, SetWindowPos)                \
    X(user32, GetClientRect)               \
    X(user32, SendMessageW)                \
    X(user32, ShowWindow)                  \
    X(gdi32, CreateBrushIndirect)          \
    X(user32, SetClassLongW)               \
    X(user32, InvalidateRect)              \
    X(shell32, Shell_NotifyIconW)          \
    X(user32, GetKeyboardState)            \
    X(user32, GetMessagePos)               \
    X(user32, MessageBoxW)                 \
    X(user32, GetWindowTextLengthW)        \
    X(user32, GetWindowTextW)              \
    X(user32, GetDC)                       \
    X(gdi32, SelectObject)                 \
    X(user32, DrawTextW)                   \
    X(user32, ReleaseDC)                   \
    X(user32, GetWindowLongW)              \
    X(user32, GetSystemMetrics)            \
    X(user32, CreateWindowExW)             \
    X(user32, IsWindowVisible)             \
    X(comctl32, InitCommonControlsEx)      \
    X(ole32, OleInitialize)                \
    X(kernel32, GetModuleHandleW)          \
    X(kernel32, LoadLibraryW)              \
    X(kernel32, GetProcAddress)            \
    X(kernel32, FreeLibrary)               \
    X(kernel32, GetVersionExW)             \
    X(user32, GetIconInfo)                 \
    X(gdi32, GetObjectW)                   \
    X(user32, CreateIconIndirect)          \
    X(user32, GetClassInfoExW)             \
    X(user32, DefWindowProcW)              \
    X(user32, LoadCursorW)                 \
    X(user32, RegisterClassExW)            \
    X(user32, SystemParametersInfoW)       \
    X(gdi32, GetStockObject)               \
    X(gdi32, GetDeviceCaps)                \
    X(gdi32, CreateFontIndirectW)          \
    X(user32, UpdateWindow)                \
    X(user32, GetCapture)                  \
    X(user32, GetCursorPos)                \
    X(user32, WindowFromPoint)             \
    X(user32, GetParent)                   \
    X(user32, TrackMouseEvent)             \
    X(user32, PostMessageW)                \
    X(user32, DestroyWindow)               \
    X(user32, GetScrollInfo)               \
    X(user32, SetScrollInfo)               \
    X(gdi32, SetBkColor)                   \
    X(gdi32, SetTextColor)                 \
    X(user32, SetCursor)                   \
    X(user32, GetMenuInfo)                 \
    X(user32, GetMenuItemInfoW)            \
    X(user32, SetMenuItemInfoW)            \
    X(user32, CheckMenuRadioItem)          \
    X(user32, GetSysColor)                 \
    X(user32, IsWindow)                    \
    X(user32, GetFocus)                    \
    X(user32, SetFocus)                    \
    X(user32, IsWindowEnabled)             \
    X(user32, GetSubMenu)                  \
    X(gdiplus, GdipDisposeImage)           \
    X(gdiplus, GdiplusStartup)             \
    X(gdiplus, GdipCreateBitmapFromStream) \
    X(gdiplus, GdipGetImageWidth)          \
    X(gdiplus, GdipGetImageHeight)         \
    X(gdi32, CreateDIBSection)             \
    X(gdi32, CreateCompatibleDC)           \
    X(gdi32, DeleteDC)                     \
    X(gdiplus, GdipBitmapLockBits)         \
    X(gdi32, SetBitmapBits)                \
    X(gdiplus, GdipBitmapUnlockBits)       \
    X(gdi32, BitBlt)                       \
    X(user32, CreateIconFromResourceEx)    \
    X(kernel32, LoadLibraryExW)            \
    X(kernel32, EnumResourceNamesW)        \
    X(kernel32, FindResourceW)             \
    X(kernel32, LoadResource)              \
    X(kernel32, LockResource)              \
    X(user32, LookupIconIdFromDirectoryEx) \
    X(kernel32, SizeofResource)            \
    X(comctl32, SetWindowSubclass)         \
    X(comctl32, RemoveWindowSubclass)      \
    X(comctl32, DefSubclassProc)           \
    X(user32, SetWindowLongW)              \
    X(user32, GetNextDlgTabItem)           \
    X(user32, GetNextDlgGroupItem)         \
    X(ole32, RevokeDragDrop)               \
    X(ole32, OleIsCurrentClipboard)        \
    X(ole32, OleFlushClipboard)            \
    X(ole32, RegisterDragDrop)             \
    X(gdi32, GetObjectType)                \
    X(user32, SetWindowTextW)              \
    X(user32, SetCapture)                  \
    X(user32, ReleaseCapture)              \
    X(kernel32, GlobalAlloc)               \
    X(kernel32, GlobalLock)                \
    X(kernel32, GlobalUnlock)              \
    X(ole32, ReleaseStgMedium)             \
    X(shell32, DragQueryFileW)             \
    X(shell32, SHGetSpecialFolderLocation) \
    X(kernel32, GetFullPathNameW)          \
    X(shell32, ILCreateFromPathW)          \
    X(shell32, ILFree)                     \
    X(ole32, CoTaskMemFree)                \
    X(user32, CopyImage)                   \
    X(shell32, SHCreateStdEnumFmtEtc)      \
    X(gdi32, CreateCompatibleBitmap)       \
    X(gdi32, CreateBitmap)                 \
    X(user32, GetDesktopWindow)            \
    X(user32, GetMessageW)                 \
    X(user32, GetAncestor)                 \
    X(user32, IsDialogMessageW)            \
    X(user32, DestroyAcceleratorTable)     \
    X(user32, CreateAcceleratorTableW)     \
    X(user32, TranslateAcceleratorW)       \
    X(user32, TranslateMessage)            \
    X(user32, DispatchMessageW)            \
    X(kernel32, GetCommandLineW)           \
    X(shell32, CommandLineToArgvW)         \
    X(kernel32, LocalFree)

namespace toolkit::api {

#define TOOLKIT_DECLARE_POINTER(library, function) extern decltype(&::function) function;
TOOLKIT_BOUND_FUNCTIONS(TOOLKIT_DECLARE_POINTER)
#undef TOOLKIT_DECLARE_POINTER

inline constexpr int kBoundFunctionCount = 127;

}  // namespace toolkit::api

namespace toolkit {

// Binds every function of the table. A library that cannot be loaded writes
// "could not load: " + its name to standard error, shows the same text in a
// message box and ends the process with exit code 1; a function found under
// no name writes "could not import: " + its name and ends it with code 1.
void bindPlatform();

// Binds once per process; later calls do nothing.
void ensurePlatformBound();

// Looks a function up under its plain name, then under its stdcall-decorated
// names "_Name@N" for N = 0, 4, ... 200. Null when none is exported.
FARPROC findFunction(HMODULE module, const std::string& name);

// The two failures of a start-up binding, for other modules that bind their
// own functions by name (the hyperlink's ShellExecuteW): each writes its
// text to standard error ("could not load: " also in a message box) and
// ends the program with exit code 1.
[[noreturn]] void failLoad(const std::string& library);
[[noreturn]] void failImport(const std::string& function);

// Binds one function by name the way the table is bound: the library by base
// name ("shell32"), then the plain or decorated name; ends the program as
// above when either is missing.
template <typename Pointer>
void bindFunction(Pointer& pointer, const char* library, const char* function) {
    HMODULE module = LoadLibraryA(library);
    if (module == nullptr) failLoad(library);
    FARPROC address = findFunction(module, function);
    if (address == nullptr) failImport(function);
    // The step through void(*)() converts between function types without a warning.
    pointer = reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(address));
}

}  // namespace toolkit
