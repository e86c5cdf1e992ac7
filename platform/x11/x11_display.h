#pragma once
// The X11 backend's own record, shared by its sources (the backend and XDND).
// Not part of the layer's interface.
//
// Coordinates: the layer sees a 96-DPI screen; on a denser display (Xft.dpi
// above 96) every length is multiplied by `scale` on the way to X and
// divided on the way back, and text is drawn from fonts opened at the scaled
// size, so the window keeps its proportions and stays sharp.
//
// Each top-level window is one X window the size of its client area (the
// window manager draws the frame), painted from a back buffer (a pixmap of
// the same size): the layer's drawing goes to the buffer, and the parts that
// changed are copied to the window when the message loop waits.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/display/backend.h"
#include "platform/x11/fonts.h"
#include "platform/x11/xlib.h"

namespace platform::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, netWmName, netWmIcon, netWmPid, utf8String, netWmState,
        netWmStateMaximizedVert, netWmStateMaximizedHorz, netWmWindowType, netWmWindowTypeDialog;
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList,
        xdndActionCopy, uriList, xdndData;
};

struct TopWindow {
    ::Window xid = 0;
    Pixmap buffer = 0;
    XftDraw* draw = nullptr;
    int width = 0;  // X pixels
    int height = 0;
    bool mapped = false;
    bool iconified = false;  // minimised through the window manager
    bool painted = false;    // the buffer holds a whole painting
    bool dirty = false;
    XRectangle dirtyArea{};  // X pixels, to copy to the window
    POINT clientOrigin{};    // layer screen coordinates, as last placed
    SIZE clientSize{};       // layer pixels, as last placed
};

class XdndTarget;
class SelectionOwner;

class X11Backend : public DisplayBackend {
public:
    X11Backend(Display* display);
    ~X11Backend() override;

    const char* name() const override { return "x11"; }
    SIZE screenSize() const override;
    int dpi() const override { return 96; }
    int lineHeight(const LOGFONTW& font) const override;
    TextExtent measureLine(const LOGFONTW& font, std::u16string_view line) const override;
    FontMetrics fontMetrics(const LOGFONTW& font) const override;
    DWORD tickCount() const override;
    bool waitForInput(DWORD timeout) override;
    void wake() override;

    void windowShown(HWND window, bool visible) override;
    void windowMoved(HWND window, const RECT& screenRect) override;
    void windowTitleChanged(HWND window, std::u16string_view title) override;
    void windowIconChanged(HWND window) override;
    void windowDestroyed(HWND window) override;

    void fillRect(HWND window, const RECT& rect, COLORREF color) override;
    void drawText(HWND window, const RECT& box, std::u16string_view line, const LOGFONTW& font, COLORREF textColor,
                  const COLORREF* backgroundColor, const RECT* clip) override;
    void drawPixels(HWND window, POINT at, int width, int height, const DWORD* pixels) override;
    void setCursor(HCURSOR cursor) override;
    // Runs xdg-open (platform/x11/open_target.cpp).
    bool openTarget(std::string_view target) override;
    // Offered to other clients as the CLIPBOARD and PRIMARY selections.
    void clipboardChanged(std::u16string_view text) override;
    void textSelected(std::u16string_view text) override;

    // For the XDND target.
    Display* display() const { return mDisplay; }
    int screen() const { return mScreen; }
    ::Window root() const { return mRoot; }
    const Atoms& atoms() const { return mAtoms; }
    FontCache& fonts() const { return *mFonts; }
    double scale() const { return mScale; }
    int toX(int layer) const;
    int toLayer(int x) const;
    HWND windowOf(::Window xid) const;
    ::Window xidOf(HWND window) const;
    // A point of an X window (in its pixels) on the layer's screen.
    POINT screenPointOf(HWND topLevel, int x, int y) const;
    // Shows the painted buffers: their changed parts copied to the windows.
    void showPaintedBuffers();
    XftColor color(COLORREF rgb);

private:
    void createWindow(HWND window);
    // Lets go of the X window's buffer and records (not of the X window).
    void forgetWindow(HWND window);
    void resizeBuffer(TopWindow& top, int width, int height);
    void setSizeHints(HWND window, const TopWindow& top);
    void handleEvent(XEvent& event);
    void syncFromDesktop(HWND window);
    bool isMaximizedByDesktop(::Window xid);
    void handleProperty(HWND window, const XPropertyEvent& event);
    // Clips the top-level buffer's drawing to a window's visible client area;
    // false when nothing of the window shows.
    TopWindow* prepare(HWND window, POINT& offset, RECT& clip);
    void markDirty(TopWindow& top, int x, int y, int width, int height);
    void drawVisibleGlyphs(TopWindow& top, const XftColor& ink, XftFont* font, int x, int baseline,
                           std::u16string_view line, int clipLeft, int clipRight);
    Cursor cursorOf(HCURSOR cursor);

    Display* mDisplay;
    int mScreen;
    ::Window mRoot;
    Visual* mVisual;
    Colormap mColormap;
    int mDepth;
    GC mGc;
    double mScale = 1.0;
    Atoms mAtoms{};
    std::unique_ptr<FontCache> mFonts;
    std::unique_ptr<XdndTarget> mXdnd;
    std::unique_ptr<SelectionOwner> mSelections;
    Time mLastInputTime = CurrentTime;  // of the last key or button: selections are taken then
    std::unordered_map<HWND, TopWindow> mWindows;
    std::unordered_map<::Window, HWND> mByXid;
    std::unordered_map<WORD, Cursor> mSystemCursors;
    std::unordered_map<HCURSOR, Cursor> mPixelCursors;
    bool mFollowingDesktop = false;  // the layer is told of the desktop's change: no echo
    ::Window mPointerWindow = 0;
    Cursor mCurrentCursor = 0;
    int mWakePipe[2] = {-1, -1};
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

// XDND drops onto the layer's windows (platform/x11/xdnd.cpp).
class XdndTarget {
public:
    explicit XdndTarget(X11Backend& backend) : mBackend(backend) {}
    // Marks a top-level X window as a drop target (version 5).
    void makeAware(::Window xid);
    void handleClientMessage(HWND window, const XClientMessageEvent& event);
    // The source's answer to the request for the drag's paths.
    void handleSelectionNotify(const XSelectionEvent& event);

private:
    void enter(HWND window, const XClientMessageEvent& event);
    void position(HWND window, const XClientMessageEvent& event);
    void drop(HWND window, const XClientMessageEvent& event);
    void leave();
    // Forgets the drag: its paths, its request, a drop waiting for them.
    void reset();
    void requestPaths(Time time);
    // With the paths known: the OLE side's answer for the point, told to the source.
    void answerPosition();
    void finishDrop();
    void sendToSource(::Window source, Atom type, std::initializer_list<long> fields);
    void sendStatus(::Window target, bool accept);
    void sendFinished(::Window target, bool accepted);

    X11Backend& mBackend;
    ::Window mCurrentTarget = 0;  // our window the drag is over
    ::Window mSource = 0;
    bool mOffersUris = false;
    bool mRequested = false;  // the paths were asked for (once a drag)
    Time mRequestTime = 0;
    bool mFetched = false;      // and the source answered
    bool mEntered = false;      // the layer's OLE side has seen dragEnter
    bool mDropWaiting = false;  // dropped before the paths came
    ::Window mDropSource = 0;
    DWORD mEffect = 0;
    POINT mPoint{};
    std::vector<std::string> mPaths;
};

// The CLIPBOARD and PRIMARY selections (platform/x11/selections.cpp).
class SelectionOwner {
public:
    explicit SelectionOwner(X11Backend& backend);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

    // Takes `selection` (CLIPBOARD or PRIMARY) to offer `text`.
    void offer(Atom selection, std::u16string_view text, Time time);
    // Another client asks for the text; another client took the selection.
    void handleRequest(const XSelectionRequestEvent& event);
    void handleClear(const XSelectionClearEvent& event);
    Atom clipboardAtom() const { return mClipboard.atom; }

private:
    struct Selection {
        Atom atom = 0;
        bool owned = false;
        Time time = CurrentTime;
        std::u16string text;
    };
    Selection* find(Atom selection);
    // Puts the text as `target` into the requestor's property; false for a
    // target it cannot give.
    bool convert(const Selection& s, Atom target, ::Window requestor, Atom property);

    X11Backend& mBackend;
    ::Window mWindow = 0;
    Selection mClipboard, mPrimary;
    Atom mTargets = 0;
};

}  // namespace platform::x11
