#pragma once
// The window manager's own records, shared by the sources of user32 and
// comctl32. Not part of the API: the toolkit never includes this.
//
// Rule for every source that sends messages: a Window* is only valid until
// the next message is sent (a window procedure may destroy any window), so
// look the handle up again after each SendMessageW (sendAndFind does both).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/user32/user32.h"

namespace platform {

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool system = false;  // registered by the layer itself, found from any module
};

struct ScrollBarState {
    bool set = false;
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;       // child windows only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // top of the z-order first; creation order
    DWORD style = 0;             // WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE track the state
    DWORD exStyle = 0;
    UINT_PTR id = 0;          // child id, or the menu of a top-level window
    LONG_PTR userData = 0;    // GWLP_USERDATA
    std::vector<BYTE> extra;  // cbWndExtra bytes
    std::u16string text;
    RECT rect{};                      // outer rectangle: parent client coordinates, or screen
    RECT normalRect{};                // outer rectangle to restore from minimised or maximised
    bool restoreToMaximized = false;  // minimised from maximised: restoring maximises again
    HICON iconSmall = nullptr;
    HICON iconBig = nullptr;
    bool invalid = false;  // has an update region (kept as one rectangle)
    bool eraseBackground = false;
    RECT updateRect{};
    ScrollBarState scroll[2];      // SB_HORZ, SB_VERT
    bool created = false;          // WM_CREATE has returned
    bool destroying = false;       // DestroyWindow has begun on it
    bool sizeAtFirstShow = false;  // an overlapped window hears WM_SIZE and WM_MOVE at its first ShowWindow
};

// ---- Lookup and tables (windows.cpp) ---------------------------------

Window* findWindow(HWND handle);
// Sends a message to the window and looks it up again: null when the
// window did not outlive the message.
Window* sendAndFind(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Top-level windows, top of the z-order first.
const std::vector<HWND>& topLevelWindows();
// Every live window, in no particular order.
std::vector<HWND> allWindows();
void bringToTop(HWND topLevel);
std::shared_ptr<WindowClass> findClass(LPCWSTR nameOrAtom);
// Registers a class of the layer's own (a control); replaces nothing.
void registerSystemClass(const WindowClass& windowClass);
// The usual control class: double clicks, global, one pointer of window data
// for the control's state, and a system cursor (IDC_ARROW, IDC_IBEAM...).
void registerControlClass(const char16_t* name, WNDPROC procedure, LPCWSTR cursor);

// Non-client insets of a window from its styles: caption, frame and edges.
RECT nonClientInsets(DWORD style, DWORD exStyle);
// The screen position of a window's client-area origin.
POINT clientOriginOnScreen(HWND window);
// WM_MOVE's point: a child's client origin in its parent's client
// coordinates, a top-level window's on the screen.
POINT clientOriginInParent(HWND window);
RECT screenRectOf(HWND window);
SIZE clientSizeOf(HWND window);

// The deepest visible, enabled window under a screen point, honouring
// HTTRANSPARENT answers to WM_NCHITTEST; hitTest receives the final answer.
HWND windowUnderPoint(POINT screen, LRESULT* hitTest);

// Focus, capture and activation state.
HWND focusWindow();

// WM_SIZE with the window's client size and show state, then WM_MOVE; false
// when the window did not outlive them.
bool sendSizeAndMove(HWND window);

// The size limits of a window: the system's defaults, then WM_GETMINMAXINFO.
MINMAXINFO queryMinMaxInfo(HWND window);

// SetWindowPos's own notes in WM_WINDOWPOSCHANGED: the client area kept its
// size or its place, so DefWindowProcW sends no WM_SIZE or WM_MOVE.
inline constexpr UINT kSwpNoClientSize = 0x0800;
inline constexpr UINT kSwpNoClientMove = 0x1000;
HWND captureWindow();

// Registers "Static", "Edit" and "ComboBox" (mControls*.cpp).
void registerStaticClass();
void registerEditClass();
void registerComboBoxClass();

// ---- Messages (messages.cpp) ------------------------------------------

// Drops posted messages addressed to a window that is going away.
void forgetQueuedMessagesFor(HWND window);
// The mouse-leave tracking of TrackMouseEvent ends for a window that goes.
void forgetMouseTrackingFor(HWND window);
// A window was moved, sized, shown, hidden or destroyed: another window may
// now be under the pointer. As on Windows, the next time the queue is read
// it takes a mouse move where the pointer is (once the pointer has been
// seen at all), so that hover, cursor and mouse-leave tracking follow.
void windowsChangedUnderPointer();

// ---- Painting (painting.cpp) -------------------------------------------

// Whether any window waits for WM_PAINT; the next such window, parents first.
HWND nextWindowToPaint();
// Invalidates a window and all its descendants, erasing backgrounds.
void invalidateTree(HWND window);
// DefWindowProcW's WM_NCPAINT: a child's edge, in its parent's client area.
void paintNonClient(HWND window);
// WM_NCPAINT to the children with an edge that lie in `painted` (the
// parent's client coordinates), which the parent has just painted over.
void paintChildEdges(HWND parent, const RECT& painted);

// ---- Structure sizes ------------------------------------------------------------

// cbSize checks of structures that hold pointers: the caller passes a whole
// structure of this target, but may write the size it has on 32-bit Windows
// (WNDCLASSEXW is 48 bytes there), so both sizes are accepted.
inline bool validStructSize(UINT size, std::size_t native, UINT win32) { return size == native || size == win32; }
inline constexpr UINT kWin32WndClassExSize = 48;
inline constexpr UINT kWin32TrackMouseEventSize = 16;
inline constexpr UINT kWin32MenuInfoSize = 28;
inline constexpr UINT kWin32MenuItemInfoSize = 48;

// Handles of user objects (windows, icons, menus, accelerator tables) are
// small distinct numbers, never reused within a run, so a stale handle stays
// invalid instead of naming a newer object.
ULONG_PTR nextUserHandle();

}  // namespace platform
