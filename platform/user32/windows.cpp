// user32: window classes, window creation and destruction, window state,
// geometry and show states, hit-testing, focus, activation and capture.

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "platform/display/backend.h"
#include "platform/reset.h"
#include "platform/user32/window_state.h"
#include "runtime/ascii.h"

namespace platform {
namespace {

// Keeps one process-wide table of windows and window classes and implements the user32 calls that
// register classes and create, destroy, place, show, hit-test, focus, activate and capture
// windows. All state sits in the single WindowManager returned by manager(). The first findWindow
// creates the desktop window and the first findClass registers the system control classes. A
// window procedure may destroy its window during any SendMessageW, so every step that sends a
// message looks the window up again afterwards; sendAndFind does both, and a null result means the
// caller must stop. Destruction runs in two passes: WM_DESTROY parent first, then WM_NCDESTROY and
// freeing children first.
struct WindowManager {
    // Owns every window record, the desktop's included. Erasing an entry frees the record, so a
    // Window* must not be used after a message send unless it is looked up again.
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    // Holds only windows without a parent; the desktop is never entered here, so it is never
    // hit-tested, activated or destroyed by resetWindowManager.
    std::vector<HWND> topLevel;  // top of the z-order first
    // Program and system classes share this list and are told apart by their system flag. A name
    // can appear at most once among the program classes and at most once among the system classes,
    // so it can appear twice in all.
    std::vector<std::shared_ptr<WindowClass>> classes;
    // Program and system registrations both take the next atom from this counter. Unregistering a
    // class never gives its atom back.
    ATOM nextAtom = 0xC000;
    // Set on the first findWindow with a non-null handle or on GetDesktopWindow; CreateWindowExW
    // treats it as no parent.
    HWND desktop = nullptr;
    HWND focus = nullptr;
    // Only ever a window without a parent, because SetActiveWindow refuses children;
    // GetForegroundWindow reports this same value.
    HWND active = nullptr;
    HWND capture = nullptr;
    // Set before the registrations run, so a nested call during them returns at once and nothing
    // is registered twice.
    bool systemClassesRegistered = false;
};

WindowManager& manager() {
    // A function-local static, built on the first call and shared by every function in this file.
    static WindowManager instance;
    return instance;
}

// Class names are compared without regard to the case of ASCII letters.
bool sameClassName(std::u16string_view a, std::u16string_view b) { return stegdrop::equalIgnoringAsciiCase(a, b); }

// Builds the desktop only once. Its rectangle is the screen size reported by the display backend
// at that moment. It is marked created without any creation messages being sent.
void ensureDesktop() {
    WindowManager& m = manager();
    if (m.desktop) return;
    auto desktop = std::make_unique<Window>();
    desktop->handle = reinterpret_cast<HWND>(nextUserHandle());
    desktop->procedure = DefWindowProcW;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    SIZE screen = displayBackend().screenSize();
    desktop->rect = RECT{0, 0, screen.cx, screen.cy};
    desktop->normalRect = desktop->rect;
    desktop->created = true;
    auto desktopClass = std::make_shared<WindowClass>();
    // The desktop's class is not entered in the class list, so findClass never returns it and
    // UnregisterClassW cannot reach it.
    desktopClass->name = u"#32769";
    desktopClass->procedure = DefWindowProcW;
    desktopClass->system = true;
    desktop->windowClass = desktopClass;
    m.desktop = desktop->handle;
    m.windows.emplace(desktop->handle, std::move(desktop));
}

void ensureSystemClasses() {
    WindowManager& m = manager();
    if (m.systemClassesRegistered) return;
    m.systemClassesRegistered = true;
    registerStaticClass();
    registerEditClass();
    registerComboBoxClass();
}

// Follows parent links only, never owners, and the window itself counts. Because the comparison
// comes before the lookup, isDescendantOrSelf(h, h) is true even for a handle that is not in the
// table; a null window gives false.
bool isDescendantOrSelf(HWND window, HWND ancestor) {
    for (HWND h = window; h; h = findWindow(h) ? findWindow(h)->parent : nullptr)
        if (h == ancestor) return true;
    return false;
}

// Climbs parent links to the window that has no parent. It gives nullptr when the handle is
// unknown, or when the chain reaches an unknown handle.
HWND rootOf(HWND window) {
    HWND h = window;
    while (Window* w = findWindow(h)) {
        if (!w->parent) return h;
        h = w->parent;
    }
    return nullptr;
}

// The desktop also has no parent, so it has to be excluded by its handle.
bool isTopLevel(const Window& w) { return w.parent == nullptr && w.handle != manager().desktop; }

// Right and bottom edges are excluded: for {0,0,10,10}, (9,9) is inside while (10,0) and (0,10)
// are not.
bool rectContains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

// The rectangle a window takes when maximised, from its size limits: the
// work area (or the parent's client area) with the frame just outside it.
RECT maximizedRect(const MINMAXINFO& info) {
    // With ptMaxPosition (-8,-8) and ptMaxSize (1936,1096) the result is {-8,-8,1928,1088}.
    return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
}

// The focus leaves a window that is hidden or destroyed, and its
// descendants: for its parent, or for no window.
void moveFocusOutOf(HWND window) {
    // Does nothing unless the focus is on the window or one of its descendants. A child passes the
    // focus to its parent; a top-level window leaves no window focused.
    const HWND focus = manager().focus;
    if (!focus || !isDescendantOrSelf(focus, window)) return;
    Window* w = findWindow(window);
    SetFocus(w && w->parent ? w->parent : nullptr);
}

// Activation leaves a top-level window that is hidden or destroyed: the next
// visible top-level window becomes active and each hears of the other; with
// none left, the window is only told that it is no longer active.
void passActivationOn(HWND leaving) {
    // Does nothing unless the leaving window is the active one. The loop walks a copy of topLevel
    // because SetActiveWindow reorders it through bringToTop. The first visible, not-destroying
    // window in z-order takes over.
    WindowManager& m = manager();
    if (m.active != leaving) return;
    for (HWND other : std::vector<HWND>(m.topLevel)) {
        Window* o = findWindow(other);
        if (other != leaving && o && (o->style & WS_VISIBLE) && !o->destroying) {
            SetActiveWindow(other);
            return;
        }
    }
    m.active = nullptr;
    // The high word of wParam tells whether the window is minimised; lParam is 0 because no window
    // takes over.
    if (findWindow(leaving)) SendMessageW(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(leaving) ? 1 : 0), 0);
}

}  // namespace

// ---- Tables ----------------------------------------------------------------------

ULONG_PTR nextUserHandle() {
    // Each call returns the previous value plus 2. The counter is never reset, so within this code
    // a handle value is never handed out twice.
    static ULONG_PTR next = 0x00010010;
    ULONG_PTR handle = next;
    next += 2;
    return handle;
}

// A null handle returns before the desktop is created. Any other lookup creates the desktop first,
// so the desktop handle always resolves.
Window* findWindow(HWND handle) {
    if (!handle) return nullptr;
    ensureDesktop();
    auto& windows = manager().windows;
    auto it = windows.find(handle);
    return it == windows.end() ? nullptr : it->second.get();
}

// Sends the message, then gives the window's current record, or nullptr if the handler destroyed
// it; callers use the result as a test of whether the window is still alive.
Window* sendAndFind(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SendMessageW(window, message, wParam, lParam);
    return findWindow(window);
}

// Returns a reference to the live list, which changes as windows are created, destroyed or
// activated; callers that send messages while iterating should copy it first.
const std::vector<HWND>& topLevelWindows() { return manager().topLevel; }

// Lists children as well as top-level windows, in hash-table order rather than z-order; only the
// desktop is left out.
std::vector<HWND> allWindows() {
    std::vector<HWND> handles;
    for (auto& [handle, window] : manager().windows)
        if (handle != manager().desktop) handles.push_back(handle);
    return handles;
}

// Handles that are not in topLevel, such as children, are ignored.
void bringToTop(HWND topLevel) {
    auto& list = manager().topLevel;
    auto it = std::find(list.begin(), list.end(), topLevel);
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.begin(), topLevel);
}

// Lookup by atom checks every class. Lookup by name gives a program class before a system class:
// after a program registers "Edit", findClass(u"EDIT") returns the program's class.
std::shared_ptr<WindowClass> findClass(LPCWSTR nameOrAtom) {
    if (!nameOrAtom) return nullptr;
    ensureSystemClasses();
    auto& classes = manager().classes;
    // A pointer value whose upper bits are all zero is an atom made with MAKEINTATOM, not a
    // string.
    if (IS_INTRESOURCE(nameOrAtom)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
        for (auto& c : classes)
            if (c->atom == atom) return c;
        return nullptr;
    }
    std::u16string_view name(nameOrAtom);
    // Classes of the program come before the system's of the same name.
    for (auto& c : classes)
        if (!c->system && sameClassName(c->name, name)) return c;
    for (auto& c : classes)
        if (c->system && sameClassName(c->name, name)) return c;
    return nullptr;
}

// A second system class with an existing system name is dropped without notice. The stored record
// is a copy with its own atom.
void registerSystemClass(const WindowClass& windowClass) {
    auto& classes = manager().classes;
    for (auto& c : classes)
        if (c->system && sameClassName(c->name, windowClass.name)) return;
    auto added = std::make_shared<WindowClass>(windowClass);
    added->system = true;
    added->atom = manager().nextAtom++;
    classes.push_back(added);
}

// The window extra bytes hold one pointer-sized slot, which GetWindowLongPtrW(window, 0) reads and
// SetWindowLongPtrW(window, 0, v) writes.
void registerControlClass(const char16_t* name, WNDPROC procedure, LPCWSTR cursor) {
    WindowClass c;
    c.name = name;
    c.style = CS_DBLCLKS | CS_GLOBALCLASS;
    c.procedure = procedure;
    c.windowExtra = sizeof(void*);
    c.cursor = LoadCursorW(nullptr, cursor);
    registerSystemClass(c);
}

void resetWindowManager() {
    // Iterates over a copy because each DestroyWindow removes entries from topLevel; children and
    // owned windows go with their top-level windows.
    for (HWND handle : std::vector<HWND>(manager().topLevel)) DestroyWindow(handle);
    WindowManager& m = manager();
    // Program classes are dropped only after their windows are gone. System classes and the
    // desktop survive the reset.
    std::erase_if(m.classes, [](const std::shared_ptr<WindowClass>& c) { return !c->system; });
    // Focus, activation and capture are cleared even if a handler set them again during the
    // destruction above.
    m.focus = m.active = m.capture = nullptr;
}

// ---- Geometry helpers --------------------------------------------------------------

RECT nonClientInsets(DWORD style, DWORD exStyle) {
    // Only horizontal metrics are used, so all four sides get the same border width. For example,
    // WS_THICKFRAME with SM_CXFRAME 4 and SM_CXPADDEDBORDER 4 gives a border of 8, and a full
    // caption of 23 makes the insets {8,31,8,8}.
    int border = 0;
    if (style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = GetSystemMetrics(SM_CXFIXEDFRAME);
    else if (style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
    RECT insets{border, border, border, border};
    // WS_CAPTION is WS_BORDER | WS_DLGFRAME, so both bits must be set; WS_BORDER alone gives no
    // caption.
    if ((style & WS_CAPTION) == WS_CAPTION) insets.top += GetSystemMetrics(SM_CYCAPTION);
    if (style & WS_VSCROLL) insets.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return insets;
}

// Works recursively. A child's rect is held in its parent's client coordinates and a top-level
// rect in screen coordinates. Example: a top-level window at (100,50) with insets {8,31,8,8} has
// its client origin at (108,81); a child at (10,20) inside it without a frame has its origin at
// (118,101). The desktop and unknown windows give (0,0).
POINT clientOriginOnScreen(HWND window) {
    Window* w = findWindow(window);
    if (!w || window == manager().desktop) return POINT{0, 0};
    POINT origin{0, 0};
    if (w->parent) origin = clientOriginOnScreen(w->parent);
    RECT insets = nonClientInsets(w->style, w->exStyle);
    return POINT{origin.x + w->rect.left + insets.left, origin.y + w->rect.top + insets.top};
}

// For a top-level window this is the same as the screen origin. This is the position that WM_MOVE
// reports.
POINT clientOriginInParent(HWND window) {
    POINT origin = clientOriginOnScreen(window);
    Window* w = findWindow(window);
    if (w && w->parent) {
        const POINT parentOrigin = clientOriginOnScreen(w->parent);
        origin = POINT{origin.x - parentOrigin.x, origin.y - parentOrigin.y};
    }
    return origin;
}

// An unknown window gives an empty rectangle. A top-level window's rect is already in screen
// coordinates.
RECT screenRectOf(HWND window) {
    Window* w = findWindow(window);
    if (!w) return RECT{};
    if (!w->parent) return w->rect;
    POINT origin = clientOriginOnScreen(w->parent);
    return RECT{w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x, w->rect.bottom + origin.y};
}

// Each side is clamped at zero, so a window 10 wide with insets of 8 on each side reports width 0
// instead of -6.
SIZE clientSizeOf(HWND window) {
    Window* w = findWindow(window);
    if (!w || (w->style & WS_MINIMIZE)) return SIZE{0, 0};  // a minimised window has no client area
    RECT insets = nonClientInsets(w->style, w->exStyle);
    return SIZE{std::max<LONG>(0, width(w->rect) - insets.left - insets.right),
                std::max<LONG>(0, height(w->rect) - insets.top - insets.bottom)};
}

HWND focusWindow() { return manager().focus; }
HWND captureWindow() { return manager().capture; }

// The limits are computed from the screen, or from the parent's client area for a child, and the
// window procedure may then change them in WM_GETMINMAXINFO. An unknown window gets an all-zero
// structure and no message. Callers must look the window up again afterwards.
MINMAXINFO queryMinMaxInfo(HWND window) {
    MINMAXINFO info{};
    Window* w = findWindow(window);
    if (!w) return info;
    RECT insets = nonClientInsets(w->style, w->exStyle);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (w->parent) {
        SIZE client = clientSizeOf(w->parent);
        area = RECT{0, 0, client.cx, client.cy};
    }
    // The frame lies outside the work area; the caption stays inside it.
    LONG frameTop = insets.top - (((w->style & WS_CAPTION) == WS_CAPTION) ? GetSystemMetrics(SM_CYCAPTION) : 0);
    // Example: screen 1920x1080 and insets {8,31,8,8} with a caption of 23 give frameTop 8,
    // ptMaxPosition (-8,-8) and ptMaxSize (1936,1096).
    info.ptMaxPosition = POINT{area.left - insets.left, area.top - frameTop};
    info.ptMaxSize = POINT{width(area) + insets.left + insets.right, height(area) + frameTop + insets.bottom};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

// ---- Hit-testing ---------------------------------------------------------------------

namespace {

// Returns parent itself when the point lies in its frame rather than its client area. Children are
// tried front to back; hidden, disabled and excluded ones are skipped, and the search descends
// into the first child that contains the point.
HWND deepestChildAt(HWND parent, POINT screen, const std::unordered_set<HWND>& excluded) {
    Window* w = findWindow(parent);
    if (!w) return nullptr;
    SIZE client = clientSizeOf(parent);
    POINT origin = clientOriginOnScreen(parent);
    if (!rectContains(RECT{origin.x, origin.y, origin.x + client.cx, origin.y + client.cy}, screen)) return parent;
    for (HWND child : std::vector<HWND>(w->children)) {
        Window* c = findWindow(child);
        if (!c || excluded.count(child) || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        if (!rectContains(screenRectOf(child), screen)) continue;
        return deepestChildAt(child, screen, excluded);
    }
    return parent;
}

}  // namespace

// Each round starts again from the topmost visible top-level window that contains the point. A
// candidate that answers HTTRANSPARENT is excluded, so the next round finds the window beneath it.
// The search stops after 256 rounds.
HWND windowUnderPoint(POINT screen, LRESULT* hitTest) {
    std::unordered_set<HWND> excluded;
    for (int attempt = 0; attempt < 256; ++attempt) {
        HWND candidate = nullptr;
        for (HWND top : manager().topLevel) {
            Window* w = findWindow(top);
            if (!w || excluded.count(top) || !(w->style & WS_VISIBLE)) continue;
            if (!rectContains(w->rect, screen)) continue;
            candidate = deepestChildAt(top, screen, excluded);
            break;
        }
        // No visible top-level window, other than excluded ones, contains the point.
        if (!candidate) break;
        // The coordinates are packed as 16-bit words; negative screen positions keep their sign
        // when read back with GET_X_LPARAM.
        LRESULT hit = SendMessageW(candidate, WM_NCHITTEST, 0,
                                   MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        if (hit != HTTRANSPARENT) {
            if (hitTest) *hitTest = hit;
            return candidate;
        }
        excluded.insert(candidate);
    }
    if (hitTest) *hitTest = HTNOWHERE;
    return nullptr;
}

}  // namespace platform

using namespace platform;

// The hit-test code is dropped.
HWND WINAPI WindowFromPoint(POINT point) { return windowUnderPoint(point, nullptr); }

// The point is in parent's client coordinates, matching the children's rects. Unlike
// deepestChildAt, this does not skip hidden or disabled children, and it looks only one level
// deep. It returns nullptr outside the client area and parent when no child contains the point.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = findWindow(parent);
    if (!w) return nullptr;
    SIZE client = clientSizeOf(parent);
    if (!rectContains(RECT{0, 0, client.cx, client.cy}, point)) return nullptr;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        if (c && rectContains(c->rect, point)) return child;
    }
    return parent;
}

// ---- Classes -------------------------------------------------------------------------

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* info) {
    if (!info || !validStructSize(info->cbSize, sizeof(WNDCLASSEXW), kWin32WndClassExSize) || !info->lpfnWndProc ||
        !info->lpszClassName)
        return 0;
    // A class registered here must have a string name; passing an atom fails.
    if (IS_INTRESOURCE(info->lpszClassName)) return 0;
    ensureSystemClasses();
    auto& classes = manager().classes;
    std::u16string_view name(info->lpszClassName);
    // Only program classes count as duplicates, so a program may reuse a system class name;
    // findClass then prefers the program's class.
    for (auto& c : classes)
        if (!c->system && sameClassName(c->name, name)) return 0;  // already registered
    auto added = std::make_shared<WindowClass>();
    added->name = std::u16string(name);
    added->style = info->style;
    added->procedure = info->lpfnWndProc;
    // Negative extra-byte counts become 0.
    added->classExtra = std::max(0, info->cbClsExtra);
    added->windowExtra = std::max(0, info->cbWndExtra);
    added->instance = info->hInstance;
    added->icon = info->hIcon;
    added->iconSmall = info->hIconSm;
    added->cursor = info->hCursor;
    added->background = info->hbrBackground;
    added->atom = manager().nextAtom++;
    classes.push_back(added);
    return added->atom;
}

// The instance argument is ignored. System classes cannot be removed, and neither can a class that
// any existing window still uses, which is tested by record identity.
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
    auto found = findClass(className);
    if (!found || found->system) return FALSE;
    for (auto& [handle, window] : manager().windows)
        if (window->windowClass == found) return FALSE;  // still in use
    std::erase(manager().classes, found);
    return TRUE;
}

// Returns the atom, which is nonzero on success, as the BOOL result. lpszClassName echoes the
// caller's argument, which may be an atom, and no menu name is kept. The instance argument and
// cbSize are not checked.
BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* info) {
    auto found = findClass(className);
    if (!found || !info) return FALSE;
    info->style = found->style;
    info->lpfnWndProc = found->procedure;
    info->cbClsExtra = found->classExtra;
    info->cbWndExtra = found->windowExtra;
    info->hInstance = found->instance;
    info->hIcon = found->icon;
    info->hCursor = found->cursor;
    info->hbrBackground = found->background;
    info->lpszMenuName = nullptr;
    info->lpszClassName = className;
    info->hIconSm = found->iconSmall;
    return found->atom;
}

// Reads the class record that every window of the class shares. Indexes not handled here give 0.
ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
    Window* w = findWindow(window);
    if (!w) return 0;
    WindowClass& c = *w->windowClass;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.procedure);
    case GCL_STYLE:
        return c.style;
    default:
        return 0;
    }
}

// Writes the class record that every window of the class shares. A new GCLP_WNDPROC reaches only
// windows created later, because newWindowRecord copies the procedure into each window. An
// unhandled index changes nothing and returns 0.
ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
    Window* w = findWindow(window);
    if (!w) return 0;
    ULONG_PTR previous = GetClassLongPtrW(window, index);
    WindowClass& c = *w->windowClass;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c.background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        c.cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        c.icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        c.iconSmall = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        c.procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c.style = static_cast<UINT>(value);
        break;
    default:
        return 0;
    }
    return previous;
}

// Handles are small numbers (below 2^31), so the 32-bit form carries them.
DWORD WINAPI SetClassLongW(HWND window, int index, LONG value) {
    // Going through ULONG zero-extends the value, so WS_POPUP (0x80000000) stays 0x80000000 in the
    // 64-bit field instead of becoming a negative number.
    return static_cast<DWORD>(SetClassLongPtrW(window, index, static_cast<LONG_PTR>(static_cast<ULONG>(value))));
}

// ---- Creation --------------------------------------------------------------------------

namespace {

// The record of a new window, not yet entered in the tables; the show and
// size state bits of its style come later.
std::unique_ptr<Window> newWindowRecord(const std::shared_ptr<WindowClass>& windowClass, DWORD exStyle, DWORD style,
                                        HWND parent, HMENU menu, HINSTANCE instance) {
    auto window = std::make_unique<Window>();
    // The handle comes from the same counter as the desktop and any other user handles.
    window->handle = reinterpret_cast<HWND>(nextUserHandle());
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->instance = instance;
    window->exStyle = exStyle;
    // The window's extra bytes are zero-filled; their count comes from the class's windowExtra.
    window->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
    // The visibility, minimised and maximised bits are removed here so that ShowWindow and
    // SetWindowPos can set them later and send their messages.
    window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->id = reinterpret_cast<UINT_PTR>(menu);  // a child's id, or a top-level window's menu
    // A child records its parent. Any other window records as owner the root of the window passed
    // in, never a child.
    if (style & WS_CHILD)
        window->parent = parent;
    else
        window->owner = parent ? rootOf(parent) : nullptr;
    return window;
}

// CW_USEDEFAULT: children and pop-ups start at 0 with no size; overlapped
// windows cascade from the top-left of the screen with three quarters of it.
void applyDefaultPlacement(int& x, int& y, int& cx, int& cy, DWORD style) {
    // The cascade step depends on how many top-level windows exist when the call is made. With 3
    // windows, step is 78 and x = y = 104; the ninth overlapped window wraps back to step 0, so x
    // = y = 26.
    const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (x == CW_USEDEFAULT) {
        const int step = 26 * static_cast<int>(manager().topLevel.size() % 8);
        x = y = overlapped ? 26 + step : 0;
    }
    if (cx == CW_USEDEFAULT) {
        cx = overlapped ? GetSystemMetrics(SM_CXSCREEN) * 3 / 4 : 0;
        cy = overlapped ? GetSystemMetrics(SM_CYSCREEN) * 3 / 4 : 0;
    }
    // A y or cy of CW_USEDEFAULT is honoured only through x or cx; otherwise it becomes 0.
    if (y == CW_USEDEFAULT) y = 0;
    if (cy == CW_USEDEFAULT) cy = 0;
}

// Enters the window in the tables: a new child goes to the bottom of its
// siblings (the tab order), a new top-level window to the top.
void enterWindow(std::unique_ptr<Window> window) {
    // The handle and parent are read before the record is moved into the table. The parent must
    // already exist, which CreateWindowExW checks.
    const HWND handle = window->handle;
    const HWND parent = window->parent;
    manager().windows.emplace(handle, std::move(window));
    if (parent)
        findWindow(parent)->children.push_back(handle);
    else
        manager().topLevel.insert(manager().topLevel.begin(), handle);
}

// Overlapped and sizable windows learn their size limits before they are
// created, and are made to fit them.
void fitTrackingSize(HWND handle) {
    // The minimum wins over the maximum. For example, a width of 100 with a minimum track width of
    // 136 becomes 136. WM_GETMINMAXINFO arrives before WM_NCCREATE, and a window destroyed in it
    // is left alone.
    const MINMAXINFO info = queryMinMaxInfo(handle);
    Window* w = findWindow(handle);
    if (!w) return;
    const POINT low = info.ptMinTrackSize, high = info.ptMaxTrackSize;
    w->rect.right = w->rect.left + std::max<int>(std::min<int>(width(w->rect), high.x), low.x);
    w->rect.bottom = w->rect.top + std::max<int>(std::min<int>(height(w->rect), high.y), low.y);
    w->normalRect = w->rect;
}

// WM_NCCREATE, then WM_CREATE; a window refused by either is destroyed.
bool sendCreationMessages(HWND handle, CREATESTRUCTW& create) {
    // WM_NCCREATE refuses by returning 0 and WM_CREATE by returning -1. WM_CREATE is skipped when
    // the window did not survive WM_NCCREATE. created is set only when both messages accept.
    const LPARAM lParam = reinterpret_cast<LPARAM>(&create);
    bool accepted = SendMessageW(handle, WM_NCCREATE, 0, lParam) != 0;
    if (accepted && findWindow(handle)) accepted = SendMessageW(handle, WM_CREATE, 0, lParam) != -1;
    Window* w = findWindow(handle);
    if (!w) return false;
    if (!accepted) {
        DestroyWindow(handle);
        return false;
    }
    w->created = true;
    return true;
}

}  // namespace

// WM_SIZE carries the client size and a kind taken from the show state. WM_MOVE carries the client
// origin in the parent's client coordinates. The result is false when either handler destroyed the
// window.
bool platform::sendSizeAndMove(HWND window) {
    Window* w = findWindow(window);
    if (!w) return false;
    const SIZE client = clientSizeOf(window);
    const WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                        : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                   : SIZE_RESTORED;
    if (!sendAndFind(window, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(client.cx), static_cast<WORD>(client.cy))))
        return false;
    const POINT origin = clientOriginInParent(window);
    return sendAndFind(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx,
                            int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // Creates the desktop first so that the comparison with manager().desktop below compares
    // against a real handle.
    ensureDesktop();
    auto windowClass = findClass(className);
    if (!windowClass) return nullptr;
    // Passing HWND_MESSAGE or the desktop as the parent creates a window that has neither parent
    // nor owner.
    if (parent == HWND_MESSAGE || parent == manager().desktop) parent = nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // A child needs an existing parent, and an owner, if one is given, must exist too.
    if ((child || parent) && !findWindow(parent)) return nullptr;
    // Overlapped windows always gain a caption and WS_CLIPSIBLINGS, and this adjusted style is
    // what the default placement and CREATESTRUCTW use.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows

    auto record = newWindowRecord(windowClass, exStyle, style, parent, menu, instance);
    const HWND handle = record->handle;
    applyDefaultPlacement(x, y, cx, cy, style);
    // Negative sizes become 0 in the rectangle, while CREATESTRUCTW below still carries cx and cy
    // as they stood after the default placement.
    record->rect = record->normalRect = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
    enterWindow(std::move(record));
    // Top-level windows that are overlapped, or pop-ups with WS_THICKFRAME, are fitted to their
    // tracking limits before WM_NCCREATE.
    if (!child && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) fitTrackingSize(handle);

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = cx;
    create.cy = cy;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // A refused or destroyed window has already been removed, so creation reports failure.
    if (!sendCreationMessages(handle, create)) return nullptr;

    // A child or a pop-up hears its first WM_SIZE and WM_MOVE right after
    // WM_CREATE; an overlapped window only when it is first shown, once
    // activated, so that children created after it are there to be placed.
    if (child || (style & WS_POPUP)) {
        if (!sendSizeAndMove(handle)) return nullptr;
    } else {
        // ShowWindow clears this flag when it sends the deferred WM_SIZE and WM_MOVE.
        findWindow(handle)->sizeAtFirstShow = true;
    }
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
        // Only the low 16 bits of the id fit in the high word of wParam.
        const WORD id = static_cast<WORD>(findWindow(handle)->id);
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(WM_CREATE), id),
                     reinterpret_cast<LPARAM>(handle));
        if (!findWindow(handle)) return nullptr;
    }

    // A window created visible is shown as ShowWindow shows it: WM_SHOWWINDOW
    // first, then the position change (and activation for a top-level one).
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    // Any handler along the way may have destroyed the window, so the handle is returned only if
    // it still exists.
    return findWindow(handle) ? handle : nullptr;
}

// ---- Destruction ---------------------------------------------------------------------------

namespace {

// The window is marked destroying before WM_DESTROY, so a nested DestroyWindow on it returns FALSE
// and passActivationOn passes it over. Children hear WM_DESTROY after their parent, each from a
// copy of the list.
void sendDestroyTopDown(HWND window) {
    if (Window* w = findWindow(window)) w->destroying = true;
    Window* w = sendAndFind(window, WM_DESTROY, 0, 0);
    if (!w) return;
    for (HWND child : std::vector<HWND>(w->children)) sendDestroyTopDown(child);
}

// Children are freed first, so a window hears WM_NCDESTROY after all its children are gone. Focus,
// activation and capture held by the window are dropped without any message, and erasing the entry
// frees the record.
void freeBottomUp(HWND window) {
    Window* w = findWindow(window);
    if (!w) return;
    for (HWND child : std::vector<HWND>(w->children)) freeBottomUp(child);
    w = sendAndFind(window, WM_NCDESTROY, 0, 0);
    if (!w) return;
    WindowManager& m = manager();
    if (w->parent) {
        if (Window* parent = findWindow(w->parent)) std::erase(parent->children, window);
    } else {
        std::erase(m.topLevel, window);
        // Only top-level windows are known to the display backend.
        displayBackend().windowDestroyed(window);
    }
    if (m.focus == window) m.focus = nullptr;
    if (m.active == window) m.active = nullptr;
    if (m.capture == window) m.capture = nullptr;
    forgetQueuedMessagesFor(window);
    forgetMouseTrackingFor(window);
    m.windows.erase(window);
}

}  // namespace

BOOL WINAPI DestroyWindow(HWND window) {
    Window* w = findWindow(window);
    // The desktop cannot be destroyed. A call for a window already being destroyed returns FALSE,
    // which ends re-entry from its own handlers.
    if (!w || window == manager().desktop || w->destroying) return FALSE;
    w->destroying = true;

    // Owned top-level windows go first.
    for (HWND other : std::vector<HWND>(manager().topLevel)) {
        Window* o = findWindow(other);
        // Each call here is recursive, so windows owned by owned windows go as well.
        if (o && o->owner == window) DestroyWindow(other);
    }
    // The record is looked up again because the owned windows' handlers may have destroyed this
    // window; the result is still TRUE then.
    w = findWindow(window);
    if (!w) return TRUE;

    // The parent hears of a child going before anything else happens to it.
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        SendMessageW(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(WM_DESTROY), static_cast<WORD>(w->id)),
                     reinterpret_cast<LPARAM>(window));
        if (!(w = findWindow(window))) return TRUE;
    }

    // A visible window is hidden first; only a child hears WM_SHOWWINDOW of
    // it. An active top-level window hands the activation on while it is hidden.
    if (w->style & WS_VISIBLE) {
        // A top-level window is hidden without WM_SHOWWINDOW. Its SetWindowPos hands the
        // activation on after WM_WINDOWPOSCHANGED.
        if (w->parent && !sendAndFind(window, WM_SHOWWINDOW, FALSE, 0)) return TRUE;
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!findWindow(window)) return TRUE;
    // Also covers an active top-level window that was already hidden, which the step above
    // skipped.
    passActivationOn(window);
    if (!findWindow(window)) return TRUE;

    // Focus and capture leave the windows that go.
    moveFocusOutOf(window);
    // Capture is released when it is held by the window or by any of its descendants.
    if (manager().capture && isDescendantOrSelf(manager().capture, window)) ReleaseCapture();

    if (!findWindow(window)) return TRUE;
    // The window is marked destroying here, before its children, and its record is freed only
    // after all of its children.
    sendDestroyTopDown(window);
    freeBottomUp(window);
    return TRUE;
}

// ---- State ------------------------------------------------------------------------------------

BOOL WINAPI IsWindow(HWND window) { return findWindow(window) != nullptr; }

// TRUE only when the window and every ancestor have WS_VISIBLE; a null handle gives FALSE.
BOOL WINAPI IsWindowVisible(HWND window) {
    for (HWND h = window; h;) {
        Window* w = findWindow(h);
        if (!w || !(w->style & WS_VISIBLE)) return FALSE;
        h = w->parent;
    }
    return window != nullptr;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
    Window* w = findWindow(window);
    return w && !(w->style & WS_DISABLED);
}

// The result is the previous disabled state, not success. When nothing changes, no message is
// sent: enabling an enabled window returns FALSE at once.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    Window* w = findWindow(window);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // Disabling takes the focus away completely, rather than to the parent, when it lies on
        // the window or a descendant. Capture is released only if this window itself holds it.
        if (manager().focus && isDescendantOrSelf(manager().focus, window)) SetFocus(nullptr);
        if (manager().capture == window) ReleaseCapture();
    }
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(window, nullptr, TRUE);
    return wasDisabled;
}

BOOL WINAPI IsChild(HWND parent, HWND window) {
    Window* w = findWindow(window);
    // Strict descendant only: IsChild(h, h) is FALSE, and owners do not count.
    return w && w->parent && isDescendantOrSelf(w->parent, parent);
}

BOOL WINAPI IsIconic(HWND window) {
    Window* w = findWindow(window);
    return w && (w->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND window) {
    Window* w = findWindow(window);
    return w && (w->style & WS_MAXIMIZE);
}

// A child gives its parent and a pop-up its owner; an overlapped window gives nullptr even when it
// has an owner.
HWND WINAPI GetParent(HWND window) {
    Window* w = findWindow(window);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

// GA_PARENT gives the desktop for a top-level window. GA_ROOTOWNER climbs to the root, then to the
// root of its owner, and so on until a root has no owner: child C of pop-up P owned by window O
// gives O.
HWND WINAPI GetAncestor(HWND window, UINT flags) {
    Window* w = findWindow(window);
    if (!w || window == manager().desktop) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent : manager().desktop;
    case GA_ROOT:
        return rootOf(window);
    case GA_ROOTOWNER: {
        HWND root = rootOf(window);
        while (Window* r = findWindow(root)) {
            if (!r->owner) break;
            root = rootOf(r->owner);
        }
        return root;
    }
    default:
        return nullptr;
    }
}

HWND WINAPI GetDesktopWindow() {
    ensureDesktop();
    return manager().desktop;
}

// Searches only direct children, front to back, and returns the first match. A negative id is
// compared as its 32-bit unsigned value.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* w = findWindow(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        if (c && c->id == static_cast<UINT_PTR>(static_cast<unsigned>(id))) return child;
    }
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND window) {
    Window* w = findWindow(window);
    // A window without WS_CHILD gives 0, because its id field holds a menu instead.
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// ---- Window longs ------------------------------------------------------------------------------

LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
    Window* w = findWindow(window);
    if (!w) return 0;
    // A non-negative index is a byte offset into the extra bytes, and the whole LONG_PTR must fit.
    // With 8 extra bytes on a 64-bit target, index 0 works and index 4 gives 0. memcpy allows
    // offsets that are not aligned.
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
        LONG_PTR value;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // A child gives its parent here; any other window gives its owner.
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
        // Styles pass through LONG, so bit 31 is sign-extended in the 64-bit result.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    Window* w = findWindow(window);
    if (!w) return 0;
    // The previous value is read first; an index out of range writes nothing and returns 0.
    LONG_PTR previous = GetWindowLongPtrW(window, index);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return previous;
    }
    switch (index) {
    case GWLP_WNDPROC:
        w->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // Only the owner of a window without a parent can be changed; a child's parent cannot be
        // changed here.
        if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID:
        w->id = static_cast<UINT_PTR>(value);
        break;
    case GWL_STYLE: {
        // The show and size state bits are the window manager's to change.
        constexpr DWORD kept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
        // Example: setting a style of 0 on a visible child keeps WS_VISIBLE | WS_CHILD. No message
        // is sent and nothing is repainted.
        w->style = (w->style & kept) | (static_cast<DWORD>(value) & ~kept);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        return 0;
    }
    return previous;
}

// A 4-byte read fits where an 8-byte one does not: with 4 extra bytes, GetWindowLongW(w, 0) works
// but GetWindowLongPtrW(w, 0) gives 0. Negative indexes give the truncated pointer-sized value.
LONG WINAPI GetWindowLongW(HWND window, int index) {
    Window* w = findWindow(window);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
        LONG value;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
    Window* w = findWindow(window);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
        LONG previous;
        std::memcpy(&previous, w->extra.data() + index, sizeof previous);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return previous;
    }
    // 32 bits cannot carry a procedure address on a 64-bit target; such a
    // call must use SetWindowLongPtrW (on 32-bit Windows it is the same).
    if (index == GWLP_WNDPROC && sizeof(LONG_PTR) > sizeof(LONG)) return 0;
    // Styles are zero-extended so that a 32-bit style with bit 31 set is not widened into a
    // negative value. Other values are sign-extended, so a GWLP_USERDATA of -1 stays -1.
    LONG_PTR widened = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                    : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(SetWindowLongPtrW(window, index, widened));
}

// ---- Window text ---------------------------------------------------------------------------------

int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size) {
    // The buffer is emptied first, so an unknown window leaves an empty string. The text and its
    // length come from the window procedure's WM_GETTEXT.
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!findWindow(window)) return 0;
    return static_cast<int>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthW(HWND window) {
    if (!findWindow(window)) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
    if (!findWindow(window)) return FALSE;
    // Succeeds when the procedure's WM_SETTEXT handler returns nonzero.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// ---- Geometry ---------------------------------------------------------------------------------------

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    // The rectangle is in screen coordinates, including the frame.
    if (!findWindow(window) || !rect) return FALSE;
    *rect = screenRectOf(window);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    if (!findWindow(window) || !rect) return FALSE;
    SIZE size = clientSizeOf(window);
    *rect = RECT{0, 0, size.cx, size.cy};
    return TRUE;
}

// Converts by subtracting the client origin on screen.
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
    if (!findWindow(window) || !point) return FALSE;
    POINT origin = clientOriginOnScreen(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
    if (!findWindow(window) || !point) return FALSE;
    POINT origin = clientOriginOnScreen(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

// A null window stands for the screen, and so does an unknown one, whose origin is also (0,0).
// Example: from a client at (108,81) to one at (118,101), dx = -10 and dy = -20. The return packs
// dx and dy as 16-bit words.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = from ? clientOriginOnScreen(from) : POINT{0, 0};
    POINT b = to ? clientOriginOnScreen(to) : POINT{0, 0};
    LONG dx = a.x - b.x;
    LONG dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

// The request as WM_WINDOWPOSCHANGING sees it: what SWP_NOMOVE and
// SWP_NOSIZE keep filled in from the window's rectangle.
WINDOWPOS positionRequest(const Window& w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A negative width or height in the request becomes 0 before the window procedure sees it.
    WINDOWPOS pos{w.handle, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        pos.x = w.rect.left;
        pos.y = w.rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = width(w.rect);
        pos.cy = height(w.rect);
    }
    pos.cx = std::max(0, pos.cx);
    pos.cy = std::max(0, pos.cy);
    return pos;
}

// Moves the window among its siblings as hwndInsertAfter asks.
void placeInZOrder(Window& w, HWND insertAfter) {
    // The sibling list is the parent's children or topLevel. HWND_TOPMOST and HWND_NOTOPMOST
    // simply move the window to the top, since no separate topmost band exists. An insertAfter
    // that is not found also puts the window first.
    std::vector<HWND>& siblings = w.parent ? findWindow(w.parent)->children : manager().topLevel;
    auto it = std::find(siblings.begin(), siblings.end(), w.handle);
    if (it == siblings.end()) return;
    siblings.erase(it);
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(w.handle);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        siblings.insert(siblings.begin(), w.handle);
    } else {
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        siblings.insert(after == siblings.end() ? siblings.begin() : after + 1, w.handle);
    }
}

// What a window looked like before SetWindowPos changed it.
struct Before {
    RECT rect;
    RECT insets;
    SIZE client;
    bool visible;
};

// The client area kept its size or its place: no WM_SIZE or WM_MOVE then,
// unless the frame changed (a new show state always reports its size).
void noteUnchangedClient(const Window& w, const Before& before, WINDOWPOS& pos) {
    // The two flags travel in WINDOWPOS.flags to WM_WINDOWPOSCHANGED. Client movement is compared
    // in parent coordinates as rect origin plus insets, so a move that also grows the frame by the
    // same amount still counts as unmoved.
    if (pos.flags & SWP_FRAMECHANGED) return;
    const SIZE client = clientSizeOf(w.handle);
    const RECT insets = nonClientInsets(w.style, w.exStyle);
    if (client.cx == before.client.cx && client.cy == before.client.cy) pos.flags |= kSwpNoClientSize;
    if (w.rect.left + insets.left == before.rect.left + before.insets.left &&
        w.rect.top + insets.top == before.rect.top + before.insets.top)
        pos.flags |= kSwpNoClientMove;
}

// Invalidates what the change uncovered and what must show anew: the
// parent's part a child left, the window itself, a child's edge at its new
// place. False when the window did not outlive its WM_NCPAINT.
bool repaintAfterChange(HWND window, const Before& before, UINT flags) {
    Window* w = findWindow(window);
    if (flags & SWP_NOREDRAW) return true;
    const bool visible = (w->style & WS_VISIBLE) != 0;
    const bool resized = width(before.rect) != width(w->rect) || height(before.rect) != height(w->rect);
    const bool moved = before.rect.left != w->rect.left || before.rect.top != w->rect.top;
    // The old rectangle is in the parent's client coordinates, so that part of the parent is
    // repainted when a visible child moves, resizes or hides.
    if (w->parent && before.visible && (moved || resized || !visible)) InvalidateRect(w->parent, &before.rect, TRUE);
    // The whole tree is invalidated when the window is newly shown, when its frame changed, or
    // when it is resized and its class has CS_HREDRAW or CS_VREDRAW; a plain resize invalidates
    // only the window.
    if ((visible && !before.visible) || (flags & SWP_FRAMECHANGED) ||
        (resized && (w->windowClass->style & (CS_HREDRAW | CS_VREDRAW))))
        invalidateTree(window);
    else if (resized)
        InvalidateRect(window, nullptr, TRUE);
    // Only a visible child gets WM_NCPAINT here, with wParam 1.
    if (w->parent && visible && (moved || resized || !before.visible || (flags & SWP_FRAMECHANGED)))
        return sendAndFind(window, WM_NCPAINT, 1, 0) != nullptr;
    return true;
}

}  // namespace

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = findWindow(window);
    // The desktop cannot be moved.
    if (!w || window == manager().desktop) return FALSE;
    WINDOWPOS pos = positionRequest(*w, insertAfter, x, y, cx, cy, flags);
    // The procedure may rewrite the request in WM_WINDOWPOSCHANGING; from then on its position,
    // size, flags and hwndInsertAfter are what the code applies.
    if (!(flags & SWP_NOSENDCHANGING) &&
        !(w = sendAndFind(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos))))
        return FALSE;

    const Before before{w->rect, nonClientInsets(w->style, w->exStyle), clientSizeOf(window),
                        (w->style & WS_VISIBLE) != 0};
    // The visibility bits are then taken from pos.flags, so a handler can also add or remove
    // SWP_SHOWWINDOW or SWP_HIDEWINDOW.
    w->rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    // normalRect follows the rectangle only in the normal state, so restoring returns to the last
    // normal placement.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
    if (!(pos.flags & SWP_NOZORDER)) placeInZOrder(*w, pos.hwndInsertAfter);
    noteUnchangedClient(*w, before, pos);

    if (!repaintAfterChange(window, before, pos.flags)) return FALSE;
    w = findWindow(window);
    const bool visible = (w->style & WS_VISIBLE) != 0;
    const bool placed = before.rect.left != w->rect.left || before.rect.top != w->rect.top ||
                        width(before.rect) != width(w->rect) || height(before.rect) != height(w->rect);
    // Pointer targets may have changed when visibility changed or a visible window moved or
    // resized.
    if (visible != before.visible || (visible && placed)) windowsChangedUnderPointer();
    if (!w->parent) {
        if (visible != before.visible) displayBackend().windowShown(window, visible);
        displayBackend().windowMoved(window, w->rect);
    }

    // A top-level window placed without SWP_NOACTIVATE becomes active before
    // it hears that it moved; a hidden one hands the activation on.
    if (!w->parent && visible && !(pos.flags & SWP_NOACTIVATE) && manager().active != window) {
        SetActiveWindow(window);
        if (!(w = findWindow(window))) return FALSE;
    }

    // pos is refilled with the rectangle actually applied before WM_WINDOWPOSCHANGED.
    pos.x = w->rect.left;
    pos.y = w->rect.top;
    pos.cx = width(w->rect);
    pos.cy = height(w->rect);
    w = sendAndFind(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // The activation moves on only after the hidden window has heard WM_WINDOWPOSCHANGED. The call
    // returns TRUE even if that handler destroyed the window.
    if (before.visible && !visible && w && !w->parent) passActivationOn(window);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int cx, int cy, BOOL repaint) {
    // Never activates and never changes z-order; repaint FALSE adds SWP_NOREDRAW.
    return SetWindowPos(window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// The show state (WS_MINIMIZE, WS_MAXIMIZE or neither) a ShowWindow command
// asks for, and whether it activates the window.
struct ShowState {
    // WS_MINIMIZE, WS_MAXIMIZE or 0.
    DWORD state;
    bool activate;
};

// Minimising never activates. Maximising and restoring activate only top-level windows. SW_SHOW
// and unknown commands keep the current show state.
ShowState showStateFor(int command, const Window& w) {
    const DWORD current = w.style & (WS_MINIMIZE | WS_MAXIMIZE);
    const bool topLevel = isTopLevel(w);
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return ShowState{WS_MINIMIZE, false};
    case SW_SHOWMAXIMIZED:
        return ShowState{WS_MAXIMIZE, topLevel};
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        // A window minimised from maximised comes back maximised.
        return ShowState{((w.style & WS_MINIMIZE) && w.restoreToMaximized) ? WS_MAXIMIZE : 0, topLevel};
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        return ShowState{current, false};
    case SW_SHOW:
    default:
        return ShowState{current, topLevel};
    }
}

// Enters a new show state: the rectangle the window is to take, and its
// style bits. Null when the window did not outlive WM_GETMINMAXINFO.
Window* enterShowState(HWND window, DWORD state, RECT& target) {
    // An unchanged state keeps the current rectangle. Leaving the normal state saves it to
    // normalRect first. A minimised window takes a fixed 160x28 rectangle at (-32000,-32000).
    // Restoring takes normalRect.
    Window* w = findWindow(window);
    const DWORD previous = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    target = w->rect;
    if (state == previous) return w;
    if (previous == 0) w->normalRect = w->rect;
    if (state == WS_MINIMIZE) {
        w->restoreToMaximized = previous == WS_MAXIMIZE;
        target = RECT{-32000, -32000, -32000 + 160, -32000 + 28};
    } else if (state == WS_MAXIMIZE) {
        // The maximised size comes from the limits, asked in the new state.
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_MAXIMIZE;
        const MINMAXINFO info = queryMinMaxInfo(window);
        if (!(w = findWindow(window))) return nullptr;
        target = maximizedRect(info);
    } else {
        target = w->normalRect;
    }
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
    return w;
}

// An already hidden window gets no messages and the result is FALSE; otherwise the order is
// WM_SHOWWINDOW, then hiding, then moving the focus out.
BOOL hideWindow(HWND window, bool wasVisible) {
    if (!wasVisible) return FALSE;
    SendMessageW(window, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    moveFocusOutOf(window);
    return TRUE;
}

}  // namespace

BOOL WINAPI ShowWindow(HWND window, int command) {
    Window* w = findWindow(window);
    if (!w || window == manager().desktop) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) return hideWindow(window, wasVisible);

    const ShowState show = showStateFor(command, *w);
    // WM_SHOWWINDOW is sent only when the window becomes visible.
    if (!wasVisible && !(w = sendAndFind(window, WM_SHOWWINDOW, TRUE, 0))) return FALSE;
    const DWORD previous = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    RECT target;
    if (!(w = enterShowState(window, show.state, target))) return FALSE;
    UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER | (show.activate ? 0 : SWP_NOACTIVATE);
    // A change of show state marks the frame changed, so the whole window repaints and WM_SIZE and
    // WM_MOVE are not suppressed.
    if (show.state != previous) flags |= SWP_FRAMECHANGED;
    SetWindowPos(window, nullptr, target.left, target.top, width(target), height(target), flags);
    // SetWindowPos has already activated the window when show.activate is set; this step activates
    // it if SetWindowPos did not, or raises it when it was already active.
    if (show.activate && findWindow(window)) {
        if (manager().active != window)
            SetActiveWindow(window);
        else
            bringToTop(window);
    }

    // The first show of a top-level window tells it its size and place, now
    // that it is active and has the focus.
    w = findWindow(window);
    if (w && w->sizeAtFirstShow) {
        w->sizeAtFirstShow = false;
        sendSizeAndMove(window);
    }
    // Like Win32, the result is the previous visibility, not success.
    return wasVisible;
}

// ---- Focus, activation, capture -----------------------------------------------------------------------

HWND WINAPI GetFocus() { return manager().focus; }
// No separate foreground exists; the foreground window is the active window.
HWND WINAPI GetActiveWindow() { return manager().active; }
HWND WINAPI GetForegroundWindow() { return manager().active; }
HWND WINAPI GetCapture() { return manager().capture; }

// An unknown window leaves the focus unchanged and returns nullptr. Giving the focus to the window
// that already has it sends nothing.
HWND WINAPI SetFocus(HWND window) {
    WindowManager& m = manager();
    HWND previous = m.focus;
    if (window && !findWindow(window)) return nullptr;
    if (window == previous) return previous;
    if (window) {
        HWND root = rootOf(window);
        if (root != m.active) {
            // Activating the new window's top level may move the focus itself.
            SetActiveWindow(root);
            // A WM_ACTIVATE handler may already have given the focus to this window; then no
            // further messages are sent.
            if (m.focus == window) return previous;
            previous = m.focus;
        }
    }
    // The new focus is stored before WM_KILLFOCUS, so the losing window sees it through GetFocus.
    // If that handler moves the focus again, WM_SETFOCUS is skipped.
    m.focus = window;
    if (previous && findWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && m.focus == window && findWindow(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

// Only windows without a parent can be activated; a child gives nullptr. The focus is not touched.
// The old window hears WA_INACTIVE with the new window in lParam, and the new one hears WA_ACTIVE
// with the old window and the minimised flag.
HWND WINAPI SetActiveWindow(HWND window) {
    WindowManager& m = manager();
    HWND previous = m.active;
    Window* w = findWindow(window);
    if (!w || w->parent) return nullptr;
    if (window == previous) return previous;
    m.active = window;
    bringToTop(window);
    if (previous && findWindow(previous))
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    if (findWindow(window))
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(window) ? 1 : 0),
                     reinterpret_cast<LPARAM>(previous));
    return previous;
}

// Activates the top-level ancestor of the window; only an unknown window gives FALSE.
BOOL WINAPI SetForegroundWindow(HWND window) {
    HWND root = rootOf(window);
    if (!root) return FALSE;
    SetActiveWindow(root);
    return TRUE;
}

// An unknown window leaves the capture unchanged. Only the window losing the capture hears
// WM_CAPTURECHANGED.
HWND WINAPI SetCapture(HWND window) {
    WindowManager& m = manager();
    HWND previous = m.capture;
    if (!findWindow(window)) return previous;
    m.capture = window;
    if (previous && previous != window && findWindow(previous))
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

// Always returns TRUE. WM_CAPTURECHANGED, with lParam 0, is sent only when a window held the
// capture.
BOOL WINAPI ReleaseCapture() {
    WindowManager& m = manager();
    HWND previous = m.capture;
    m.capture = nullptr;
    if (previous && findWindow(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}
