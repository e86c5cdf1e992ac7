// Libraries and functions by name: the start-up binding of the toolkit runs
// over LoadLibraryA and GetProcAddress, and a withheld library or function
// produces the toolkit's two failure texts.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/exports.h"
#include "platform/kernel32/kernel32.h"
#include "platform/modules.h"
#include "platform/user32/user32.h"
#include "runtime/utf16.h"

namespace {

// Every test leaves nothing withheld behind.
class Modules : public ::testing::Test {
protected:
    // TearDown also runs after an ASSERT ends a test early, so a withheld library or function
    // cannot leak into the next test.
    void TearDown() override { platform::restoreWithheld(); }
};

// library is a base name without extension, used both to load and in the failure text. function is
// the plain exported name.
struct Binding {
    const char* library;
    const char* function;
};

// The functions the toolkit binds at start-up, in its order, each with the
// library that exports it.
const std::vector<Binding> kToolkitBindings = {
    {"gdi32", "DeleteObject"},
    {"user32", "DestroyIcon"},
    {"user32", "DestroyCursor"},
    {"user32", "GetWindowRect"},
    {"user32", "ScreenToClient"},
    {"user32", "SetWindowPos"},
    {"user32", "GetClientRect"},
    {"user32", "SendMessageW"},
    {"user32", "ShowWindow"},
    {"gdi32", "CreateBrushIndirect"},
    {"user32", "SetClassLongW"},
    {"user32", "InvalidateRect"},
    {"shell32", "Shell_NotifyIconW"},
    {"user32", "GetKeyboardState"},
    {"user32", "GetMessagePos"},
    {"user32", "MessageBoxW"},
    {"user32", "GetWindowTextLengthW"},
    {"user32", "GetWindowTextW"},
    {"user32", "GetDC"},
    {"gdi32", "SelectObject"},
    {"user32", "DrawTextW"},
    {"user32", "ReleaseDC"},
    {"user32", "GetWindowLongW"},
    {"user32", "GetSystemMetrics"},
    {"user32", "CreateWindowExW"},
    {"user32", "IsWindowVisible"},
    {"comctl32", "InitCommonControlsEx"},
    {"ole32", "OleInitialize"},
    {"kernel32", "GetModuleHandleW"},
    {"kernel32", "LoadLibraryW"},
    {"kernel32", "GetProcAddress"},
    {"kernel32", "FreeLibrary"},
    {"kernel32", "GetVersionExW"},
    {"user32", "GetIconInfo"},
    {"gdi32", "GetObjectW"},
    {"user32", "CreateIconIndirect"},
    {"user32", "GetClassInfoExW"},
    {"user32", "DefWindowProcW"},
    {"user32", "LoadCursorW"},
    {"user32", "RegisterClassExW"},
    {"user32", "SystemParametersInfoW"},
    {"gdi32", "GetStockObject"},
    {"gdi32", "GetDeviceCaps"},
    {"gdi32", "CreateFontIndirectW"},
    {"user32", "UpdateWindow"},
    {"user32", "GetCapture"},
    {"user32", "GetCursorPos"},
    {"user32", "WindowFromPoint"},
    {"user32", "GetParent"},
    {"user32", "TrackMouseEvent"},
    {"user32", "PostMessageW"},
    {"user32", "DestroyWindow"},
    {"user32", "GetScrollInfo"},
    {"user32", "SetScrollInfo"},
    {"gdi32", "SetBkColor"},
    {"gdi32", "SetTextColor"},
    {"user32", "SetCursor"},
    {"user32", "GetMenuInfo"},
    {"user32", "GetMenuItemInfoW"},
    {"user32", "SetMenuItemInfoW"},
    {"user32", "CheckMenuRadioItem"},
    {"user32", "GetSysColor"},
    {"user32", "IsWindow"},
    {"user32", "GetFocus"},
    {"user32", "SetFocus"},
    {"user32", "IsWindowEnabled"},
    {"user32", "GetSubMenu"},
    {"gdiplus", "GdipDisposeImage"},
    {"gdiplus", "GdiplusStartup"},
    {"gdiplus", "GdipCreateBitmapFromStream"},
    {"gdiplus", "GdipGetImageWidth"},
    {"gdiplus", "GdipGetImageHeight"},
    {"gdi32", "CreateDIBSection"},
    {"gdi32", "CreateCompatibleDC"},
    {"gdi32", "DeleteDC"},
    {"gdiplus", "GdipBitmapLockBits"},
    {"gdi32", "SetBitmapBits"},
    {"gdiplus", "GdipBitmapUnlockBits"},
    {"gdi32", "BitBlt"},
    {"user32", "CreateIconFromResourceEx"},
    {"kernel32", "LoadLibraryExW"},
    {"kernel32", "EnumResourceNamesW"},
    {"kernel32", "FindResourceW"},
    {"kernel32", "LoadResource"},
    {"kernel32", "LockResource"},
    {"user32", "LookupIconIdFromDirectoryEx"},
    {"kernel32", "SizeofResource"},
    {"comctl32", "SetWindowSubclass"},
    {"comctl32", "RemoveWindowSubclass"},
    {"comctl32", "DefSubclassProc"},
    {"user32", "SetWindowLongW"},
    {"user32", "GetNextDlgTabItem"},
    {"user32", "GetNextDlgGroupItem"},
    {"ole32", "RevokeDragDrop"},
    {"ole32", "OleIsCurrentClipboard"},
    {"ole32", "OleFlushClipboard"},
    {"ole32", "RegisterDragDrop"},
    {"gdi32", "GetObjectType"},
    {"user32", "SetWindowTextW"},
    {"user32", "SetCapture"},
    {"user32", "ReleaseCapture"},
    {"kernel32", "GlobalAlloc"},
    {"kernel32", "GlobalLock"},
    {"kernel32", "GlobalUnlock"},
    {"ole32", "ReleaseStgMedium"},
    {"shell32", "DragQueryFileW"},
    {"shell32", "SHGetSpecialFolderLocation"},
    {"kernel32", "GetFullPathNameW"},
    {"shell32", "ILCreateFromPathW"},
    {"shell32", "ILFree"},
    {"ole32", "CoTaskMemFree"},
    {"user32", "CopyImage"},
    {"shell32", "SHCreateStdEnumFmtEtc"},
    {"gdi32", "CreateCompatibleBitmap"},
    {"gdi32", "CreateBitmap"},
    {"user32", "GetDesktopWindow"},
    {"user32", "GetMessageW"},
    {"user32", "GetAncestor"},
    {"user32", "IsDialogMessageW"},
    {"user32", "DestroyAcceleratorTable"},
    {"user32", "CreateAcceleratorTableW"},
    {"user32", "TranslateAcceleratorW"},
    {"user32", "TranslateMessage"},
    {"user32", "DispatchMessageW"},
};

// The toolkit's binder: each library is loaded by base name the first time
// one of its functions comes up; a function missing under its plain name is
// tried in its stdcall-decorated forms. Returns the failure text, or "" when
// every function was bound. Unlike the toolkit, it frees what it loaded.
std::string bindAll(const std::vector<Binding>& bindings) {
    // Modules are kept in first-use order under the spelling taken from the table, and found by
    // linear search.
    std::vector<std::pair<std::string, HMODULE>> loaded;
    // The destructor frees every loaded module on each return, including the early failure
    // returns. Load counts therefore end where they started, so repeated bindAll calls and later
    // load-count tests see no extra references.
    struct FreeAll {
        std::vector<std::pair<std::string, HMODULE>>& modules;
        ~FreeAll() {
            for (const auto& entry : modules) FreeLibrary(entry.second);
        }
    } freeAll{loaded};
    for (const Binding& binding : bindings) {
        HMODULE module = nullptr;
        // An exact string match, so "gdi32" is loaded once and then reused for each later gdi32
        // function.
        for (const auto& [name, handle] : loaded)
            if (name == binding.library) module = handle;
        if (module == nullptr) {
            module = LoadLibraryA(binding.library);
            // The text uses the table's spelling. So withholding "GDIPLUS.DLL" still reports
            // "could not load: gdiplus".
            if (module == nullptr) return std::string("could not load: ") + binding.library;
            loaded.emplace_back(binding.library, module);
        }
        FARPROC address = GetProcAddress(module, binding.function);
        // The decorated forms are tried only after the plain name fails, from _Name@0 upward in
        // steps of 4 up to _Name@200, stopping at the first hit. For example: _GetLastError@0,
        // _GetLastError@4, and so on.
        for (int n = 0; address == nullptr && n <= 200; n += 4) {
            std::string decorated = std::string(1, '_').append(binding.function).append("@").append(std::to_string(n));
            address = GetProcAddress(module, decorated.c_str());
        }
        // The first failure ends the run, so bindings after it are never attempted.
        if (address == nullptr) return std::string("could not import: ") + binding.function;
    }
    return "";
}

TEST_F(Modules, ToolkitBindsAllOfItsFunctionsByName) {
    // Pinning the count makes an added or dropped table line fail here rather than silently change
    // what is bound.
    ASSERT_EQ(kToolkitBindings.size(), 124u);
    EXPECT_EQ(bindAll(kToolkitBindings), "");
}

// Withholding one library or function stops the binding there, with the
// toolkit's text; the binding runs again once nothing is withheld.
struct WithheldCase {
    const char* name;
    const char* library;   // withheld library, or null
    const char* function;  // withheld function, or null
    const char* failure;
};

class Withheld : public Modules, public ::testing::WithParamInterface<WithheldCase> {};

TEST_P(Withheld, BindingStopsWithTheToolkitsText) {
    const WithheldCase& c = GetParam();
    // Withholding happens before binding, so the run stops at the first binding that needs the
    // withheld library or function.
    if (c.library != nullptr) platform::withholdLibrary(c.library);
    if (c.function != nullptr) platform::withholdFunction(c.function);
    EXPECT_EQ(bindAll(kToolkitBindings), c.failure);
    // The last error comes from the failing lookup: ERROR_MOD_NOT_FOUND when a library is
    // withheld, ERROR_PROC_NOT_FOUND when a function is.
    EXPECT_EQ(GetLastError(), c.library != nullptr ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND);
    platform::restoreWithheld();
    // A second binding after restoring shows that withholding left no lasting effect on loaded
    // modules or lookups.
    EXPECT_EQ(bindAll(kToolkitBindings), "");
}

// DispatchMessageW is last in the table, so its case only passes if each earlier binding succeeds.
// The two library cases withhold names spelled differently from the table ("GDIPLUS.DLL" against
// "gdiplus"), so withholding matches names the way loading does.
INSTANTIATE_TEST_SUITE_P(
    Cases, Withheld,
    ::testing::Values(WithheldCase{"GetSubMenu", nullptr, "GetSubMenu", "could not import: GetSubMenu"},
                      WithheldCase{"DragQueryFileW", nullptr, "DragQueryFileW", "could not import: DragQueryFileW"},
                      WithheldCase{"LastOfTheList", nullptr, "DispatchMessageW", "could not import: DispatchMessageW"},
                      WithheldCase{"Gdiplus", "GDIPLUS.DLL", nullptr, "could not load: gdiplus"},
                      WithheldCase{"Comctl32", "comctl32", nullptr, "could not load: comctl32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Modules, WithheldLibraryIsNotFoundByHandleEither) {
    platform::withholdLibrary("kernel32");
    // Withholding also hides the library from GetModuleHandleW, and from a spelling with the .dll
    // extension.
    EXPECT_EQ(GetModuleHandleW(u"kernel32"), nullptr);
    EXPECT_EQ(LoadLibraryA("kernel32.dll"), nullptr);
}

TEST_F(Modules, LoadingMsfteditRegistersTheRichEditClass) {
    HMODULE richEdit = LoadLibraryW(u"msftedit.dll");
    ASSERT_NE(richEdit, nullptr);
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    // The class is looked up with a null instance after the load, so loading the library itself
    // must have registered it.
    EXPECT_TRUE(GetClassInfoExW(nullptr, u"RICHEDIT50W", &info));
    FreeLibrary(richEdit);
}

// Library names as Windows matches them.
class LibraryNames : public Modules, public ::testing::WithParamInterface<const char*> {};

TEST_P(LibraryNames, NameSpellingsFindTheSameLibrary) {
    // Both loads add to the same library's count, which is why each handle is freed separately
    // below.
    HMODULE plain = LoadLibraryA("ole32");
    HMODULE spelled = LoadLibraryA(GetParam());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(spelled, plain);
    EXPECT_EQ(GetModuleHandleW(stegdrop::utf8ToUtf16(GetParam()).c_str()), plain);
    EXPECT_TRUE(FreeLibrary(spelled));
    EXPECT_TRUE(FreeLibrary(plain));
}

// Case, a .dll extension, a Windows or POSIX folder, and a trailing dot meaning "no extension" all
// reach the same library.
INSTANTIATE_TEST_SUITE_P(Spellings, LibraryNames,
                         ::testing::Values("ole32.dll", "OLE32", "Ole32.DLL", "C:\\Windows\\System32\\ole32.dll",
                                           "/usr/lib/ole32.dll", "ole32."));

TEST_F(Modules, UnknownLibraryAndFunctionFail) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("nosuchlib"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // An extension other than .dll names a different, unknown file, so the base name alone does
    // not match.
    EXPECT_EQ(LoadLibraryA("ole32.exe"), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);

    HMODULE kernel = LoadLibraryA("kernel32");
    ASSERT_NE(kernel, nullptr);
    // Exported names match case-sensitively, unlike library names.
    EXPECT_EQ(GetProcAddress(kernel, "getlasterror"), nullptr) << "function names are case-sensitive";
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // The address of a local variable is not a module handle, so the lookup and FreeLibrary refuse
    // it.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&kernel), "GetLastError"), nullptr) << "foreign handle";
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&kernel)));
}

TEST_F(Modules, BoundAddressIsTheFunctionItself) {
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    auto getLastError =
        reinterpret_cast<decltype(&GetLastError)>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetLastError")));
    // The bound address is the layer's own function, so calling through it reads the same
    // last-error state that SetLastError writes.
    ASSERT_EQ(getLastError, &GetLastError);
    SetLastError(1234);
    EXPECT_EQ(getLastError(), 1234u);
}

TEST_F(Modules, FreedLibraryNoLongerAnswers) {
    HMODULE gdiplus = LoadLibraryA("gdiplus");
    ASSERT_NE(gdiplus, nullptr);
    // Load counts as on Windows: the library stays until the last FreeLibrary.
    HMODULE again = LoadLibraryA("gdiplus");
    // Freeing the second reference leaves the count at one, so the module stays findable by name.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(GetModuleHandleW(u"gdiplus"), gdiplus);
    EXPECT_TRUE(FreeLibrary(gdiplus));
    EXPECT_EQ(GetModuleHandleW(u"gdiplus"), nullptr);
    // After the last FreeLibrary the old handle is dead: lookups through it fail, and freeing it
    // again returns FALSE.
    EXPECT_EQ(GetProcAddress(gdiplus, "GdiplusStartup"), nullptr);
    EXPECT_FALSE(FreeLibrary(gdiplus));
}

TEST_F(Modules, ModuleFileNameIsTheRunningProgram) {
    WCHAR buffer[4096];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 4096);
    const std::string expected = platform::programPath();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(stegdrop::utf16ToUtf8(std::u16string_view(buffer, length)), expected);
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, 4096), length);
    // The file name is the part after the last '/', which must identify the running program like a
    // null name does.
    const std::u16string name = stegdrop::utf8ToUtf16(expected.substr(expected.rfind('/') + 1));
    EXPECT_EQ(GetModuleHandleW(name.c_str()), GetModuleHandleW(nullptr)) << "the program by its file name";

    // A short buffer gets the truncated name, terminated, and its own size.
    WCHAR small[5];
    // With 5 units, 4 characters and a NUL are written. The return is the buffer size, 5, not the
    // full length.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(small), std::u16string(buffer, 4));
}

}  // namespace

namespace {

// This test program links no resource table: its own file opens as data but
// holds nothing, and the layer links without one.
TEST(ProgramWithoutResources, OwnFileOpensAsDataWithNoResources) {
    WCHAR path[4096];
    GetModuleFileNameW(nullptr, path, 4096);
    // LOAD_LIBRARY_AS_DATAFILE opens the program file for resource lookup only.
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Integer IDs are passed as pointer values, the way MAKEINTRESOURCE forms them. With no
    // resource table, the type lookup itself fails, hence ERROR_RESOURCE_TYPE_NOT_FOUND.
    EXPECT_EQ(FindResourceW(module, reinterpret_cast<LPCWSTR>(ULONG_PTR{1}), reinterpret_cast<LPCWSTR>(ULONG_PTR{14})),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
}

// Which library each function the toolkit binds by name comes from, for the
// libraries of the window manager: user32, gdi32 and comctl32.
const std::map<std::string, std::string> kBound = {
    {"DeleteObject", "gdi32"},
    {"DestroyIcon", "user32"},
    {"DestroyCursor", "user32"},
    {"GetWindowRect", "user32"},
    {"ScreenToClient", "user32"},
    {"SetWindowPos", "user32"},
    {"GetClientRect", "user32"},
    {"SendMessageW", "user32"},
    {"ShowWindow", "user32"},
    {"CreateBrushIndirect", "gdi32"},
    {"SetClassLongW", "user32"},
    {"InvalidateRect", "user32"},
    {"GetKeyboardState", "user32"},
    {"GetMessagePos", "user32"},
    {"MessageBoxW", "user32"},
    {"GetWindowTextLengthW", "user32"},
    {"GetWindowTextW", "user32"},
    {"GetDC", "user32"},
    {"SelectObject", "gdi32"},
    {"DrawTextW", "user32"},
    {"ReleaseDC", "user32"},
    {"GetWindowLongW", "user32"},
    {"GetSystemMetrics", "user32"},
    {"CreateWindowExW", "user32"},
    {"IsWindowVisible", "user32"},
    {"InitCommonControlsEx", "comctl32"},
    {"GetIconInfo", "user32"},
    {"GetObjectW", "gdi32"},
    {"CreateIconIndirect", "user32"},
    {"GetClassInfoExW", "user32"},
    {"DefWindowProcW", "user32"},
    {"LoadCursorW", "user32"},
    {"RegisterClassExW", "user32"},
    {"SystemParametersInfoW", "user32"},
    {"GetStockObject", "gdi32"},
    {"GetDeviceCaps", "gdi32"},
    {"CreateFontIndirectW", "gdi32"},
    {"UpdateWindow", "user32"},
    {"GetCapture", "user32"},
    {"GetCursorPos", "user32"},
    {"WindowFromPoint", "user32"},
    {"GetParent", "user32"},
    {"TrackMouseEvent", "user32"},
    {"PostMessageW", "user32"},
    {"DestroyWindow", "user32"},
    {"GetScrollInfo", "user32"},
    {"SetScrollInfo", "user32"},
    {"SetBkColor", "gdi32"},
    {"SetTextColor", "gdi32"},
    {"SetCursor", "user32"},
    {"GetMenuInfo", "user32"},
    {"GetMenuItemInfoW", "user32"},
    {"SetMenuItemInfoW", "user32"},
    {"CheckMenuRadioItem", "user32"},
    {"GetSysColor", "user32"},
    {"IsWindow", "user32"},
    {"GetFocus", "user32"},
    {"SetFocus", "user32"},
    {"IsWindowEnabled", "user32"},
    {"GetSubMenu", "user32"},
    {"CreateDIBSection", "gdi32"},
    {"CreateCompatibleDC", "gdi32"},
    {"DeleteDC", "gdi32"},
    {"SetBitmapBits", "gdi32"},
    {"BitBlt", "gdi32"},
    {"CreateIconFromResourceEx", "user32"},
    {"LookupIconIdFromDirectoryEx", "user32"},
    {"SetWindowSubclass", "comctl32"},
    {"RemoveWindowSubclass", "comctl32"},
    {"DefSubclassProc", "comctl32"},
    {"SetWindowLongW", "user32"},
    {"GetNextDlgTabItem", "user32"},
    {"GetNextDlgGroupItem", "user32"},
    {"GetObjectType", "gdi32"},
    {"SetWindowTextW", "user32"},
    {"SetCapture", "user32"},
    {"ReleaseCapture", "user32"},
    {"CopyImage", "user32"},
    {"CreateCompatibleBitmap", "gdi32"},
    {"CreateBitmap", "gdi32"},
    {"GetDesktopWindow", "user32"},
    {"GetMessageW", "user32"},
    {"GetAncestor", "user32"},
    {"IsDialogMessageW", "user32"},
    {"DestroyAcceleratorTable", "user32"},
    {"CreateAcceleratorTableW", "user32"},
    {"TranslateAcceleratorW", "user32"},
    {"TranslateMessage", "user32"},
    {"DispatchMessageW", "user32"},
};

TEST(CoreExports, EveryBoundFunctionIsInItsLibrarysTableOnce) {
    using namespace platform;
    // Each table is a span over the library's export list, keyed by the same base names kBound
    // uses.
    const std::map<std::string, std::span<const Export>> tables = {
        {"user32", user32Exports()}, {"gdi32", gdi32Exports()}, {"comctl32", comctl32Exports()}};
    std::map<std::string, std::set<std::string>> found;
    for (auto& [library, table] : tables) {
        for (const Export& entry : table) {
            ASSERT_NE(entry.name, nullptr);
            EXPECT_NE(entry.address, nullptr) << entry.name;
            // A set insert reports false for a name already present, which flags an export listed
            // twice.
            EXPECT_TRUE(found[library].insert(entry.name).second) << "twice: " << entry.name;
        }
    }
    // found[library] creates an empty set for a library absent from tables, so a misspelled
    // library in kBound fails here instead of being skipped.
    for (auto& [name, library] : kBound) EXPECT_TRUE(found[library].count(name)) << library << " lacks " << name;
    // DllGetVersion is exported by comctl32 even though the toolkit does not bind it.
    EXPECT_TRUE(found["comctl32"].count("DllGetVersion"));
}

}  // namespace
