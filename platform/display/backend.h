#pragma once
// The display backend: the one place where the layer meets a real display.
// Like SDL's video drivers, there is one interface and several backends, each
// in a folder of its own: the X11 backend (platform/x11/) for a desktop, and
// the headless backend (platform/headless/) for tests and machines without a
// display. Windows, messages, GDI objects and controls live in the layer
// itself; a backend answers questions about the screen and text, draws what
// the layer paints, shows top-level windows and cursors, opens targets with
// the desktop's opener, and waits for input. How a window looks (its edges,
// a message box's layout and buttons) is the layer's: it paints them through
// the drawing calls here. Input flows the other way, through
// platform/display/input.h, and a drag from another program through
// platform/display/drag.h (the OLE side finds the drop target), so a desktop
// backend turns its drag protocol into those four calls.
//
// Painting: the layer paints each window in its own client coordinates; a
// desktop backend finds where that lies inside its top-level window, and what
// of it shows, with paintTargetOf() (platform/display/surface.h), draws into
// a back buffer of the top-level window and shows the buffer when the message
// loop next waits.
//
// Everything runs on the GUI thread, and a backend is never called
// concurrently, except wake(): PostMessageW calls it from any thread.

#include <memory>
#include <string_view>

#include "platform/gdi32/gdi32.h"
#include "platform/win32_types.h"

namespace platform {

// A line of text measured in a font.
struct TextExtent {
    int width;
    int height;
};

// What GetTextMetricsW reports of a font.
struct FontMetrics {
    int ascent;
    int descent;
    int averageWidth;
    int maxWidth;
};

// waitForInput's timeout for "until input comes".
inline constexpr DWORD kWaitForever = 0xFFFFFFFF;

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    virtual const char* name() const = 0;

    // The screen: its size in pixels and its density (LOGPIXELSX/Y).
    virtual SIZE screenSize() const = 0;
    virtual int dpi() const = 0;

    // Text: the height of a line and the extent of one line (no line breaks)
    // in a font. GDI builds DrawTextW and friends on these.
    virtual int lineHeight(const LOGFONTW& font) const = 0;
    virtual TextExtent measureLine(const LOGFONTW& font, std::u16string_view line) const = 0;
    // By default estimated from the two above; a backend with real fonts
    // answers from them.
    virtual FontMetrics fontMetrics(const LOGFONTW& font) const;

    // Milliseconds since some start, for message times and double clicks.
    virtual DWORD tickCount() const = 0;

    // Blocks until input has been delivered through platform/display/input.h,
    // a posted message may have arrived (wake()), or `timeout` milliseconds
    // have passed. Returns false when no input will ever come (a headless run
    // whose script is used up).
    virtual bool waitForInput(DWORD timeout) = 0;
    // A message was posted, perhaps by another thread: a waiting backend
    // returns from waitForInput. Safe to call from any thread.
    virtual void wake() {}

    // Top-level windows, for backends that map them to desktop windows.
    virtual void windowShown(HWND window, bool visible) { (void)window, (void)visible; }
    virtual void windowMoved(HWND window, const RECT& screenRect) { (void)window, (void)screenRect; }
    virtual void windowTitleChanged(HWND window, std::u16string_view title) { (void)window, (void)title; }
    // The window's icon (WM_SETICON or its class icon) changed; the pixels
    // come from iconImage() (platform/display/surface.h).
    virtual void windowIconChanged(HWND window) { (void)window; }
    virtual void windowDestroyed(HWND window) { (void)window; }

    // Painting in a window's client coordinates. A null brush colour in
    // drawText means a transparent background; a clip rectangle limits what
    // of the line shows (DrawTextW's rectangle), none lets all of it show.
    virtual void fillRect(HWND window, const RECT& rect, COLORREF color) = 0;
    virtual void drawText(HWND window, const RECT& box, std::u16string_view line, const LOGFONTW& font,
                          COLORREF textColor, const COLORREF* backgroundColor, const RECT* clip = nullptr) = 0;
    // 32-bit BGRA pixels, rows top to bottom, `width` pixels per row.
    virtual void drawPixels(HWND window, POINT at, int width, int height, const DWORD* pixels) = 0;

    // The pointer's shape over the window under it: the cursor handle the
    // layer set (0 hides it); pointerShape() tells a system cursor from pixels.
    virtual void setCursor(HCURSOR cursor) = 0;

    // A message box (a window of user32's, shown and painted) waits for its
    // answer in MessageBoxW's modal loop. A desktop backend leaves the answer
    // to the user; one without a user (headless) gives one.
    virtual void messageBoxShown(HWND box, HWND owner, std::u16string_view text, std::u16string_view caption,
                                 UINT type) {
        (void)box, (void)owner, (void)text, (void)caption, (void)type;
    }

    // ShellExecuteW's "open" of a link or a file (UTF-8): a desktop opens it
    // with its own opener. False when nothing could open it.
    virtual bool openTarget(std::string_view target) = 0;

    // Text for the desktop's other programs: put on the clipboard
    // (SetClipboardData), or selected in a text control, which X11 desktops
    // also offer for pasting (the PRIMARY selection).
    virtual void clipboardChanged(std::u16string_view text) { (void)text; }
    virtual void textSelected(std::u16string_view text) { (void)text; }
};

// The backend in use. On first use the first backend of the table that can
// start is installed (x11 when a display can be opened, else headless);
// STEGDROP_DISPLAY_BACKEND names one to force.
DisplayBackend& displayBackend();
void setDisplayBackend(std::unique_ptr<DisplayBackend> backend);
// The backend installed so far, or null; chooses none.
DisplayBackend* installedDisplayBackend();
// The choice displayBackend() makes on first use, made anew (for tests).
std::unique_ptr<DisplayBackend> chooseDisplayBackend();

}  // namespace platform
