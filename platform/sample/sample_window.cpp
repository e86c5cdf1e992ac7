// The sample frame: the frame places its status bar and its panel whenever
// it is sized; the panel lays out its label and text area whenever it is.
// The text area takes dropped files: it accepts a drag that carries files
// with the copy effect, and shows and prints the paths of a drop.

#include "platform/sample/sample_window.h"

#include <cstdio>
#include <string>

#include "runtime/utf16.h"

namespace sample {
namespace {

// ---- The text area's drop target ---------------------------------------------------

struct DropTarget {
    // The interface comes first in a standard-layout struct, so the IDropTarget* handed to OLE can
    // be cast back to the whole DropTarget in drop.
    IDropTarget com;  // first: the object's address is the interface pointer
    HWND status;
};

// Asks for CF_HDROP as global memory for the whole content (lindex -1). Only S_OK counts, and a
// null object carries nothing.
bool carriesFiles(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data && data->lpVtbl->QueryGetData(data, &format) == S_OK;
}

HRESULT STDMETHODCALLTYPE queryInterface(IDropTarget* self, REFIID, void** object) {
    *object = self;
    return S_OK;
}
// No reference counting: the one target is a static in createSampleWindow, so AddRef and Release
// from the drag code change nothing.
ULONG STDMETHODCALLTYPE addRef(IDropTarget*) { return 1; }  // lives as long as the program
ULONG STDMETHODCALLTYPE release(IDropTarget*) { return 1; }

// Copy for a drag that offers files, no effect for anything else.
HRESULT STDMETHODCALLTYPE dragEnter(IDropTarget*, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    *effect = carriesFiles(data) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE dragOver(IDropTarget*, DWORD, POINTL, DWORD* effect) {
    *effect = DROPEFFECT_COPY;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE dragLeave(IDropTarget*) { return S_OK; }

// The effect starts as none, so every early return reports that nothing was taken.
HRESULT STDMETHODCALLTYPE drop(IDropTarget* self, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    auto* target = reinterpret_cast<DropTarget*>(self);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    *effect = DROPEFFECT_NONE;
    if (!data || data->lpVtbl->GetData(data, &format, &medium) != S_OK) return S_OK;
    HDROP files = static_cast<HDROP>(medium.hGlobal);
    // Index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    std::u16string shown = u"Dropped:";
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the terminator, so one is added for the NUL. The
        // second call copies and returns the characters written, and resize drops the NUL. For
        // "C:\a.txt" the buffer holds 9 and the string ends up with 8.
        std::u16string path(DragQueryFileW(files, i, nullptr, 0) + 1, u'\0');
        path.resize(DragQueryFileW(files, i, path.data(), static_cast<UINT>(path.size())));
        std::printf("dropped: %s\n", stegdrop::utf16ToUtf8(path).c_str());
        shown += u" " + path;
    }
    // Flushed so that each drop's lines appear at once, even when stdout is a pipe or a file.
    std::fflush(stdout);
    // Frees the HDROP memory (or releases its owner) only after every path has been read from it.
    ReleaseStgMedium(&medium);
    // SendMessageW returns only after the status bar has taken the text, so shown's buffer
    // outlives its use.
    SendMessageW(target->status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    *effect = DROPEFFECT_COPY;
    return S_OK;
}

// Listed in IDropTargetVtbl's slot order; swapping two entries would call the wrong function
// through the interface.
const IDropTargetVtbl kDropTargetVtbl = {queryInterface, addRef, release, dragEnter, dragOver, dragLeave, drop};

constexpr const char16_t* kFrameClass = u"PlatformSampleFrame";
constexpr const char16_t* kPanelClass = u"PlatformSamplePanel";
constexpr int kLabelHeight = 20;

constexpr const char16_t* kInstructions =
    u"1. Drop a PNG image and a file here to hide the file in the image.\r\n"
    u"2. Drop an image made that way to get the file back.\r\n"
    u"3. The result appears in the status bar below.";

LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        // WM_SIZE carries the client width and height in the low and high words. The label takes a
        // strip at the top, and the text area fills the rest below it from kMargin + kLabelHeight
        // + kMargin. Each child is moved only when found.
        const int width = LOWORD(static_cast<DWORD_PTR>(lParam));
        const int height = HIWORD(static_cast<DWORD_PTR>(lParam));
        HWND label = GetDlgItem(window, 1);
        HWND text = GetDlgItem(window, 2);
        if (label) MoveWindow(label, kMargin, kMargin, width - 2 * kMargin, kLabelHeight, TRUE);
        const int top = kMargin + kLabelHeight + kMargin;
        if (text) MoveWindow(text, kMargin, top, width - 2 * kMargin, height - top - kMargin, TRUE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        // The status bar places itself along the bottom; the panel takes the rest.
        HWND status = GetDlgItem(window, 3);
        HWND panel = GetDlgItem(window, 4);
        int statusHeight = 0;
        if (status) {
            // On WM_SIZE a status bar places itself along its parent's bottom, so its height is
            // read only after that. With a 400 by 300 client area and a 22-pixel bar, the panel
            // becomes 400 by 278.
            SendMessageW(status, WM_SIZE, 0, 0);
            RECT r;
            GetWindowRect(status, &r);
            statusHeight = r.bottom - r.top;
        }
        const int width = LOWORD(static_cast<DWORD_PTR>(lParam));
        const int height = HIWORD(static_cast<DWORD_PTR>(lParam));
        // The panel height is clamped to 0 when the bar is at least as tall as the client area.
        if (panel) MoveWindow(panel, 0, 0, width, height > statusHeight ? height - statusHeight : 0, TRUE);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool registerClass(HINSTANCE instance, const char16_t* name, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    WNDCLASSEXW existing{};
    // A class already registered for this instance is reused, so a second createSampleWindow does
    // not fail on registration.
    return GetClassInfoExW(instance, name, &existing) || RegisterClassExW(&wc);
}

HWND control(const char16_t* className, const char16_t* text, DWORD style, DWORD exStyle, HWND parent, int id,
             HINSTANCE instance) {
    // The id goes in the menu parameter, as child windows take it. Every control starts at zero
    // size and is placed by its parent's WM_SIZE.
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
}

}  // namespace

SampleWindow createSampleWindow(HINSTANCE instance) {
    // Registers the status bar class, and loading msftedit.dll provides RICHEDIT50W. Any failure
    // returns an empty SampleWindow, whose null frame makes main exit with 1.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    if (!LoadLibraryW(u"msftedit.dll")) return {};
    if (!registerClass(instance, kFrameClass, frameProcedure) || !registerClass(instance, kPanelClass, panelProcedure))
        return {};

    SampleWindow w;
    w.frame =
        CreateWindowExW(0, kFrameClass, u"Platform sample", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                        CW_USEDEFAULT, CW_USEDEFAULT, kFrameWidth, kFrameHeight, nullptr, nullptr, instance, nullptr);
    if (!w.frame) return {};
    w.panel = control(kPanelClass, u"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, w.frame, 4, instance);
    w.label = control(u"Static", u"Drop files on the text below:", 0, 0, w.panel, 1, instance);
    w.text = control(u"RICHEDIT50W", u"", ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, w.panel, 2, instance);
    w.status = control(u"msctls_statusbar32", u"", 0, 0, w.frame, 3, instance);
    if (!w.panel || !w.label || !w.text || !w.status) {
        // Destroying the frame also destroys whatever children were created.
        DestroyWindow(w.frame);
        return {};
    }
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    for (HWND control : {w.label, w.text, w.status})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowTextW(w.text, kInstructions);
    SendMessageW(w.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Ready"));
    // Static so that the target outlives every drag; its status handle is refreshed on each call.
    static DropTarget target{{&kDropTargetVtbl}, nullptr};
    target.status = w.status;
    // Must come first, because RegisterDragDrop returns CO_E_NOTINITIALIZED on a thread that has
    // not called OleInitialize.
    OleInitialize(nullptr);
    // Only the text area is registered. The label's ancestors have no target either, so a drop
    // over the label is not accepted.
    RegisterDragDrop(w.text, &target.com);
    return w;
}

}  // namespace sample
