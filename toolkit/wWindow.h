#pragma once
// Windows and events.
//
// Every toolkit window gets its messages through one of two window
// procedures: the class procedure (classes the toolkit registers: frames,
// panels) or the subclass procedure (native controls it wraps). A message
// becomes an event record; the handlers connected to its number on the
// window run in order, then, for command numbers, on the parents.
//
// Windows are held by std::shared_ptr. The application's window table holds
// one reference from creation until WM_NCDESTROY; dispatch holds one while a
// window's handlers run, so a handler may destroy its own window.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "toolkit/layout.h"
#include "toolkit/wApp.h"
#include "toolkit/wBrush.h"
#include "toolkit/wCursor.h"
#include "toolkit/wDataObject.h"
#include "toolkit/wError.h"
#include "toolkit/wFont.h"
#include "toolkit/wIcon.h"

namespace toolkit {

// A default position or size, or no limit.
inline constexpr int wDefault = std::numeric_limits<int>::min();

// Colours are 0x00BBGGRR; -1 is no colour (inherit, or leave unset).
using wColor = std::int32_t;
inline constexpr wColor wNoColor = -1;

// ---- Event numbers ---------------------------------------------------------
// Windows message numbers below 0x8000 are event numbers as they are.

inline constexpr UINT wEventClose = 32770;
inline constexpr UINT wEventDestroy = 32771;
inline constexpr UINT wEventMouseEnter = 32772;
inline constexpr UINT wEventSize = 32773;
inline constexpr UINT wEventMinimize = 32774;
inline constexpr UINT wEventMaximize = 32775;
inline constexpr UINT wEventMove = 32777;
// Scroll events of frames and panels: 32778 + 6 for vertical + the kind.
inline constexpr UINT wEventScrollFirst = 32778;
inline constexpr UINT wEventScrollLast = 32789;
inline constexpr UINT wEventDragEnter = 32803;
inline constexpr UINT wEventDragOver = 32804;
inline constexpr UINT wEventDragLeave = 32805;
inline constexpr UINT wEventDrop = 32806;
inline constexpr UINT wEventSetCursor = 32819;
inline constexpr UINT wEventTextChange = 32839;  // EN_CHANGE of a text control
inline constexpr UINT wEventTextUpdate = 32840;  // EN_UPDATE of a text control
inline constexpr UINT wEventMenuCommand = 32899;
inline constexpr UINT wEventStaticClick = 32923;
inline constexpr UINT wEventStaticDoubleClick = 32924;
inline constexpr UINT wEventHyperlink = 32944;

// Command numbers propagate to the parents.
inline constexpr bool isCommandNumber(UINT msg) { return msg >= 32820 && msg <= 32942; }

// ---- Toolkit style flags -----------------------------------------------------
// The top four exStyle bits, which no WS_EX_ flag uses, are the toolkit's own
// and never reach the system.

inline constexpr DWORD wExToolkitFlags = 0xF0000000;
inline constexpr DWORD wExDummyOwner = 0x10000000;  // top-level: a hidden owner window
inline constexpr DWORD wExHidden = 0x20000000;      // child: created hidden
inline constexpr DWORD wExRichEdit = 0x40000000;    // text control: rich edit when available
static_assert(((wExDummyOwner | wExHidden | wExRichEdit) & ~wExToolkitFlags) == 0);

// Center flags.
inline constexpr int wCenterHorizontal = 0x30;
inline constexpr int wCenterVertical = 0xC0;
inline constexpr int wCenterBoth = 0xF0;

class wWindow;
class wStatusBar;

// ---- Events ----------------------------------------------------------------

// The record handed to every handler of one delivery. Handlers may change
// it: mSkip lets the next handler run, mResult goes back to the system.
class wEvent {
public:
    virtual ~wEvent() = default;

    // Whether the event may climb one more parent level.
    virtual bool shouldPropagate() const { return mPropagationLevel > 0; }
    // The kind's name, for messages.
    virtual const char* kindName() const { return "wEvent"; }
    virtual bool isCommand() const { return false; }

    void skip(bool skip = true) { mSkip = skip; }

    wWindow* mWindow = nullptr;  // the target: whose handlers run first
    HWND mOrigin = nullptr;      // the handle the message was addressed to
    UINT mMsg = 0;
    WORD mId = 0;  // command kinds: low word of wParam
    WPARAM mWparam = 0;
    LPARAM mLparam = 0;
    std::intptr_t mUserData = 0;
    bool mSkip = false;
    std::int32_t mPropagationLevel = 0;
    LRESULT mResult = 0;
    std::array<BYTE, 256> mKeyStatus{};
    POINT mMousePos{0, 0};
    POINT mClientPos{wDefault, wDefault};
};

#define TOOLKIT_EVENT_KIND(Kind, Base)                          \
    class Kind : public Base {                                  \
    public:                                                     \
        const char* kindName() const override { return #Kind; } \
    };

TOOLKIT_EVENT_KIND(wMouseEvent, wEvent)
TOOLKIT_EVENT_KIND(wKeyEvent, wEvent)
TOOLKIT_EVENT_KIND(wSizeEvent, wEvent)
TOOLKIT_EVENT_KIND(wMoveEvent, wEvent)
TOOLKIT_EVENT_KIND(wContextMenuEvent, wEvent)
TOOLKIT_EVENT_KIND(wOtherEvent, wEvent)  // toolkit numbers of controls not built here
TOOLKIT_EVENT_KIND(wSetCursorEvent, wEvent)
#undef TOOLKIT_EVENT_KIND

class wScrollEvent : public wEvent {
public:
    const char* kindName() const override { return "wScrollEvent"; }
    int mScrollPos = 0;
};

// 32818: a toolkit event that never climbs to the parents.
class wLocalEvent : public wEvent {
public:
    const char* kindName() const override { return "wLocalEvent"; }
    bool shouldPropagate() const override { return false; }
};

class wDragDropEvent : public wEvent {
public:
    const char* kindName() const override { return "wDragDropEvent"; }
    wDataObject* mDataObject = nullptr;  // borrowed for this event only
    DWORD mEffect = DROPEFFECT_NONE;
};

class wCommandEvent : public wEvent {
public:
    const char* kindName() const override { return "wCommandEvent"; }
    bool isCommand() const override { return true; }
};

// ---- Connections -------------------------------------------------------------

using wHandler = std::function<void(wEvent&)>;
using wNeatHandler = std::function<void()>;
// Called by the window procedures after the handlers; true means handled.
using wHookProc = std::function<bool(wWindow&, UINT, WPARAM, LPARAM)>;

// One connected handler. Copies of a record share its callables, so a copy
// compares equal to the original (disconnectSystem finds it).
struct wConnection {
    UINT msg = 0;
    int id = 0;  // command id to match; 0 matches every id
    std::shared_ptr<const wHandler> handler;
    std::shared_ptr<const wNeatHandler> neatHandler;  // used when handler is empty
    std::intptr_t userData = 0;
    bool undeletable = false;

    friend bool operator==(const wConnection&, const wConnection&) = default;
};

// Event number -> connections in connection order. Entries removed while a
// dispatch walks the table are only marked, and erased when the walk ends,
// so a running handler (and the list it sits in) stays valid.
class wConnectionTable {
public:
    struct Entry {
        wConnection connection;
        bool removed = false;
    };
    using List = std::list<Entry>;

    wConnectionTable() { mLists.reserve(64); }

    void append(wConnection connection);
    // Removes every entry equal to `connection`; returns how many.
    int remove(const wConnection& connection);
    // Removes everything; returns the event number of each entry removed.
    std::vector<UINT> clear();
    // The list for `msg`, or null.
    List* find(UINT msg);
    bool empty() const;

    // Marks a walk over the table; erasing waits until the last one ends.
    class Walk {
    public:
        explicit Walk(wConnectionTable& table) : mTable(table) { ++mTable.mWalks; }
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        wConnectionTable& mTable;
    };

private:
    void purge();

    std::unordered_map<UINT, List> mLists;
    int mWalks = 0;
    bool mHasRemoved = false;
};

// Connects an application handler (id 0) to `msg` on the window.
wConnection connect(wWindow& window, UINT msg, wHandler handler, std::intptr_t userData = 0);
wConnection connect(wWindow& window, UINT msg, wNeatHandler handler, std::intptr_t userData = 0);
// The same, running only for command events whose id (low word of wParam) is `id`.
wConnection connectId(wWindow& window, UINT msg, int id, wHandler handler, std::intptr_t userData = 0);
// The toolkit's own ordinary connections: undeletable, ahead of later ones.
wConnection connectProtected(wWindow& window, UINT msg, wHandler handler, std::intptr_t userData = 0);
// System connections run first, all of them, and never decide the outcome.
wConnection connectSystem(wWindow& window, UINT msg, wHandler handler);
void disconnectSystem(wWindow& window, const wConnection& connection);

// Makes the event for a message and runs the handlers, unless no window
// has a connection for `msg`. Returns (processed, result).
std::pair<bool, LRESULT> handleMessage(wWindow& window, UINT msg, WPARAM wParam, LPARAM lParam, HWND origin);
// Raises a toolkit event on the window (origin: its own handle).
std::pair<bool, LRESULT> raiseEvent(wWindow& window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// The event record of the kind `msg` calls for, filled as for a message.
std::unique_ptr<wEvent> makeEvent(wWindow& window, UINT msg, WPARAM wParam, LPARAM lParam, HWND origin,
                                  std::intptr_t userData = 0);
// Runs the system pass, then the handlers of the window and, while the event
// propagates, of its parents. Returns whether a handler processed it.
bool runHandlers(wWindow& window, wEvent& event);

LRESULT CALLBACK classWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK subclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                              DWORD_PTR referenceData);

// The window object of a handle, or null.
wWindow* findWindow(HWND hwnd);

// The top-level window object above `window` (itself when top-level).
wWindow& rootOf(wWindow& window);

// ---- Windows -----------------------------------------------------------------

class wAcceleratorTable {
public:
    wAcceleratorTable() = default;
    wAcceleratorTable(const wAcceleratorTable&) = delete;
    wAcceleratorTable& operator=(const wAcceleratorTable&) = delete;
    ~wAcceleratorTable();

    // The handle for the entries, rebuilt when they changed.
    HACCEL handle();

    std::vector<ACCEL> mEntries;
    bool mModified = true;

private:
    HACCEL mHandle = nullptr;
};

class wWindow : public LayoutWindow, public std::enable_shared_from_this<wWindow> {
public:
    wWindow(const wWindow&) = delete;
    wWindow& operator=(const wWindow&) = delete;
    ~wWindow() override;

    // LayoutWindow.
    LayoutVariables layoutVariables() const override { return {mLeft, mTop, mWidth, mHeight}; }
    // The client area less margins and bars.
    LayoutSize clientSize() const override;
    LayoutRect rectInParent() const override;
    // x and y from the parent's client origin after its offset; wDefault
    // keeps that value.
    void setPositionSize(int x, int y, int width, int height) override;

    void setSize(int width, int height);
    void setPosition(int x, int y);
    // Where children's positions start: margins (and bars at top or left).
    POINT clientOffset() const;

    virtual void setFont(std::shared_ptr<wFont> font);
    void show(bool visible = true);
    void center(int flags = wCenterBoth);
    void setText(std::string_view text);
    std::string text() const;
    void setCursor(std::shared_ptr<wCursor> cursor);
    void setOverrideCursor(std::shared_ptr<wCursor> cursor);
    void setBackgroundColor(wColor color);
    void setForegroundColor(wColor color);
    void setMinSize(int width, int height) { mMinSize = POINT{width, height}; }
    void setMaxSize(int width, int height) { mMaxSize = POINT{width, height}; }
    void setMargin(int left, int top, int right, int bottom) { mMargin = RECT{left, top, right, bottom}; }
    HRESULT setDropTarget(bool enable) { return toolkit::setDropTarget(*this, enable); }
    // The window-procedure hook, called after the handlers for any message
    // they did not process; an empty one removes it.
    void setHookProc(wHookProc hook);
    const wHookProc& hookProc() const { return mHookProc; }
    void destroy();

    HWND handle() const { return mHwnd; }
    // True from WM_NCDESTROY on: the system window is gone.
    bool destroyed() const { return mDestroyed; }
    // Whether the window's class was registered by the toolkit (frames, panels).
    bool ownClass() const { return mOwnClass; }
    const std::string& className() const { return mClassName; }

    solver::Variable mLeft{"left"};
    solver::Variable mTop{"top"};
    solver::Variable mWidth{"width"};
    solver::Variable mHeight{"height"};
    HWND mHwnd = nullptr;
    wWindow* mParent = nullptr;
    std::vector<wWindow*> mChildren;
    wConnectionTable mSystemConnectionTable;
    wConnectionTable mConnectionTable;
    RECT mMargin{0, 0, 0, 0};  // left, top, right, bottom
    wStatusBar* mStatusBar = nullptr;
    std::shared_ptr<wFont> mFont;
    wColor mBackgroundColor = wNoColor;
    wColor mForegroundColor = wNoColor;
    std::shared_ptr<wBrush> mBackgroundBrush;
    std::shared_ptr<wCursor> mCursor;
    std::shared_ptr<wCursor> mOverrideCursor;
    std::unique_ptr<wAcceleratorTable> mAcceleratorTable;
    std::weak_ptr<wWindow> mSaveFocus;
    bool mFocusable = false;
    bool mMouseInWindow = false;
    POINT mMaxSize{wDefault, wDefault};
    POINT mMinSize{wDefault, wDefault};
    HWND mDummyParent = nullptr;
    std::shared_ptr<wDropTarget> mDropTarget;

protected:
    wWindow() = default;

    // The creation every kind goes through. x, y, width and height take
    // wDefault, colours wNoColor. With `registerClass` a fresh numbered
    // class (className + 1, 2, ...) is registered. Raises wError.
    void initWindow(wWindow* parent, int id, std::string_view title, int x, int y, int width, int height, DWORD style,
                    DWORD exStyle, wColor background, wColor foreground, std::string_view className, wWindow* owner,
                    bool registerClass);

    // The size used for a default width or height at creation.
    virtual LayoutSize defaultSize() const;
    // Undoes what the kind set up elsewhere (connections on the parent).
    virtual void onNcDestroy() {}
    // A WM_NOTIFY from this window's control, handed over by the parent;
    // true when handled.
    virtual bool onNotify(wEvent& event);
    // The outer size of the window (GetWindowRect).
    SIZE windowSize() const;

private:
    // The toolkit's own handlers of every window (makeToolkitConnections).
    void makeToolkitConnections(bool ownClass);
    void handleMouseMove(wEvent& event);
    void handleMouseLeave(wEvent& event);
    void handleSize(wEvent& event);
    void handleDestroy(wEvent& event);
    void handleNcDestroy(wEvent& event);
    void handleMinMaxInfo(wEvent& event);
    void handleScroll(wEvent& event);
    void handleCommand(wEvent& event);
    void handleNotify(wEvent& event);
    void handleClose(wEvent& event);
    void handleControlColor(wEvent& event);
    void handleSetCursor(wEvent& event);
    void chooseCursor(wEvent& event);

    bool mDestroyed = false;
    bool mOwnClass = false;
    std::string mClassName;
    // Set through setHookProc, which keeps the application's count of hooked
    // windows: with none, a message nobody listens to needs no window lookup.
    wHookProc mHookProc;
};

}  // namespace toolkit
