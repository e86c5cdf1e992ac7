#include "toolkit/wApp.h"

#include "toolkit/bindings.h"
#include "toolkit/wGdiObject.h"
#include "toolkit/wWindow.h"

namespace toolkit {
using namespace api;

namespace detail {
wApp* theApp = nullptr;
}  // namespace detail

namespace {
using detail::theApp;

// The common controls the toolkit registers at start-up.
constexpr DWORD kCommonControls = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_DATE_CLASSES | ICC_COOL_CLASSES |
                                  ICC_INTERNET_CLASSES | ICC_LINK_CLASS;

template <typename Function>
Function functionOf(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// major + minor / 10, from RtlGetVersion when ntdll has it (it reports the
// true version without a compatibility manifest), else GetVersionExW.
double windowsVersion() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    auto* plain = reinterpret_cast<OSVERSIONINFOW*>(&info);
    if (HMODULE ntdll = LoadLibraryW(u"ntdll.dll")) {
        auto rtlGetVersion = functionOf<NTSTATUS(WINAPI*)(OSVERSIONINFOW*)>(GetProcAddress(ntdll, "RtlGetVersion"));
        if (rtlGetVersion != nullptr) {
            rtlGetVersion(plain);
            FreeLibrary(ntdll);
            return info.dwMajorVersion + info.dwMinorVersion / 10.0;
        }
        FreeLibrary(ntdll);
    }
    GetVersionExW(plain);
    return info.dwMajorVersion + info.dwMinorVersion / 10.0;
}

// Visual styles need common controls 6 or later.
bool usingTheme() {
    HMODULE comctl = LoadLibraryW(u"comctl32.dll");
    if (comctl == nullptr) return false;
    bool theme = false;
    if (auto dllGetVersion = functionOf<HRESULT(WINAPI*)(DLLVERSIONINFO*)>(GetProcAddress(comctl, "DllGetVersion"))) {
        DLLVERSIONINFO info{};
        info.cbSize = sizeof info;
        dllGetVersion(&info);
        theme = info.dwMajorVersion > 5;
    }
    FreeLibrary(comctl);
    return theme;
}

// Takes the next message; true when the loop should end.
bool endsLoop(const MSG& msg, wWindow* modal) {
    wApp& application = *theApp;
    if (application.mTopLevelWindowTable.empty()) return true;
    return msg.message == wMsgLoopCheck && modal != nullptr && msg.lParam == reinterpret_cast<LPARAM>(modal->mHwnd);
}

// Accelerators of the message's window and its ancestors.
bool translateAccelerator(MSG& msg) {
    wWindow* window = findWindow(msg.hwnd);
    for (; window != nullptr; window = window->mParent) {
        if (!window->mAcceleratorTable) continue;
        HACCEL table = window->mAcceleratorTable->handle();
        if (table != nullptr && TranslateAcceleratorW(window->mHwnd, table, &msg) != 0) return true;
    }
    return false;
}

}  // namespace

wApp& detail::createApp() {
    if (theApp != nullptr) return *theApp;
    ensurePlatformBound();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), kCommonControls};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr);

    // Kept for the life of the process: windows may outlive any scope.
    auto* made = new wApp;
    made->mInstance = GetModuleHandleW(nullptr);
    made->mPropagationSet.reserve(64);
    made->mWinVersion = windowsVersion();
    made->mUsingTheme = usingTheme();
    theApp = made;
    return *theApp;
}

int dpi() {
    wApp& application = app();
    if (application.mDpi == 0) {
        HDC dc = GetDC(nullptr);
        application.mDpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    return application.mDpi;
}

void countConnections(UINT msg, int delta) {
    auto& counts = app().mMessageCountTable;
    const int count = (counts[msg] += delta);
    if (count <= 0) counts.erase(msg);
}

WPARAM messageLoop(wWindow* modal) {
    wApp& application = app();
    // The modal window may go while the loop runs; its handle is what counts.
    const HWND modalHandle = modal != nullptr ? modal->mHwnd : nullptr;
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if ((got == 0 || msg.message == wMsgLoopCheck) && endsLoop(msg, modal)) break;

        const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root != nullptr && !application.mWindowTable.contains(root) && IsDialogMessageW(root, &msg) != 0) continue;
        if (application.mAccelExists && translateAccelerator(msg)) continue;

        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (modalHandle != nullptr && IsWindow(modalHandle) == 0) break;
    }
    return msg.wParam;
}

int mainLoop(wApp& application) {
    int result = 0;
    if (!application.mTopLevelWindowTable.empty()) result = static_cast<int>(messageLoop(nullptr));

    // Each destruction takes windows out of the table: work from a copy, and
    // skip the children that went with their parent.
    for (HWND handle : application.mWindowTable.keys())
        if (application.mWindowTable.contains(handle)) DestroyWindow(handle);
    return result;
}

int mainLoop() { return mainLoop(app()); }

std::shared_ptr<wGdiObject> sharedGdiObject(std::size_t index,
                                            const std::function<std::shared_ptr<wGdiObject>()>& make) {
    auto& stock = app().mGDIStockSeq;
    if (stock.size() <= index) stock.resize(index + 1);
    if (!stock[index]) stock[index] = make();
    return stock[index];
}

}  // namespace toolkit
