#pragma once
// Input from a display backend into the layer: what the user did, in screen
// coordinates. The layer queues it and turns it into messages when the
// message loop asks for the next one, as the real system does: WM_NCHITTEST
// and WM_SETCURSOR to the window under the pointer (or the capture window),
// then the mouse message in client coordinates; key messages go to the focus
// window. Window-manager actions (resize, close) are delivered at once.
//
// GUI thread only: a backend calls these from waitForInput().

#include <string_view>

#include "platform/win32_types.h"

namespace platform::input {

enum class MouseButton { left, right, middle };

void mouseMove(POINT screen);
void mouseButton(MouseButton button, bool down, POINT screen);
// The wheel turned by `delta` (WHEEL_DELTA, 120, a notch; positive away
// from the user) with the pointer at a screen point.
void mouseWheel(int delta, POINT screen);
void key(UINT virtualKey, bool down);
// A key that went down with the text the keyboard layout made of it (empty
// for a key that makes none): TranslateMessage turns that text into WM_CHAR,
// instead of guessing characters from the virtual key.
void keyWithText(UINT virtualKey, std::u16string_view text);
void character(WCHAR unit);

// The pointer moved while a drag and drop is on: the cursor position and
// GetMessagePos follow, but no window gets mouse messages (the drag has the
// mouse).
void dragPointer(POINT screen);

// The user resized a top-level window's frame to an outer size.
void resizeWindow(HWND window, SIZE outerSize);
// The user pressed the window's close button (WM_SYSCOMMAND with SC_CLOSE).
void closeWindow(HWND window);
// The window manager moved a top-level window's frame to a screen point.
void moveWindow(HWND window, POINT outerTopLeft);
// The desktop gave a top-level window the keyboard focus.
void activateWindow(HWND window);
// The window manager minimised or restored a top-level window.
void minimizeWindow(HWND window, bool minimized);
// The window manager maximised or restored a top-level window: it takes the
// state at once (the size follows through resizeWindow, unclamped while the
// window is maximised).
void maximizeWindow(HWND window, bool maximized);
// Part of a top-level window was uncovered and has nothing to show: the
// window and its children paint again.
void exposeWindow(HWND window);

}  // namespace platform::input
