// Event dispatch: connection tables, the event factory, runHandlers and the
// two window procedures.

#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "runtime/errors.h"
#include "toolkit/bindings.h"
#include "toolkit/winstr.h"
#include "toolkit/wWindow.h"

namespace toolkit {
using namespace api;

// ---- Connection tables ---------------------------------------------------------

void wConnectionTable::append(wConnection connection) {
    // The list for a number is created on first use; entries keep connection order, so earlier
    // connections run first.
    const UINT msg = connection.msg;
    mLists[msg].push_back(Entry{std::move(connection)});
}

// Equality compares the shared callable pointers, so only the record returned by a connect call,
// or a copy of it, matches. The undeletable flag is not checked here.
int wConnectionTable::remove(const wConnection& connection) {
    auto found = mLists.find(connection.msg);
    if (found == mLists.end()) return 0;
    int removed = 0;
    for (Entry& entry : found->second) {
        // Entries already marked are skipped so a record is never counted twice while a walk
        // delays the purge.
        if (entry.removed || !(entry.connection == connection)) continue;
        entry.removed = true;
        ++removed;
    }
    if (removed > 0) {
        mHasRemoved = true;
        // Outside any walk the marked entries are erased at once; during a walk the last Walk to
        // end erases them.
        if (mWalks == 0) purge();
    }
    return removed;
}

// Each removed entry adds its number once, so the caller can lower the application's per-number
// counts by exactly what was removed.
std::vector<UINT> wConnectionTable::clear() {
    std::vector<UINT> numbers;
    for (auto& [msg, list] : mLists)
        for (Entry& entry : list) {
            if (entry.removed) continue;
            entry.removed = true;
            numbers.push_back(msg);
        }
    mHasRemoved = true;
    if (mWalks == 0) purge();
    return numbers;
}

wConnectionTable::List* wConnectionTable::find(UINT msg) {
    auto found = mLists.find(msg);
    return found == mLists.end() ? nullptr : &found->second;
}

// Entries marked removed but not yet purged count as absent.
bool wConnectionTable::empty() const {
    for (const auto& [msg, list] : mLists)
        for (const Entry& entry : list)
            if (!entry.removed) return false;
    return true;
}

// Walks nest when a handler raises another event on the same window, so only the outermost one
// purges.
wConnectionTable::Walk::~Walk() {
    if (--mTable.mWalks == 0 && mTable.mHasRemoved) mTable.purge();
}

// Lists left empty are erased too, so find answers null for a number with no live entries.
void wConnectionTable::purge() {
    for (auto it = mLists.begin(); it != mLists.end();) {
        it->second.remove_if([](const Entry& entry) { return entry.removed; });
        it = it->second.empty() ? mLists.erase(it) : std::next(it);
    }
    mHasRemoved = false;
}

// ---- Connecting ------------------------------------------------------------------

namespace {

// An empty handler leaves the pointer null; invoke then falls back to neatHandler or does nothing.
wConnection record(UINT msg, int id, wHandler handler, std::intptr_t userData, bool undeletable) {
    wConnection connection;
    connection.msg = msg;
    connection.id = id;
    if (handler) connection.handler = std::make_shared<const wHandler>(std::move(handler));
    connection.userData = userData;
    connection.undeletable = undeletable;
    return connection;
}

// The stored entry and the returned record share the same callable pointers, so the returned
// record compares equal to the entry and can remove it. The count tells the procedures that some
// window listens to this number.
wConnection add(wConnectionTable& table, wConnection connection) {
    table.append(connection);
    countConnections(connection.msg, 1);
    return connection;
}

}  // namespace

wConnection connect(wWindow& window, UINT msg, wHandler handler, std::intptr_t userData) {
    return add(window.mConnectionTable, record(msg, 0, std::move(handler), userData, false));
}

wConnection connect(wWindow& window, UINT msg, wNeatHandler handler, std::intptr_t userData) {
    // An empty wHandler goes into the record, so only neatHandler is set.
    wConnection connection = record(msg, 0, nullptr, userData, false);
    if (handler) connection.neatHandler = std::make_shared<const wNeatHandler>(std::move(handler));
    return add(window.mConnectionTable, std::move(connection));
}

wConnection connectId(wWindow& window, UINT msg, int id, wHandler handler, std::intptr_t userData) {
    return add(window.mConnectionTable, record(msg, id, std::move(handler), userData, false));
}

wConnection connectProtected(wWindow& window, UINT msg, wHandler handler, std::intptr_t userData) {
    return add(window.mConnectionTable, record(msg, 0, std::move(handler), userData, true));
}

wConnection connectSystem(wWindow& window, UINT msg, wHandler handler) {
    return add(window.mSystemConnectionTable, record(msg, 0, std::move(handler), 0, true));
}

void disconnectSystem(wWindow& window, const wConnection& connection) {
    const int removed = window.mSystemConnectionTable.remove(connection);
    // Lowers the count by as many as add raised it for the removed entries, keeping the per-number
    // counts balanced.
    if (removed > 0) countConnections(connection.msg, -removed);
}

// ---- The event factory -------------------------------------------------------------

namespace {

std::unique_ptr<wEvent> eventOfKind(UINT msg) {
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK) ||
        msg == WM_MOUSEHOVER || msg == WM_MOUSELEAVE || msg == wEventMouseEnter)
        return std::make_unique<wMouseEvent>();
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return std::make_unique<wKeyEvent>();
    // The range from wEventSize through 32776 includes wEventMinimize and wEventMaximize.
    if (msg >= wEventSize && msg <= 32776) return std::make_unique<wSizeEvent>();
    if (msg == WM_MOVE || msg == WM_MOVING || msg == wEventMove) return std::make_unique<wMoveEvent>();
    if (msg == WM_CONTEXTMENU) return std::make_unique<wContextMenuEvent>();
    if (msg >= wEventScrollFirst && msg <= wEventScrollLast) return std::make_unique<wScrollEvent>();
    if (msg >= 32790 && msg <= 32801) return std::make_unique<wOtherEvent>();
    if (msg >= 32802 && msg <= 32807) return std::make_unique<wDragDropEvent>();
    if (msg >= 32808 && msg <= 32817) return std::make_unique<wOtherEvent>();
    if (msg == 32818) return std::make_unique<wLocalEvent>();
    if (msg == wEventSetCursor) return std::make_unique<wSetCursorEvent>();
    if (isCommandNumber(msg)) return std::make_unique<wCommandEvent>();
    return std::make_unique<wEvent>();
}

// Sign-extends a 16-bit screen coordinate.
LONG coordinate(WORD value) { return static_cast<SHORT>(value); }

}  // namespace

// Numbers are tested in order and the first match picks the kind; anything unmatched gets a plain
// wEvent.
std::unique_ptr<wEvent> makeEvent(wWindow& window, UINT msg, WPARAM wParam, LPARAM lParam, HWND origin,
                                  std::intptr_t userData) {
    std::unique_ptr<wEvent> event = eventOfKind(msg);
    event->mWindow = &window;
    event->mMsg = msg;
    event->mWparam = wParam;
    event->mLparam = lParam;
    event->mOrigin = origin;
    event->mUserData = userData;
    event->mSkip = false;
    event->mResult = 0;
    // Only command kinds get an id; for other kinds mId stays 0, so a connection with a nonzero id
    // never runs for them.
    if (event->isCommand()) event->mId = LOWORD(wParam);
    const wApp& application = app();
    const bool propagates = isCommandNumber(msg) || application.mPropagationSet.contains(msg);
    // A propagating event starts at the largest level and loses one per parent, so in practice it
    // climbs to the top; otherwise level 0 stops it at the target.
    event->mPropagationLevel = propagates ? std::numeric_limits<std::int32_t>::max() : 0;
    GetKeyboardState(event->mKeyStatus.data());
    const DWORD position = GetMessagePos();
    // GetMessagePos packs screen x and y into the low and high words; on a monitor left of the
    // primary one x is negative, for example 0xFFF6 becomes -10.
    event->mMousePos = POINT{coordinate(LOWORD(position)), coordinate(HIWORD(position))};
    event->mClientPos = POINT{wDefault, wDefault};
    return event;
}

// ---- Running handlers ----------------------------------------------------------------

namespace {

void showHandlerError(const wEvent& event, const std::string& text) {
    const wWindow* window = event.mWindow;
    // No owner once the window is destroyed, since its handle no longer names a window.
    const HWND owner = window != nullptr && !window->destroyed() ? window->mHwnd : nullptr;
    MessageBoxW(owner, winstr::toWide(text).c_str(), u"Error: unhandled exception", MB_ICONERROR);
}

// Runs one connection if its id matches; an exception stops here.
void invoke(const wConnection& connection, wEvent& event, WORD id, bool& processed) {
    // Connections with id 0 match every event; others need the event's command id.
    if (connection.id != 0 && connection.id != id) return;
    try {
        if (connection.handler) {
            (*connection.handler)(event);
            // A handler counts as processing the event unless it called skip; runHandlers clears
            // mSkip before each call.
            processed = !event.mSkip;
        } else if (connection.neatHandler) {
            (*connection.neatHandler)();
            processed = true;
        }
    } catch (const std::exception& error) {
        showHandlerError(event, stegdrop::describeError(error));
        // A throwing handler counts as not processing, so the next handlers and the parents still
        // get the event.
        processed = false;
    } catch (...) {
        showHandlerError(event, "unknown exception [unknown]");
        processed = false;
    }
}

}  // namespace

bool runHandlers(wWindow& window, wEvent& event) {
    // Handlers may destroy the window; these references keep the objects
    // (and their tables) alive until the walk is over.
    const std::shared_ptr<wWindow> target = window.shared_from_this();
    const UINT msg = event.mMsg;
    const WORD id = event.mId;
    bool processed = false;

    {
        // Every system handler runs, whatever an earlier one reported; none stops the others.
        wConnectionTable::Walk walk(window.mSystemConnectionTable);
        if (auto* list = window.mSystemConnectionTable.find(msg))
            for (wConnectionTable::Entry& entry : *list)
                if (!entry.removed) invoke(entry.connection, event, id, processed);
    }
    // The system pass never decides the outcome, so its result is dropped here.
    processed = false;

    std::shared_ptr<wWindow> node = target;
    for (;;) {
        {
            wConnectionTable::Walk walk(node->mConnectionTable);
            if (auto* list = node->mConnectionTable.find(msg))
                for (wConnectionTable::Entry& entry : *list) {
                    if (entry.removed) continue;
                    // A skip from the previous handler must not carry over to this one.
                    event.mSkip = false;
                    invoke(entry.connection, event, id, processed);
                    // The first handler that processes the event ends the walk on this window and,
                    // through the test below, on the parents too.
                    if (processed) break;
                }
        }
        // A destroyed window's parent may be gone too: the event stops here.
        if (node->destroyed() || node->mParent == nullptr || processed || !event.shouldPropagate()) break;
        // The parent is held as well, so its handlers may destroy it while they run.
        node = node->mParent->shared_from_this();
        --event.mPropagationLevel;  // > 0 here: cannot overflow
    }
    return processed;
}

std::pair<bool, LRESULT> handleMessage(wWindow& window, UINT msg, WPARAM wParam, LPARAM lParam, HWND origin) {
    // No window has a connection for this number: no event is built and the message counts as not
    // processed.
    if (!app().mMessageCountTable.contains(msg)) return {false, 0};
    const std::unique_ptr<wEvent> event = makeEvent(window, msg, wParam, lParam, origin);
    const bool processed = runHandlers(window, *event);
    return {processed, event->mResult};
}

std::pair<bool, LRESULT> raiseEvent(wWindow& window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window's own handle is the origin, so handlers cannot tell a raised event from a message
    // by mOrigin.
    return handleMessage(window, msg, wParam, lParam, window.mHwnd);
}

wWindow* findWindow(HWND hwnd) {
    const std::shared_ptr<wWindow>* found = app().mWindowTable.find(hwnd);
    return found != nullptr ? found->get() : nullptr;
}

// ---- Window procedures -------------------------------------------------------------------

namespace {

// The handlers, then the hook: steps shared by both procedures. Answers
// true, with the result, when the message was handled. A subclassed control
// (subclassId not 0) loses its subclass at WM_NCDESTROY between the two,
// whatever the handlers did.
bool dispatch(wWindow& window, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
              UINT_PTR subclassId) {
    // Result stays 0 when only the hook handles the message, since the hook returns just a flag.
    result = 0;
    const bool listened = app().mMessageCountTable.contains(msg);
    // The common case: nobody listens to this number and there is no hook.
    if (!listened && !window.hookProc()) {
        // After WM_NCDESTROY the handle is gone, so the subclass is removed even when nothing
        // listens.
        if (subclassId != 0 && msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, subclassProc, subclassId);
        return false;
    }
    // Handlers and hook may destroy the window: hold the object meanwhile.
    const std::shared_ptr<wWindow> keep = window.shared_from_this();
    bool handled = false;
    if (listened) {
        const auto [processed, value] = handleMessage(window, msg, wParam, lParam, hwnd);
        result = value;
        handled = processed;
    }
    // Removal comes after the handlers so they still see WM_NCDESTROY through the subclass.
    if (subclassId != 0 && msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, subclassProc, subclassId);
    // A processed message never reaches the hook.
    if (handled) return true;
    // WM_NCDESTROY marks the window destroyed, yet the hook still gets that message; after it, the
    // hook is no longer called.
    const bool alive = !window.destroyed() || msg == WM_NCDESTROY;
    const wHookProc& hook = window.hookProc();
    return hook && alive && hook(window, msg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK classWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const wApp& application = app();
    // Nobody listens and no window has a hook: straight to the default
    // processing, without an event and without looking the window up.
    if (application.mHookedWindows == 0 && !application.mMessageCountTable.contains(msg))
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Handles not in the window table, such as those whose object already left it at WM_NCDESTROY,
    // get default processing.
    if (const std::shared_ptr<wWindow>* found = application.mWindowTable.find(hwnd)) {
        LRESULT result = 0;
        if (dispatch(**found, hwnd, msg, wParam, lParam, result, 0)) return result;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK subclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                              DWORD_PTR referenceData) {
    // The reference data is the window object pointer given when the control was subclassed.
    auto* window = reinterpret_cast<wWindow*>(referenceData);
    LRESULT result = 0;
    if (dispatch(*window, hwnd, msg, wParam, lParam, result, subclassId)) return result;
    // Unhandled messages go on to the control's own procedure through the subclass chain.
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace toolkit
