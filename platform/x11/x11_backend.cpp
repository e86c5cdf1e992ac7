// The X11 display backend: top-level windows as X windows painted from back
// buffers, text through Xft, and the desktop's input turned into the
// layer's input (platform/display/input.h).

#include "platform/x11/x11_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/display/input.h"
#include "platform/display/surface.h"
#include "platform/x11/keys.h"
#include "platform/x11/x11_display.h"

namespace platform::x11 {
namespace {

// Overlap of two rectangles. It comes out empty or inverted when they do not meet, which isEmpty
// detects.
RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Also true for the inverted rectangle that intersect gives for two rectangles that do not meet.
bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The density the desktop asks fonts to be drawn at (Xft.dpi), 96 when unset.
double desktopDpi(Display* display) {
    // Reads the Xft.dpi resource from Xlib's resource database. A missing, non-numeric or
    // non-positive value gives 96.
    const char* value = XGetDefault(display, "Xft", "dpi");
    const double dpi = value ? std::atof(value) : 0.0;
    return dpi > 0 ? dpi : 96.0;
}

// Maps cursor ids to shapes of the X cursor font, and any id not listed gets the left pointer. A
// new Cursor is made on each call, so cursorOf keeps one per id.
Cursor fontCursor(Display* display, WORD id) {
    unsigned int shape = XC_left_ptr;
    switch (id) {
    case 32513:
        shape = XC_xterm;
        break;  // IDC_IBEAM
    case 32514:
        shape = XC_watch;
        break;  // IDC_WAIT
    case 32515:
        shape = XC_crosshair;
        break;  // IDC_CROSS
    case 32644:
        shape = XC_sb_h_double_arrow;
        break;  // IDC_SIZEWE
    case 32645:
        shape = XC_sb_v_double_arrow;
        break;  // IDC_SIZENS
    case 32646:
        shape = XC_fleur;
        break;  // IDC_SIZEALL
    case 32648:
        shape = XC_X_cursor;
        break;  // IDC_NO
    case 32649:
        shape = XC_hand2;
        break;  // IDC_HAND
    case 32650:
        shape = XC_watch;
        break;  // IDC_APPSTARTING
    default:
        break;
    }
    return XCreateFontCursor(display, shape);
}

// Requests about windows of other programs (a drag source that went away)
// can fail; Xlib's default answer to an error is to end the program, so the
// error is noted and the request left undone instead.
int noteError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    std::fprintf(stderr, "stegdrop: X request %d failed: %s\n", error->request_code, text);
    // Xlib ignores the return value, and the program carries on after the message.
    return 0;
}

// The stem of the running executable's path, used for both parts of each top window's WM_CLASS. A
// fixed name is used when the link cannot be read.
std::string programName() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("stegdrop") : path.stem().string();
}

}  // namespace

// Returns nullptr with the reason in why when DISPLAY is unset or empty, or when the connection
// fails. XOpenDisplay(nullptr) reads DISPLAY itself, so the first check only gives a clearer
// reason.
std::unique_ptr<DisplayBackend> startX11Backend(std::string& why) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "DISPLAY is not set";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        why = std::string("cannot open display ") + name;
        return nullptr;
    }
    return std::make_unique<X11Backend>(display);
}

// Every top window, buffer and image uses the default screen's visual, colormap and depth.
X11Backend::X11Backend(Display* display)
    : mDisplay(display),
      mScreen(DefaultScreen(display)),
      mRoot(RootWindow(display, mScreen)),
      mVisual(DefaultVisual(display, mScreen)),
      mColormap(DefaultColormap(display, mScreen)),
      mDepth(DefaultDepth(display, mScreen)) {
    // Installed before any other request, so failures of later requests are only logged.
    XSetErrorHandler(noteError);
    // One GC is shared by all fills, buffer copies and image puts. Each user clears its clip mask
    // before use.
    mGc = XCreateGC(mDisplay, mRoot, 0, nullptr);
    const double dpi = desktopDpi(mDisplay);
    // Xft.dpi 144 gives a scale of 1.5. At or below 96 the scale keeps its initial value, so the
    // scale is never lowered.
    if (dpi > 96.0) mScale = dpi / 96.0;
    auto atom = [this](const char* name) { return XInternAtom(mDisplay, name, False); };
    // Interned once. The order of the list must match the order of the Atoms fields.
    mAtoms = Atoms{atom("WM_PROTOCOLS"),
                   atom("WM_DELETE_WINDOW"),
                   atom("WM_STATE"),
                   atom("_NET_WM_NAME"),
                   atom("_NET_WM_ICON"),
                   atom("_NET_WM_PID"),
                   atom("UTF8_STRING"),
                   atom("_NET_WM_STATE"),
                   atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                   atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                   atom("_NET_WM_WINDOW_TYPE"),
                   atom("_NET_WM_WINDOW_TYPE_DIALOG"),
                   atom("XdndAware"),
                   atom("XdndEnter"),
                   atom("XdndPosition"),
                   atom("XdndStatus"),
                   atom("XdndLeave"),
                   atom("XdndDrop"),
                   atom("XdndFinished"),
                   atom("XdndSelection"),
                   atom("XdndTypeList"),
                   atom("XdndActionCopy"),
                   atom("text/uri-list"),
                   atom("STEGDROP_XDND_DATA")};
    // Created last, once the display and atoms are set, because each helper is given the backend
    // itself.
    mFonts = std::make_unique<FontCache>(mDisplay, mScreen);
    mXdnd = std::make_unique<XdndTarget>(*this);
    mSelections = std::make_unique<SelectionOwner>(*this);
    // A self-pipe that lets wake end a wait. If it cannot be made, both ends are -1, waitForInput
    // polls only the X connection, and wake does nothing.
    if (pipe2(mWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) mWakePipe[0] = mWakePipe[1] = -1;
}

// Each top window's Xft draw and pixmap go before its X window. The selection owner, which holds
// an X window of its own, and the fonts are released before the connection closes.
X11Backend::~X11Backend() {
    for (auto& [window, top] : mWindows) {
        if (top.draw) XftDrawDestroy(top.draw);
        if (top.buffer) XFreePixmap(mDisplay, top.buffer);
        XDestroyWindow(mDisplay, top.xid);
    }
    for (auto& [id, cursor] : mSystemCursors) XFreeCursor(mDisplay, cursor);
    for (auto& [handle, cursor] : mPixelCursors) XFreeCursor(mDisplay, cursor);
    mSelections.reset();
    mFonts.reset();
    XFreeGC(mDisplay, mGc);
    XCloseDisplay(mDisplay);
    for (int fd : mWakePipe)
        if (fd >= 0) close(fd);
}

// ---- Measures -------------------------------------------------------------------------

int X11Backend::toX(int layer) const { return static_cast<int>(std::lround(layer * mScale)); }
// The inverse of toX, and both round. At scale 1.5, layer 7 gives 10.5, rounded to 11 X pixels,
// and 11 gives back 7.
int X11Backend::toLayer(int x) const { return static_cast<int>(std::lround(x / mScale)); }

// The screen in layer units, so a 2880-pixel-wide screen at scale 1.5 is 1920 wide.
SIZE X11Backend::screenSize() const {
    return SIZE{toLayer(DisplayWidth(mDisplay, mScreen)), toLayer(DisplayHeight(mDisplay, mScreen))};
}

int X11Backend::lineHeight(const LOGFONTW& font) const { return mFonts->lineHeight(font); }

TextExtent X11Backend::measureLine(const LOGFONTW& font, std::u16string_view line) const {
    return TextExtent{mFonts->width(font, line), mFonts->lineHeight(font)};
}

// Measured at scale 1.0, so the values are in layer units. When the font cannot be had, the base
// class's metrics are used.
FontMetrics X11Backend::fontMetrics(const LOGFONTW& font) const {
    XftFont* f = mFonts->font(font, 1.0);
    if (!f) return DisplayBackend::fontMetrics(font);
    // Windows' average width is that of the lower-case x for most faces.
    return FontMetrics{f->ascent, f->descent, mFonts->width(font, u"x"), f->max_advance_width};
}

// Milliseconds since mStart. The cast to DWORD wraps after 2^32 ms, about 49.7 days.
DWORD X11Backend::tickCount() const {
    const auto elapsed = std::chrono::steady_clock::now() - mStart;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Null for an X window that is not one of the top windows, such as the selection owner's window or
// another client's window.
HWND X11Backend::windowOf(::Window xid) const {
    auto it = mByXid.find(xid);
    return it == mByXid.end() ? nullptr : it->second;
}

::Window X11Backend::xidOf(HWND window) const {
    auto it = mWindows.find(window);
    return it == mWindows.end() ? 0 : it->second.xid;
}

// Takes X-pixel coordinates relative to a top window's client area, converts them to layer units,
// and shifts them by the client origin to give a layer screen point.
POINT X11Backend::screenPointOf(HWND topLevel, int x, int y) const {
    const POINT origin = clientOriginOf(topLevel);
    return POINT{origin.x + toLayer(x), origin.y + toLayer(y)};
}

// Widens each 8-bit channel to 16 bits: 255 * 257 = 65535, so full intensity stays full. Alpha is
// opaque, and a colour is allocated on each call.
XftColor X11Backend::color(COLORREF rgb) {
    XRenderColor render{static_cast<unsigned short>(GetRValue(rgb) * 257),
                        static_cast<unsigned short>(GetGValue(rgb) * 257),
                        static_cast<unsigned short>(GetBValue(rgb) * 257), 0xFFFF};
    XftColor color{};
    XftColorAllocValue(mDisplay, mVisual, mColormap, &render, &color);
    return color;
}

// ---- Waiting for input ---------------------------------------------------------------------

bool X11Backend::waitForInput(DWORD timeout) {
    // Painted buffers are shown and requests flushed before any wait, so the screen is current
    // while the program idles.
    showPaintedBuffers();
    XFlush(mDisplay);
    // Polls only when Xlib has no event queued, because events already read into its queue do not
    // make the socket readable again.
    if (XPending(mDisplay) == 0) {
        pollfd waits[2] = {{ConnectionNumber(mDisplay), POLLIN, 0}, {mWakePipe[0], POLLIN, 0}};
        // kWaitForever waits without limit; otherwise timeout is taken in milliseconds. A byte
        // from wake also ends the wait.
        poll(waits, mWakePipe[0] >= 0 ? 2 : 1, timeout == kWaitForever ? -1 : static_cast<int>(timeout));
        char drained[64];
        // Drains every waiting byte, so many wakes cost one return and the next poll does not
        // return at once.
        while (mWakePipe[0] >= 0 && read(mWakePipe[0], drained, sizeof drained) > 0) {
        }
    }
    // Handles everything queued, including events read in while checking XPending, before
    // returning.
    while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        handleEvent(event);
    }
    return true;
}

void X11Backend::wake() {
    // The pipe is non-blocking, so a write to a full pipe fails instead of blocking. The bytes
    // already waiting will end the next wait anyway.
    if (mWakePipe[1] >= 0) (void)!write(mWakePipe[1], "w", 1);
}

// ---- Events -------------------------------------------------------------------------------

void X11Backend::handleEvent(XEvent& event) {
    // Null for events on windows that are not top windows. Most cases below then do nothing, but
    // the selection events are still handed on.
    HWND window = windowOf(event.xany.window);
    switch (event.type) {
    // The selection owner checks that the event names its own window.
    case SelectionRequest:
        mSelections->handleRequest(event.xselectionrequest);
        break;
    case SelectionClear:
        mSelections->handleClear(event.xselectionclear);
        break;
    case Expose:
        if (window) {
            auto& top = mWindows[window];
            // Marks the exposed X-pixel area dirty, so the next showPaintedBuffers copies it from
            // the buffer. Until a buffer has been shown once, the layer is also asked to paint.
            markDirty(top, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            if (!top.painted) input::exposeWindow(window);
        }
        break;
    case ConfigureNotify:
        if (window) syncFromDesktop(window);
        break;
    case MotionNotify:
        if (window) {
            // Remembered so that setCursor knows which window to give a new cursor.
            mPointerWindow = event.xmotion.window;
            input::mouseMove(screenPointOf(window, event.xmotion.x, event.xmotion.y));
        }
        break;
    case EnterNotify:
    case LeaveNotify:
        if (window) {
            // Leaving clears the pointer window. Entering applies the current cursor, because
            // setCursor sets it only on the window under the pointer.
            mPointerWindow = event.type == EnterNotify ? event.xcrossing.window : 0;
            if (event.type == EnterNotify && mCurrentCursor)
                XDefineCursor(mDisplay, event.xcrossing.window, mCurrentCursor);
            input::mouseMove(screenPointOf(window, event.xcrossing.x, event.xcrossing.y));
        }
        break;
    case ButtonPress:
    case ButtonRelease:
        // The time of the last input is kept as the time stamp for claiming selections.
        if (window) mLastInputTime = event.xbutton.time;
        // Buttons 4 and 5 are the wheel's notches up and down.
        if (window && event.type == ButtonPress && (event.xbutton.button == 4 || event.xbutton.button == 5))
            input::mouseWheel(event.xbutton.button == 4 ? WHEEL_DELTA : -WHEEL_DELTA,
                              screenPointOf(window, event.xbutton.x, event.xbutton.y));
        // Buttons 1, 2 and 3 map by index to left, middle and right, and higher buttons give no
        // button input. The release of a wheel notch (4 or 5) gives nothing at all.
        if (window && event.xbutton.button >= 1 && event.xbutton.button <= 3) {
            static const input::MouseButton buttons[] = {input::MouseButton::left, input::MouseButton::middle,
                                                         input::MouseButton::right};
            input::mouseButton(buttons[event.xbutton.button - 1], event.type == ButtonPress,
                               screenPointOf(window, event.xbutton.x, event.xbutton.y));
        }
        break;
    case KeyPress:
    case KeyRelease: {
        if (!window) break;
        mLastInputTime = event.xkey.time;
        KeySym keysym = 0;
        // keyText fills keysym and gives the text that the keyboard layout makes of the key.
        const std::u16string text = keyText(event.xkey, keysym);
        const UINT virtualKey = virtualKeyOf(keysym);
        // A release is passed on only for keys with a virtual key. A press with a virtual key
        // sends the key and its text together. A press without one sends each UTF-16 unit as a
        // character, so a surrogate pair arrives as two calls.
        if (event.type == KeyRelease) {
            if (virtualKey) input::key(virtualKey, false);
        } else if (virtualKey) {
            input::keyWithText(virtualKey, text);
        } else {
            for (char16_t unit : text) input::character(unit);
        }
        break;
    }
    case FocusIn:
        // Focus changes that follow only the pointer (detail NotifyPointer) do not activate a
        // window.
        if (window && event.xfocus.detail != NotifyPointer) input::activateWindow(window);
        break;
    case ClientMessage:
        if (!window) break;
        // Only WM_DELETE_WINDOW under WM_PROTOCOLS closes the window. Every other client message
        // on a top window goes to the drag-and-drop target.
        if (event.xclient.message_type == mAtoms.wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == mAtoms.wmDeleteWindow)
            input::closeWindow(window);
        else
            mXdnd->handleClientMessage(window, event.xclient);
        break;
    case PropertyNotify:
        if (window) handleProperty(window, event.xproperty);
        break;
    case SelectionNotify:
        if (window) mXdnd->handleSelectionNotify(event.xselection);
        break;
    case DestroyNotify:
        // Another client destroyed the window (the backend forgets its own
        // before it destroys them): the program hears of it as of a close.
        if (window && event.xdestroywindow.window == xidOf(window)) {
            // The window is forgotten first, so nothing reached through closeWindow can find its
            // already destroyed X window.
            forgetWindow(window);
            input::closeWindow(window);
        }
        break;
    default:
        break;
    }
}

// The desktop changed a window: its size or place, or its state (the
// window manager maximised it). The layer hears of it as input, and its
// answers are not sent back to the desktop; only a size the layer refuses
// (below its tracking limits) is asked for again, unless the window is
// maximised, when the desktop's size holds.
void X11Backend::syncFromDesktop(HWND window) {
    // The caller found window through windowOf, so the entry exists and operator[] does not add
    // one.
    TopWindow& top = mWindows[window];
    XWindowAttributes attributes;
    // Does nothing when the attributes cannot be read or the window is not viewable, such as while
    // it is unmapped or iconified.
    if (!XGetWindowAttributes(mDisplay, top.xid, &attributes) || attributes.map_state != IsViewable) return;
    const bool maximized = isMaximizedByDesktop(top.xid);
    // While this is set, windowMoved ignores the layer's changes, so the layer's answers to the
    // input below are not sent back to X.
    mFollowingDesktop = true;
    if (maximized != (IsZoomed(window) != FALSE)) input::maximizeWindow(window, maximized);
    if (attributes.width != top.width || attributes.height != top.height) {
        // Only growth needs an exposure, since a smaller buffer keeps the painted part.
        const bool grew = attributes.width > top.width || attributes.height > top.height;
        resizeBuffer(top, attributes.width, attributes.height);
        // The new client size in layer units, turned into the outer size the layer expects for its
        // frame.
        const SIZE client{toLayer(attributes.width), toLayer(attributes.height)};
        const RECT outer = outerRectFor(window, top.clientOrigin, client);
        input::resizeWindow(window, SIZE{outer.right - outer.left, outer.bottom - outer.top});
        // The newly uncovered part of the buffer holds only resizeBuffer's fill colour, so the
        // layer is asked to paint.
        if (grew) input::exposeWindow(window);
    }
    int x = 0, y = 0;
    ::Window child;
    // The client area's position on the root window in X pixels. This is translated because a
    // window manager's frame makes the window's own x and y relative to that frame.
    XTranslateCoordinates(mDisplay, top.xid, mRoot, 0, 0, &x, &y, &child);
    const POINT origin{toLayer(x), toLayer(y)};
    const RECT outer = outerRectFor(window, origin, clientSizeOfWindow(window));
    input::moveWindow(window, POINT{outer.left, outer.top});
    mFollowingDesktop = false;

    // Looked up again instead of using top. If the entry was erased during the input calls above,
    // nothing more is done.
    auto it = mWindows.find(window);
    if (it == mWindows.end()) return;
    it->second.clientOrigin = clientOriginOf(window);
    it->second.clientSize = clientSizeOfWindow(window);
    // If the layer refused a 200-wide client because of a 300 minimum, clientSize is 300 at scale
    // 1. Then 300 differs from the X window's 200, and the buffer and window are resized back to
    // 300.
    const int wantedWidth = toX(it->second.clientSize.cx), wantedHeight = toX(it->second.clientSize.cy);
    if (!maximized && (wantedWidth != it->second.width || wantedHeight != it->second.height)) {
        resizeBuffer(it->second, wantedWidth, wantedHeight);
        XResizeWindow(mDisplay, it->second.xid, static_cast<unsigned>(it->second.width),
                      static_cast<unsigned>(it->second.height));
    }
}

// Reads up to 64 atoms of _NET_WM_STATE. The window counts as maximised only when both the
// vertical and the horizontal state are present, so a half-maximised window does not.
bool X11Backend::isMaximizedByDesktop(::Window xid) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    bool vertical = false, horizontal = false;
    if (XGetWindowProperty(mDisplay, xid, mAtoms.netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        for (unsigned long i = 0; i < count; ++i) {
            const Atom state = reinterpret_cast<Atom*>(data)[i];
            vertical = vertical || state == mAtoms.netWmStateMaximizedVert;
            horizontal = horizontal || state == mAtoms.netWmStateMaximizedHorz;
        }
    }
    if (data) XFree(data);
    return vertical && horizontal;
}

void X11Backend::handleProperty(HWND window, const XPropertyEvent& event) {
    // A change of _NET_WM_STATE, such as maximising, is handled like a change of size.
    if (event.atom == mAtoms.netWmState) {
        syncFromDesktop(window);
        return;
    }
    // Only new values of WM_STATE are used, which the window manager sets on mapping and
    // iconifying.
    if (event.atom != mAtoms.wmState || event.state != PropertyNewValue) return;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mDisplay, event.window, mAtoms.wmState, 0, 2, False, mAtoms.wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data && count >= 1) {
        // The first long is the state. IconicState minimises and NormalState restores; withdrawn
        // and any other state are ignored.
        const long state = reinterpret_cast<long*>(data)[0];
        if (state == IconicState || state == NormalState) input::minimizeWindow(window, state == IconicState);
    }
    if (data) XFree(data);
}

// ---- Top-level windows ---------------------------------------------------------------------

void X11Backend::createWindow(HWND window) {
    // Makes the X window of a layer top window the first time it is shown. It is sized in X pixels
    // from the layer's client area, at least 1 by 1 because X refuses a zero size.
    TopWindow top;
    top.clientOrigin = clientOriginOf(window);
    top.clientSize = clientSizeOfWindow(window);
    const int width = std::max(1, toX(top.clientSize.cx));
    const int height = std::max(1, toX(top.clientSize.cy));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = 0;  // the buffer paints everything: no flash of a background
    attributes.border_pixel = 0;
    attributes.colormap = mColormap;
    // North-west bit gravity keeps the window's contents at the top left when it is resized,
    // instead of discarding them.
    attributes.bit_gravity = NorthWestGravity;
    // Every event that handleEvent uses is selected. PropertyChangeMask brings the window
    // manager's WM_STATE and _NET_WM_STATE changes.
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | PropertyChangeMask;
    // A pop-up without a caption (a drop-down list) is not the window manager's to frame.
    attributes.override_redirect = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION ? True : False;
    top.xid = XCreateWindow(
        mDisplay, mRoot, toX(top.clientOrigin.x), toX(top.clientOrigin.y), static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, mDepth, InputOutput, mVisual,
        CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask | CWOverrideRedirect, &attributes);
    // The buffer is made before the size hints, which read its width and height.
    resizeBuffer(top, width, height);

    // Names: the class lets a desktop entry find the window (StartupWMClass).
    std::string name = programName();
    // XClassHint takes non-const char pointers, and name outlives the XSetClassHint call.
    XClassHint classHint{name.data(), name.data()};
    XSetClassHint(mDisplay, top.xid, &classHint);
    Atom protocols[] = {mAtoms.wmDeleteWindow};
    XSetWMProtocols(mDisplay, top.xid, protocols, 1);
    // _NET_WM_PID lets the desktop link the window to this process.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(mDisplay, top.xid, mAtoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints hints{};
    // InputHint with input True asks the window manager to give the window keyboard focus.
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(mDisplay, top.xid, &hints);
    // A window with an owner is marked transient for the X window of the owner's root ancestor, if
    // that window has one.
    if (HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_HWNDPARENT)))
        if (::Window ownerXid = xidOf(GetAncestor(owner, GA_ROOT))) XSetTransientForHint(mDisplay, top.xid, ownerXid);
    // A window with a dialog frame (a message box) is a dialog to the desktop.
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME)
        XChangeProperty(mDisplay, top.xid, mAtoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&mAtoms.netWmWindowTypeDialog), 1);

    mXdnd->makeAware(top.xid);
    // Both maps are filled before the size hints, title and icon are set, because those calls look
    // the X window up through xidOf.
    mByXid[top.xid] = window;
    mWindows[window] = top;
    // The hints read the stored entry, whose width and height are the buffer's in X pixels.
    setSizeHints(window, mWindows[window]);

    const int length = GetWindowTextLengthW(window);
    // One extra unit for the terminating NUL that GetWindowTextW writes, dropped again by the
    // resize.
    std::u16string title(static_cast<std::size_t>(length) + 1, u'\0');
    GetWindowTextW(window, title.data(), length + 1);
    title.resize(static_cast<std::size_t>(length));
    windowTitleChanged(window, title);
    windowIconChanged(window);
}

void X11Backend::setSizeHints(HWND window, const TopWindow& top) {
    XSizeHints* hints = XAllocSizeHints();
    // USPosition asks the window manager to honour the position the layer chose, not to place the
    // window itself.
    hints->flags = PPosition | USPosition;
    hints->x = toX(top.clientOrigin.x);
    hints->y = toX(top.clientOrigin.y);
    // A frame without a sizing border keeps its size.
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME)) {
        hints->flags |= PMinSize | PMaxSize;
        // The sizes are in X pixels, so a window without a sizing border keeps the size of its
        // buffer.
        hints->min_width = hints->max_width = top.width;
        hints->min_height = hints->max_height = top.height;
    }
    XSetWMNormalHints(mDisplay, top.xid, hints);
    XFree(hints);
}

void X11Backend::resizeBuffer(TopWindow& top, int width, int height) {
    // Clamped to 1 because X refuses a zero-sized pixmap.
    width = std::max(1, width);
    height = std::max(1, height);
    Pixmap buffer = XCreatePixmap(mDisplay, top.xid, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  static_cast<unsigned>(mDepth));
    // The shared GC may still hold a clip from an earlier use, so it is cleared before the new
    // buffer is filled with the button-face colour.
    XSetClipMask(mDisplay, mGc, 0);
    XSetForeground(mDisplay, mGc, color(GetSysColor(COLOR_BTNFACE)).pixel);
    XFillRectangle(mDisplay, buffer, mGc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Only the part that both sizes share is copied. For example, going from 400 by 300 to 300 by
    // 500 copies 300 by 300.
    if (top.buffer) {
        // What was painted stays until the layer paints the new size.
        XCopyArea(mDisplay, top.buffer, buffer, mGc, 0, 0, static_cast<unsigned>(std::min(width, top.width)),
                  static_cast<unsigned>(std::min(height, top.height)), 0, 0);
        XftDrawDestroy(top.draw);
        XFreePixmap(mDisplay, top.buffer);
    }
    top.buffer = buffer;
    // The Xft draw belongs to one pixmap, so a new one is made for the new buffer.
    top.draw = XftDrawCreate(mDisplay, buffer, mVisual, mColormap);
    top.width = width;
    top.height = height;
    // The whole buffer is marked dirty, so the new size reaches the window at the next
    // showPaintedBuffers.
    markDirty(top, 0, 0, width, height);
}

void X11Backend::windowShown(HWND window, bool visible) {
    // The X window is made lazily when the window is first shown, and hiding a window that never
    // had one does nothing.
    if (visible && !mWindows.count(window)) createWindow(window);
    auto it = mWindows.find(window);
    if (it == mWindows.end()) return;
    TopWindow& top = it->second;
    if (visible && !top.mapped) {
        XMapRaised(mDisplay, top.xid);
        top.mapped = true;
    } else if (!visible && top.mapped) {
        // XWithdrawWindow unmaps the window and tells the window manager it is withdrawn, not
        // iconified.
        XWithdrawWindow(mDisplay, top.xid, mScreen);
        top.mapped = false;
    }
    XFlush(mDisplay);
}

// The rectangle argument is not used; the new client origin and size are read from the layer
// itself.
void X11Backend::windowMoved(HWND window, const RECT&) {
    auto it = mWindows.find(window);
    if (it == mWindows.end() || mFollowingDesktop) return;  // the desktop made this change
    TopWindow& top = it->second;
    // An iconic window is iconified once and only while mapped; its position and size are not sent
    // on.
    if (IsIconic(window)) {
        if (top.mapped && !top.iconified) XIconifyWindow(mDisplay, top.xid, mScreen);
        top.iconified = true;
        return;
    }
    // Mapping an iconified window restores it on the desktop.
    if (top.iconified && top.mapped) XMapWindow(mDisplay, top.xid);  // restored
    top.iconified = false;
    const POINT origin = clientOriginOf(window);
    const SIZE size = clientSizeOfWindow(window);
    const bool moved = origin.x != top.clientOrigin.x || origin.y != top.clientOrigin.y;
    const bool resized = size.cx != top.clientSize.cx || size.cy != top.clientSize.cy;
    // When nothing changed in layer units, no request is sent.
    if (!moved && !resized) return;
    top.clientOrigin = origin;
    top.clientSize = size;
    if (resized) {
        // The buffer is resized first, so top.width and top.height below are the new X-pixel size.
        resizeBuffer(top, toX(size.cx), toX(size.cy));
        setSizeHints(window, top);
    }
    XMoveResizeWindow(mDisplay, top.xid, toX(origin.x), toX(origin.y), static_cast<unsigned>(top.width),
                      static_cast<unsigned>(top.height));
}

// Does nothing for a window that has no X window yet; createWindow sets the title once it exists.
void X11Backend::windowTitleChanged(HWND window, std::u16string_view title) {
    const ::Window xid = xidOf(window);
    if (!xid) return;
    const std::string utf8 = toUtf8(title);
    XChangeProperty(mDisplay, xid, mAtoms.netWmName, mAtoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XStoreName(mDisplay, xid, utf8.c_str());
}

void X11Backend::windowIconChanged(HWND window) {
    const ::Window xid = xidOf(window);
    if (!xid) return;
    // _NET_WM_ICON: width, height, then ARGB pixels, each as a long.
    std::vector<long> data;
    for (const IconImage& icon : windowIcons(window)) {
        data.push_back(icon.width);
        data.push_back(icon.height);
        // Each ARGB pixel is stored as a long, because Xlib passes format-32 property data as
        // longs.
        for (DWORD pixel : icon.pixels) data.push_back(static_cast<long>(pixel));
    }
    // A window without icons has the property removed, so the desktop does not keep showing an old
    // icon.
    if (data.empty())
        XDeleteProperty(mDisplay, xid, mAtoms.netWmIcon);
    else
        XChangeProperty(mDisplay, xid, mAtoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Backend::windowDestroyed(HWND window) {
    const ::Window xid = xidOf(window);
    if (!xid) return;
    // Forgetting first means the DestroyNotify that follows finds no window, so handleEvent does
    // not report a close.
    forgetWindow(window);
    XDestroyWindow(mDisplay, xid);
    XFlush(mDisplay);
}

// Frees the buffer and draw and removes both map entries, but leaves the X window to the caller.
// The pointer window is cleared, so setCursor does not touch a destroyed window.
void X11Backend::forgetWindow(HWND window) {
    auto it = mWindows.find(window);
    if (it == mWindows.end()) return;
    TopWindow& top = it->second;
    if (top.draw) XftDrawDestroy(top.draw);
    if (top.buffer) XFreePixmap(mDisplay, top.buffer);
    if (mPointerWindow == top.xid) mPointerWindow = 0;
    mByXid.erase(top.xid);
    mWindows.erase(it);
}

// ---- Painting ------------------------------------------------------------------------------

TopWindow* X11Backend::prepare(HWND window, POINT& offset, RECT& clip) {
    // Returns null when the window is not visible or its top window has no buffer. offset moves
    // the window's coordinates into its top window's client area, and clip is given in those same
    // coordinates.
    const PaintTarget target = paintTargetOf(window);
    if (!target.visible) return nullptr;
    auto it = mWindows.find(target.topLevel);
    if (it == mWindows.end() || !it->second.buffer) return nullptr;
    offset = target.offset;
    clip = target.clip;
    return &it->second;
}

void X11Backend::markDirty(TopWindow& top, int x, int y, int width, int height) {
    // Values are in X pixels. A zero or negative size adds nothing.
    if (width <= 0 || height <= 0) return;
    if (!top.dirty) {
        top.dirtyArea = XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
                                   static_cast<unsigned short>(height)};
        top.dirty = true;
        return;
    }
    // Keeps one bounding rectangle. Dirty (10,10,20,20) plus (50,5,10,10) gives left 10, top 5,
    // right 60 and bottom 30, that is (10,5,50,25).
    const int left = std::min<int>(top.dirtyArea.x, x), topEdge = std::min<int>(top.dirtyArea.y, y);
    const int right = std::max<int>(top.dirtyArea.x + top.dirtyArea.width, x + width);
    const int bottom = std::max<int>(top.dirtyArea.y + top.dirtyArea.height, y + height);
    top.dirtyArea =
        XRectangle{static_cast<short>(left), static_cast<short>(topEdge), static_cast<unsigned short>(right - left),
                   static_cast<unsigned short>(bottom - topEdge)};
}

void X11Backend::fillRect(HWND window, const RECT& rect, COLORREF rgb) {
    POINT offset;
    RECT clip;
    TopWindow* top = prepare(window, offset, clip);
    if (!top) return;
    const RECT r =
        intersect(clip, RECT{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y});
    if (isEmpty(r)) return;
    // Edges are converted one by one and sizes taken as differences, so neighbouring rectangles
    // meet without gaps. At scale 1.5, 0..3 becomes 0..5 and 3..6 becomes 5..9.
    const int x = toX(r.left), y = toX(r.top), w = toX(r.right) - x, h = toX(r.bottom) - y;
    XSetClipMask(mDisplay, mGc, 0);
    XSetForeground(mDisplay, mGc, color(rgb).pixel);
    XFillRectangle(mDisplay, top->buffer, mGc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    markDirty(*top, x, y, w, h);
}

// Draws one line of text into the top window's buffer, clipped to the window's visible part and to
// textClip, with an optional background over the shown part of box, plus underline and strike-out
// from the font's flags.
void X11Backend::drawText(HWND window, const RECT& box, std::u16string_view line, const LOGFONTW& log,
                          COLORREF textColor, const COLORREF* backgroundColor, const RECT* textClip) {
    POINT offset;
    RECT clip;
    TopWindow* top = prepare(window, offset, clip);
    if (!top) return;
    // textClip is in the window's coordinates, so it is shifted by the same offset as box.
    if (textClip)
        clip = intersect(clip, RECT{textClip->left + offset.x, textClip->top + offset.y, textClip->right + offset.x,
                                    textClip->bottom + offset.y});
    const RECT placed{box.left + offset.x, box.top + offset.y, box.right + offset.x, box.bottom + offset.y};
    const RECT shown = intersect(clip, placed);
    if (isEmpty(shown)) return;
    // fillRect works in window coordinates, so the offset is taken off again. The background
    // covers only the shown part of the box.
    if (backgroundColor)
        fillRect(window,
                 RECT{shown.left - offset.x, shown.top - offset.y, shown.right - offset.x, shown.bottom - offset.y},
                 *backgroundColor);
    XftFont* font = mFonts->font(log, mScale);
    if (!font) return;

    const int clipLeft = toX(clip.left), clipRight = toX(clip.right);
    XRectangle area{static_cast<short>(clipLeft), static_cast<short>(toX(clip.top)),
                    static_cast<unsigned short>(clipRight - clipLeft),
                    static_cast<unsigned short>(toX(clip.bottom) - toX(clip.top))};
    // The clip is set on the top window's shared draw and cleared again at the end, so later
    // drawing is not clipped.
    XftDrawSetClipRectangles(top->draw, 0, 0, &area, 1);
    XftColor ink = color(textColor);
    const int x = toX(placed.left);
    // placed.top is the top of the line, so the baseline lies one ascent lower.
    const int baseline = toX(placed.top) + font->ascent;
    drawVisibleGlyphs(*top, ink, font, x, baseline, line, clipLeft, clipRight);
    // Lines under and through the text, where they show.
    const int thickness = std::max(1, toX(1));
    // The lines span the box only within the clip.
    const int from = std::max(x, clipLeft), to = std::min(toX(placed.right), clipRight);
    if (log.lfUnderline && to > from)
        XftDrawRect(top->draw, &ink, from, baseline + std::max(1, font->descent / 3), static_cast<unsigned>(to - from),
                    static_cast<unsigned>(thickness));
    if (log.lfStrikeOut && to > from)
        XftDrawRect(top->draw, &ink, from, baseline - font->ascent / 3, static_cast<unsigned>(to - from),
                    static_cast<unsigned>(thickness));
    XftDrawSetClip(top->draw, nullptr);
    markDirty(*top, toX(shown.left), toX(shown.top), toX(shown.right) - toX(shown.left),
              toX(shown.bottom) - toX(shown.top));
}

// Only the glyphs that reach into the columns [clipLeft, clipRight) are
// drawn, from the pen position of the first of them: X's coordinates are
// 16-bit, and a line wider than 32,767 pixels drawn whole shows nothing at
// all. A glyph's ink may stand out of its advance by up to the widest
// advance of the font, so as much is kept on either side.
void X11Backend::drawVisibleGlyphs(TopWindow& top, const XftColor& ink, XftFont* font, int x, int baseline,
                                   std::u16string_view line, int clipLeft, int clipRight) {
    // The margin kept on either side of the clip, never below 1.
    const int overhang = std::max(1, font->max_advance_width);
    const std::vector<FT_UInt> glyphs = glyphsOf(mDisplay, font, line);
    const std::vector<int> advances = advancesOf(mDisplay, font, glyphs);
    // With advances of 10, overhang 10, clipLeft 100 and x 0, glyphs are skipped while pen + 20 <=
    // 100. The pen stops at 90, so the first glyph drawn starts at 90.
    std::size_t first = 0;
    int pen = x;
    while (first < glyphs.size() && pen + advances[first] + overhang <= clipLeft) pen += advances[first++];
    const int firstPen = pen;
    // Glyphs are taken until the pen passes clipRight + overhang, so the last one that can still
    // reach into the clip is drawn.
    std::size_t end = first;
    while (end < glyphs.size() && pen < clipRight + overhang) pen += advances[end++];
    if (end > first)
        XftDrawGlyphs(top.draw, &ink, font, firstPen, baseline, glyphs.data() + first, static_cast<int>(end - first));
}

void X11Backend::drawPixels(HWND window, POINT at, int width, int height, const DWORD* pixels) {
    POINT offset;
    RECT clip;
    TopWindow* top = prepare(window, offset, clip);
    // Zero or negative image sizes draw nothing.
    if (!top || width <= 0 || height <= 0) return;
    const RECT placed{at.x + offset.x, at.y + offset.y, at.x + offset.x + width, at.y + offset.y + height};
    const RECT shown = intersect(clip, placed);
    if (isEmpty(shown)) return;
    // The image at the display's scale, nearest pixel, in the server's 32-bit form.
    const int x0 = toX(placed.left), y0 = toX(placed.top);
    // The image at the display's scale, at least 1 by 1.
    const int scaledWidth = std::max(1, toX(placed.right) - x0), scaledHeight = std::max(1, toX(placed.bottom) - y0);
    auto* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(scaledWidth) * scaledHeight * 4));
    auto* out = reinterpret_cast<std::uint32_t*>(data);
    // Nearest-pixel scaling. A 4-wide image drawn 6 wide takes column 5 * 4 / 6 = 3 for output
    // column 5.
    for (int y = 0; y < scaledHeight; ++y)
        for (int x = 0; x < scaledWidth; ++x)
            out[y * scaledWidth + x] =
                pixels[(y * height / scaledHeight) * width + (x * width / scaledWidth)] & 0x00FFFFFF;
    // The image takes ownership of data, and XDestroyImage frees it along with the image, so only
    // the failure path frees it here.
    XImage* image = XCreateImage(mDisplay, mVisual, static_cast<unsigned>(mDepth), ZPixmap, 0, data,
                                 static_cast<unsigned>(scaledWidth), static_cast<unsigned>(scaledHeight), 32, 0);
    if (!image) {
        std::free(data);
        return;
    }
    // Only the shown part is put, starting at its offset inside the scaled image.
    const int sx = toX(shown.left) - x0, sy = toX(shown.top) - y0;
    const int w = toX(shown.right) - toX(shown.left), h = toX(shown.bottom) - toX(shown.top);
    XSetClipMask(mDisplay, mGc, 0);
    XPutImage(mDisplay, top->buffer, mGc, image, sx, sy, x0 + sx, y0 + sy, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    XDestroyImage(image);
    markDirty(*top, x0 + sx, y0 + sy, w, h);
}

void X11Backend::showPaintedBuffers() {
    for (auto& [window, top] : mWindows) {
        // Unmapped windows keep their dirty area until they are shown.
        if (!top.mapped || !top.dirty) continue;
        XSetClipMask(mDisplay, mGc, 0);
        XCopyArea(mDisplay, top.buffer, top.xid, mGc, top.dirtyArea.x, top.dirtyArea.y, top.dirtyArea.width,
                  top.dirtyArea.height, top.dirtyArea.x, top.dirtyArea.y);
        top.dirty = false;
        // painted stays true from then on, so later exposures are served from the buffer without
        // asking the layer.
        top.painted = true;
    }
}

// A system cursor by its X cursor-font shape; a cursor of pixels as an
// XRender cursor (premultiplied ARGB) with its hot spot.
Cursor X11Backend::cursorOf(HCURSOR cursor) {
    const PointerShape shape = pointerShape(cursor);
    // A cursor of pixels is built once per HCURSOR and kept in mPixelCursors; the destructor frees
    // those cursors.
    if (!shape.systemId && !shape.pixels.empty()) {
        if (auto it = mPixelCursors.find(cursor); it != mPixelCursors.end()) return it->second;
        // The cursor is scaled to the display, with nearest-pixel sampling as in drawPixels.
        const int width = toX(shape.width), height = toX(shape.height);
        auto* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
        auto* out = reinterpret_cast<std::uint32_t*>(data);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const DWORD argb = shape.pixels[(y * shape.height / height) * shape.width + (x * shape.width / width)];
                // Premultiplied with rounding: alpha 128 and channel 255 give (255 * 128 + 127) /
                // 255 = 128.
                const DWORD a = argb >> 24;
                auto premultiplied = [a](DWORD c) { return (c * a + 127) / 255; };
                out[y * width + x] = (a << 24) | premultiplied((argb >> 16) & 0xFF) << 16 |
                                     premultiplied((argb >> 8) & 0xFF) << 8 | premultiplied(argb & 0xFF);
            }
        // An ARGB32 picture needs a pixmap of depth 32, whatever the screen's depth.
        Pixmap pixmap = XCreatePixmap(mDisplay, mRoot, static_cast<unsigned>(width), static_cast<unsigned>(height), 32);
        XImage* image = XCreateImage(mDisplay, mVisual, 32, ZPixmap, 0, data, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 32, 0);
        GC gc = XCreateGC(mDisplay, pixmap, 0, nullptr);
        XPutImage(mDisplay, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFreeGC(mDisplay, gc);
        XDestroyImage(image);
        Picture picture =
            XRenderCreatePicture(mDisplay, pixmap, XRenderFindStandardFormat(mDisplay, PictStandardARGB32), 0, nullptr);
        // The hot spot is scaled like the image, so it stays on the same pixel.
        const Cursor made = XRenderCreateCursor(mDisplay, picture, static_cast<unsigned>(toX(shape.hotspot.x)),
                                                static_cast<unsigned>(toX(shape.hotspot.y)));
        // The picture and pixmap are freed right after the cursor is made.
        XRenderFreePicture(mDisplay, picture);
        XFreePixmap(mDisplay, pixmap);
        mPixelCursors.emplace(cursor, made);
        return made;
    }
    // A shape with neither a system id nor pixels is looked up under 32512, which fontCursor gives
    // the left pointer.
    const WORD id = shape.systemId ? shape.systemId : 32512;
    auto it = mSystemCursors.find(id);
    // Font cursors are cached per id and freed in the destructor.
    if (it == mSystemCursors.end()) it = mSystemCursors.emplace(id, fontCursor(mDisplay, id)).first;
    return it->second;
}

void X11Backend::setCursor(HCURSOR cursor) {
    const Cursor shape = cursorOf(cursor);
    // Setting the cursor already in use sends no request.
    if (shape == mCurrentCursor) return;
    mCurrentCursor = shape;
    // Only the window under the pointer is changed now. Other windows get the cursor when the
    // pointer enters them.
    if (mPointerWindow) XDefineCursor(mDisplay, mPointerWindow, mCurrentCursor);
}

}  // namespace platform::x11
