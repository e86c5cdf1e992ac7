// user32: sent and posted messages, the thread's queue and the message loop
// calls, raw input turned into mouse and key messages, mouse-leave tracking,
// and dialog keyboard navigation.
//
// Order in which GetMessageW/PeekMessageW take messages, as on Windows:
// posted messages, then WM_QUIT, then input, then WM_PAINT; only when all are
// empty does GetMessageW wait on the display backend.
//
// One thread, the GUI thread, owns the queue and every window; only
// PostMessageW and PostThreadMessageW may be called from other threads, as
// on Windows. Their messages wait in a locked inbox that the GUI thread
// empties into its queue each time it takes a message, and the backend is
// woken so that a GetMessageW waiting for input returns to take them.

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/display/backend.h"
#include "platform/display/input.h"
#include "platform/reset.h"
#include "platform/user32/window_state.h"
#include "runtime/errors.h"

namespace platform {
namespace {

struct RawInput {
    enum class Kind { mouseMove, mouseButton, mouseWheel, key, character } kind = Kind::mouseMove;
    POINT point{};
    input::MouseButton button = input::MouseButton::left;
    bool down = false;
    int wheelDelta = 0;
    UINT virtualKey = 0;
    WCHAR unit = 0;
    DWORD time = 0;
    bool hasText = false;  // a key that carries the text its layout made
    std::u16string text;
};

// The text a key-down message carries, for TranslateMessage.
struct KeyText {
    HWND window;
    UINT virtualKey;
    DWORD time;
    std::u16string text;
};

struct MessageQueue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    std::deque<RawInput> input;
    POINT cursor{0, 0};
    BYTE keys[256]{};
    DWORD lastMessagePos = 0;
    LONG lastMessageTime = 0;
    HWND leaveTracked = nullptr;   // TrackMouseEvent(TME_LEAVE)
    bool pointerSeen = false;      // the pointer has moved or clicked at least once
    bool pointerMoveDue = false;   // windows changed under it: a mouse move is due
    std::deque<KeyText> keyTexts;  // of key-down messages not yet translated
    // The last button press, to recognise a double click.
    HWND lastClickWindow = nullptr;
    UINT lastClickMessage = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPoint{};
};

// Messages posted by other threads, not yet in the GUI thread's queue.
struct Inbox {
    std::mutex mutex;
    std::thread::id guiThread = std::this_thread::get_id();
    std::deque<MSG> messages;  // hwnd, message and parameters only
};

Inbox& inbox() {
    static Inbox instance;
    return instance;
}

bool onGuiThread() {
    Inbox& in = inbox();
    std::lock_guard lock(in.mutex);
    return in.guiThread == std::this_thread::get_id();
}

MessageQueue& queue() {
    // The thread that first uses the queue owns it: its inbox is made then.
    static MessageQueue instance = (inbox(), MessageQueue{});
    return instance;
}

// Called from any thread: the GUI thread's queue takes the message the next
// time it is read.
void postFromOtherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        Inbox& in = inbox();
        std::lock_guard lock(in.mutex);
        in.messages.push_back(MSG{window, message, wParam, lParam, 0, POINT{}});
    }
    displayBackend().wake();
}

constexpr DWORD kDoubleClickTime = 500;

// WM_MOUSEACTIVATE answers.
constexpr LRESULT kMouseActivate = 1;
constexpr LRESULT kMouseActivateAndEat = 2;
constexpr LRESULT kMouseNoActivateAndEat = 4;

DWORD now() { return displayBackend().tickCount(); }

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = now();
    msg.pt = queue().cursor;
    return msg;
}

// Moves what other threads posted into the queue, stamped now. A message
// for a window that is gone by then is dropped, as its own queued messages
// went with it.
void takeInbox() {
    std::deque<MSG> arrived;
    {
        Inbox& in = inbox();
        std::lock_guard lock(in.mutex);
        if (in.messages.empty()) return;
        arrived.swap(in.messages);
    }
    for (const MSG& msg : arrived)
        if (!msg.hwnd || findWindow(msg.hwnd))
            queue().posted.push_back(makeMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam));
}

bool keyDown(int virtualKey) { return (queue().keys[virtualKey & 0xFF] & 0x80) != 0; }

void setKey(int virtualKey, bool down) {
    BYTE& state = queue().keys[virtualKey & 0xFF];
    if (down && !(state & 0x80)) state ^= 0x01;  // toggled on each press
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

WPARAM mouseKeyFlags() {
    WPARAM flags = 0;
    if (keyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (keyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (keyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (keyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (keyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

LPARAM pointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

bool matchesFilter(const MSG& msg, HWND window, UINT first, UINT last) {
    if (window && msg.hwnd != window && !IsChild(window, msg.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return msg.message >= first && msg.message <= last;
}

// Posts WM_MOUSELEAVE once the pointer is no longer over the client area of
// the tracked window. While a window holds the capture, nothing leaves.
void checkMouseLeave(POINT screen) {
    MessageQueue& q = queue();
    if (!q.leaveTracked || captureWindow()) return;
    LRESULT hit = HTNOWHERE;
    HWND under = windowUnderPoint(screen, &hit);
    if (under == q.leaveTracked && hit == HTCLIENT) return;
    HWND left = q.leaveTracked;
    q.leaveTracked = nullptr;
    if (findWindow(left)) q.posted.push_back(makeMessage(left, WM_MOUSELEAVE, 0, 0));
}

UINT buttonMessage(input::MouseButton button, bool down) {
    switch (button) {
    case input::MouseButton::left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case input::MouseButton::right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case input::MouseButton::middle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_NULL;
}

int buttonKey(input::MouseButton button) {
    switch (button) {
    case input::MouseButton::left:
        return VK_LBUTTON;
    case input::MouseButton::right:
        return VK_RBUTTON;
    case input::MouseButton::middle:
        return VK_MBUTTON;
    }
    return 0;
}

// A press in an inactive top-level window activates it first, as its
// WM_MOUSEACTIVATE answer asks; false when the press is eaten (or its
// window went meanwhile).
bool activateOnPress(HWND target, LRESULT hit, UINT message) {
    HWND root = GetAncestor(target, GA_ROOT);
    if (!root || root == GetActiveWindow()) return true;
    const LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                        MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    if ((answer == kMouseActivate || answer == kMouseActivateAndEat) && findWindow(root)) SetActiveWindow(root);
    return answer != kMouseActivateAndEat && answer != kMouseNoActivateAndEat && findWindow(target);
}

// A second press of the same button on the same window, soon and near the
// first, is a double click (WM_xBUTTONDBLCLK follows WM_xBUTTONUP) for a
// class that asks for them, and always outside the client area.
UINT pressMessage(const RawInput& in, HWND target, LRESULT hit, UINT message) {
    MessageQueue& q = queue();
    const bool wantsDouble = hit != HTCLIENT || (findWindow(target)->windowClass->style & CS_DBLCLKS);
    const bool isDouble = wantsDouble && q.lastClickWindow == target && q.lastClickMessage == message &&
                          in.time - q.lastClickTime <= kDoubleClickTime &&
                          std::abs(in.point.x - q.lastClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                          std::abs(in.point.y - q.lastClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (isDouble) {
        q.lastClickWindow = nullptr;
        return message + 2;
    }
    q.lastClickWindow = target;
    q.lastClickMessage = message;
    q.lastClickTime = in.time;
    q.lastClickPoint = in.point;
    return message;
}

// Turns one mouse input into its message: the window under the pointer (or
// the capture window) is asked for its hit-test code and its cursor, then
// gets the message in client coordinates, or its non-client form.
void convertMouse(const RawInput& in) {
    MessageQueue& q = queue();
    UINT message = WM_MOUSEMOVE;
    if (in.kind == RawInput::Kind::mouseButton) {
        setKey(buttonKey(in.button), in.down);
        message = buttonMessage(in.button, in.down);
    }
    checkMouseLeave(in.point);

    HWND target = captureWindow();
    LRESULT hit = HTCLIENT;
    if (!target) target = windowUnderPoint(in.point, &hit);
    // A disabled window, or one inside a disabled top-level window (the
    // owner of a modal one), gets no mouse input.
    if (!target || !IsWindowEnabled(target) || !IsWindowEnabled(GetAncestor(target, GA_ROOT))) return;
    if (!captureWindow()) {
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
        if (!findWindow(target)) return;
    }

    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    if (press && !captureWindow() && !activateOnPress(target, hit, message)) return;
    if (press) message = pressMessage(in, target, hit, message);

    MSG msg{};
    msg.hwnd = target;
    msg.time = in.time;
    msg.pt = in.point;
    if (hit == HTCLIENT) {
        POINT client = in.point;
        ScreenToClient(target, &client);
        msg.message = message;
        msg.wParam = mouseKeyFlags();
        msg.lParam = pointParam(client);
    } else {
        msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        msg.wParam = static_cast<WPARAM>(hit);
        msg.lParam = pointParam(in.point);
    }
    q.posted.push_back(msg);
}

// The wheel turns for the window under the pointer, as Windows 10 and later
// have it by default (the focus window before them); a window that does not
// scroll passes it on to its parent (DefWindowProcW).
void convertWheel(const RawInput& in) {
    HWND target = captureWindow();
    if (!target) target = windowUnderPoint(in.point, nullptr);
    if (!target || !IsWindowEnabled(target) || !IsWindowEnabled(GetAncestor(target, GA_ROOT))) return;
    MSG msg = makeMessage(target, WM_MOUSEWHEEL,
                          MAKEWPARAM(static_cast<WORD>(mouseKeyFlags()), static_cast<WORD>(in.wheelDelta)),
                          pointParam(in.point));
    msg.time = in.time;
    msg.pt = in.point;
    queue().posted.push_back(msg);
}

void convertKey(const RawInput& in) {
    MessageQueue& q = queue();
    HWND target = focusWindow() ? focusWindow() : GetActiveWindow();
    if (in.kind == RawInput::Kind::character) {
        if (target) q.posted.push_back(makeMessage(target, WM_CHAR, in.unit, 1));
        return;
    }
    setKey(static_cast<int>(in.virtualKey), in.down);
    if (!target) return;
    const bool alt = keyDown(VK_MENU);
    UINT message = in.down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM flags = 1 | (alt ? (1 << 29) : 0);
    if (!in.down) flags |= static_cast<LPARAM>(0xC0000000u);
    MSG msg = makeMessage(target, message, in.virtualKey, flags);
    msg.time = in.time;
    q.posted.push_back(msg);
    if (in.down && in.hasText) {
        if (q.keyTexts.size() > 64) q.keyTexts.pop_front();  // keys never translated
        q.keyTexts.push_back(KeyText{target, in.virtualKey, in.time, in.text});
    }
}

// One step of taking a message; false when nothing is there.
bool takeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove) {
    MessageQueue& q = queue();
    takeInbox();
    for (;;) {
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!matchesFilter(*it, window, first, last)) continue;
            *out = *it;
            if (remove) q.posted.erase(it);
            return true;
        }
        if (q.quitPosted) {
            *out = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            if (remove) q.quitPosted = false;
            return true;
        }
        if (q.input.empty() && q.pointerMoveDue) {
            q.pointerMoveDue = false;
            RawInput still;
            still.point = q.cursor;
            still.time = now();
            convertMouse(still);
            continue;
        }
        if (q.input.empty()) break;
        RawInput in = q.input.front();
        q.input.pop_front();
        if (in.kind == RawInput::Kind::mouseMove || in.kind == RawInput::Kind::mouseButton)
            convertMouse(in);
        else if (in.kind == RawInput::Kind::mouseWheel)
            convertWheel(in);
        else
            convertKey(in);
    }
    if (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)) {
        if (HWND painted = nextWindowToPaint(); painted && (!window || painted == window || IsChild(window, painted))) {
            *out = makeMessage(painted, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

void remember(const MSG& msg) {
    queue().lastMessagePos = static_cast<DWORD>(MAKELONG(static_cast<WORD>(msg.pt.x), static_cast<WORD>(msg.pt.y)));
    queue().lastMessageTime = static_cast<LONG>(msg.time);
}

void pushInput(RawInput in) {
    in.time = now();
    if (in.kind == RawInput::Kind::mouseMove || in.kind == RawInput::Kind::mouseButton) queue().pointerSeen = true;
    queue().input.push_back(in);
}

// Windows and their descendants in tab order; the children of a window with
// WS_EX_CONTROLPARENT take part as if they were the dialog's own.
void collectDialogControls(HWND parent, std::vector<HWND>& out) {
    Window* w = findWindow(parent);
    if (!w) return;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        if (!c) continue;
        out.push_back(child);
        if (c->exStyle & WS_EX_CONTROLPARENT) collectDialogControls(child, out);
    }
}

bool isNavigable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

}  // namespace

void forgetQueuedMessagesFor(HWND window) {
    std::erase_if(queue().posted, [window](const MSG& msg) { return msg.hwnd == window; });
    if (queue().lastClickWindow == window) queue().lastClickWindow = nullptr;
}

void forgetMouseTrackingFor(HWND window) {
    if (queue().leaveTracked == window) queue().leaveTracked = nullptr;
}

void windowsChangedUnderPointer() {
    if (queue().pointerSeen) queue().pointerMoveDue = true;
}

void resetMessageQueue() {
    {
        // The thread that starts afresh owns the queue from now on.
        Inbox& in = inbox();
        std::lock_guard lock(in.mutex);
        in.messages.clear();
        in.guiThread = std::this_thread::get_id();
    }
    MessageQueue& q = queue();
    q.posted.clear();
    q.input.clear();
    q.quitPosted = false;
    q.quitCode = 0;
    std::memset(q.keys, 0, sizeof q.keys);
    q.leaveTracked = nullptr;
    q.pointerSeen = q.pointerMoveDue = false;
    q.keyTexts.clear();
    q.lastClickWindow = nullptr;
    q.cursor = POINT{0, 0};
    q.lastMessagePos = 0;
    q.lastMessageTime = 0;
}

// ---- Input from the backend ---------------------------------------------------------

void input::mouseMove(POINT screen) {
    queue().cursor = screen;
    RawInput in;
    in.kind = RawInput::Kind::mouseMove;
    in.point = screen;
    pushInput(in);
}

void input::dragPointer(POINT screen) {
    // OLE calls the drop target from messages of its own, each stamped with
    // the pointer's place: GetMessagePos then gives the drag point. The drag
    // has the mouse: no window hears of the pointer until it moves again.
    queue().cursor = screen;
    queue().pointerSeen = queue().pointerMoveDue = false;
    queue().lastMessagePos = static_cast<DWORD>(MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    queue().lastMessageTime = static_cast<LONG>(now());
}

void input::mouseButton(MouseButton button, bool down, POINT screen) {
    queue().cursor = screen;
    RawInput in;
    in.kind = RawInput::Kind::mouseButton;
    in.point = screen;
    in.button = button;
    in.down = down;
    pushInput(in);
}

void input::mouseWheel(int delta, POINT screen) {
    queue().cursor = screen;
    RawInput in;
    in.kind = RawInput::Kind::mouseWheel;
    in.point = screen;
    in.wheelDelta = delta;
    pushInput(in);
}

void input::key(UINT virtualKey, bool down) {
    RawInput in;
    in.kind = RawInput::Kind::key;
    in.virtualKey = virtualKey;
    in.down = down;
    pushInput(in);
}

void input::keyWithText(UINT virtualKey, std::u16string_view text) {
    RawInput in;
    in.kind = RawInput::Kind::key;
    in.virtualKey = virtualKey;
    in.down = true;
    in.hasText = true;
    in.text = std::u16string(text);
    pushInput(in);
}

void input::character(WCHAR unit) {
    RawInput in;
    in.kind = RawInput::Kind::character;
    in.unit = unit;
    pushInput(in);
}

void input::resizeWindow(HWND window, SIZE outerSize) {
    if (!findWindow(window)) return;
    SetWindowPos(window, nullptr, 0, 0, outerSize.cx, outerSize.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void input::closeWindow(HWND window) {
    if (!findWindow(window)) return;
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void input::moveWindow(HWND window, POINT outerTopLeft) {
    RECT r;
    if (!GetWindowRect(window, &r) || (r.left == outerTopLeft.x && r.top == outerTopLeft.y)) return;
    SetWindowPos(window, nullptr, outerTopLeft.x, outerTopLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void input::activateWindow(HWND window) {
    if (findWindow(window) && GetActiveWindow() != window && IsWindowEnabled(window)) SetActiveWindow(window);
}

void input::minimizeWindow(HWND window, bool minimized) {
    if (!findWindow(window) || (IsIconic(window) != FALSE) == minimized) return;
    PostMessageW(window, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
}

void input::maximizeWindow(HWND window, bool maximized) {
    if (!findWindow(window) || (IsZoomed(window) != FALSE) == maximized) return;
    SendMessageW(window, WM_SYSCOMMAND, maximized ? SC_MAXIMIZE : SC_RESTORE, 0);
}

void input::exposeWindow(HWND window) {
    if (findWindow(window)) invalidateTree(window);
}

}  // namespace platform

using namespace platform;

// ---- Sending and posting ------------------------------------------------------------------

LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!procedure) return 0;
    return procedure(window, message, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(window);
    if (!w || !w->procedure) return 0;
    return w->procedure(window, message, wParam, lParam);
}

// From another thread the window table cannot be read: the message is
// taken, and dropped later if its window is gone by the time the queue
// takes it (handles are never reused).
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!onGuiThread()) {
        postFromOtherThread(window, message, wParam, lParam);
        return TRUE;
    }
    if (window && !findWindow(window)) return FALSE;
    queue().posted.push_back(makeMessage(window, message, wParam, lParam));
    displayBackend().wake();
    return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    // One GUI thread: every thread message goes to its queue.
    if (!onGuiThread()) {
        postFromOtherThread(nullptr, message, wParam, lParam);
        return TRUE;
    }
    queue().posted.push_back(makeMessage(nullptr, message, wParam, lParam));
    displayBackend().wake();
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    queue().quitPosted = true;
    queue().quitCode = exitCode;
}

BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (!message) return FALSE;
    if (!takeMessage(message, window, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
    remember(*message);
    return TRUE;
}

BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT first, UINT last) {
    if (!message) return -1;
    while (!takeMessage(message, window, first, last, true)) {
        if (!displayBackend().waitForInput(kWaitForever))
            throw stegdrop::Error("PlatformError", std::string("GetMessageW would wait forever: the ") +
                                                       displayBackend().name() +
                                                       " display has no more input and the queue is empty");
    }
    remember(*message);
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
    const UINT key = static_cast<UINT>(message->wParam);
    const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // A key that carries its layout's text gives that text, unit by unit.
    auto& texts = queue().keyTexts;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it->window != message->hwnd || it->virtualKey != key || it->time != message->time) continue;
        const std::u16string text = std::move(it->text);
        texts.erase(it);
        for (auto unit = text.rbegin(); unit != text.rend(); ++unit)
            queue().posted.push_front(makeMessage(message->hwnd, charMessage, *unit, message->lParam));
        return text.empty() ? FALSE : TRUE;
    }
    const bool shift = keyDown(VK_SHIFT);
    WCHAR unit = 0;
    if (key >= 'A' && key <= 'Z' && keyDown(VK_CONTROL) && !keyDown(VK_MENU))
        unit = static_cast<WCHAR>(key - 'A' + 1);  // Ctrl+A is 0x01 ... Ctrl+Z 0x1A
    else if (key >= 'A' && key <= 'Z')
        unit = static_cast<WCHAR>(shift ? key : key + 32);
    else if (key >= '0' && key <= '9')
        unit = static_cast<WCHAR>(key);
    else if (key == VK_SPACE)
        unit = u' ';
    else if (key == VK_RETURN)
        unit = u'\r';
    else if (key == VK_TAB)
        unit = u'\t';
    else if (key == VK_BACK)
        unit = 0x08;
    else if (key == VK_ESCAPE)
        unit = 0x1B;
    if (!unit) return FALSE;
    queue().posted.push_front(makeMessage(message->hwnd, charMessage, unit, message->lParam));
    return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    Window* w = findWindow(message->hwnd);
    if (!w) return 0;
    LRESULT result = CallWindowProcW(w->procedure, message->hwnd, message->message, message->wParam, message->lParam);
    // A window that answered WM_PAINT without painting is taken as painted,
    // or WM_PAINT would come back forever.
    if (message->message == WM_PAINT) ValidateRect(message->hwnd, nullptr);
    return result;
}

DWORD WINAPI GetMessagePos() { return queue().lastMessagePos; }
LONG WINAPI GetMessageTime() { return queue().lastMessageTime; }

BOOL WINAPI GetKeyboardState(BYTE* state) {
    if (!state) return FALSE;
    std::memcpy(state, queue().keys, sizeof queue().keys);
    return TRUE;
}

SHORT WINAPI GetKeyState(int virtualKey) {
    BYTE state = queue().keys[virtualKey & 0xFF];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = queue().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    input::mouseMove(POINT{x, y});
    return TRUE;
}

BOOL WINAPI TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track || !validStructSize(track->cbSize, sizeof(TRACKMOUSEEVENT), kWin32TrackMouseEventSize)) return FALSE;
    MessageQueue& q = queue();
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = q.leaveTracked ? TME_LEAVE : 0;
        track->hwndTrack = q.leaveTracked;
        track->dwHoverTime = HOVER_DEFAULT;
        return TRUE;
    }
    if (!findWindow(track->hwndTrack)) return FALSE;
    if (track->dwFlags & TME_CANCEL) {
        if ((track->dwFlags & TME_LEAVE) && q.leaveTracked == track->hwndTrack) q.leaveTracked = nullptr;
        return TRUE;
    }
    if (track->dwFlags & TME_LEAVE) {
        // Asked while the pointer is already elsewhere: the notice comes at once.
        LRESULT hit = HTNOWHERE;
        HWND under = windowUnderPoint(q.cursor, &hit);
        if (under != track->hwndTrack || hit != HTCLIENT) {
            q.posted.push_back(makeMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0));
            q.leaveTracked = nullptr;
        } else {
            q.leaveTracked = track->hwndTrack;
        }
    }
    return TRUE;
}

// ---- Dialog navigation --------------------------------------------------------------------------

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls;
    collectDialogControls(dialog, controls);
    if (controls.empty()) return control;
    const int count = static_cast<int>(controls.size());
    auto found = std::find(controls.begin(), controls.end(), control);
    int start = found == controls.end() ? (previous ? 0 : count - 1) : static_cast<int>(found - controls.begin());
    for (int step = 1; step <= count; ++step) {
        int index = ((start + (previous ? -step : step)) % count + count) % count;
        HWND candidate = controls[static_cast<std::size_t>(index)];
        Window* c = findWindow(candidate);
        if (c && (c->style & WS_TABSTOP) && isNavigable(candidate)) return candidate;
    }
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* c = findWindow(control);
    if (!findWindow(dialog) || !c || !c->parent) return nullptr;
    const std::vector<HWND>& siblings = findWindow(c->parent)->children;
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end()) return nullptr;
    // The group runs from a WS_GROUP control up to the next one.
    std::size_t index = static_cast<std::size_t>(at - siblings.begin());
    std::size_t begin = index;
    while (begin > 0 && !(findWindow(siblings[begin])->style & WS_GROUP)) --begin;
    std::size_t end = index + 1;
    while (end < siblings.size() && !(findWindow(siblings[end])->style & WS_GROUP)) ++end;
    const int size = static_cast<int>(end - begin);
    const int position = static_cast<int>(index - begin);
    for (int step = 1; step < size; ++step) {
        int next = ((position + (previous ? -step : step)) % size + size) % size;
        HWND candidate = siblings[begin + static_cast<std::size_t>(next)];
        if (isNavigable(candidate)) return candidate;
    }
    return control;
}

BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG message) {
    if (!dialog || !message || !findWindow(dialog)) return FALSE;
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
    if (message->message == WM_KEYDOWN || message->message == WM_CHAR) {
        LRESULT wants = SendMessageW(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
        const WPARAM key = message->wParam;
        if (message->message == WM_KEYDOWN && key == VK_TAB && !(wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
            HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0);
            if (next) SetFocus(next);
            return TRUE;
        }
        if (message->message == WM_KEYDOWN && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) &&
            !(wants & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
            HWND next = GetNextDlgGroupItem(dialog, GetFocus(), key == VK_LEFT || key == VK_UP);
            if (next) SetFocus(next);
            return TRUE;
        }
        if (message->message == WM_CHAR && key == u'\t' &&
            !(wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS)))
            return TRUE;
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}
