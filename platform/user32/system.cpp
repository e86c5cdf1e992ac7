// user32: system metrics and parameters, system colours, the message beep,
// scroll-bar values, menus and accelerator tables.

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <unordered_map>

#include "platform/display/backend.h"
#include "platform/gdi32/gdi_state.h"
#include "platform/user32/window_state.h"
#include "runtime/utf16.h"

using namespace platform;

// ---- System metrics and parameters ---------------------------------------------------

int WINAPI GetSystemMetrics(int index) {
    // Every answer is a fixed number except the screen-based ones, which read
    // displayBackend().screenSize() on each call, so a change in the backend's screen shows up on
    // the next call.
    const SIZE screen = displayBackend().screenSize();
    switch (index) {
    // The full-screen and virtual-screen widths equal the one screen's width, in keeping with
    // SM_CMONITORS answering 1.
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return screen.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return screen.cy;
    // Full-screen height leaves out 23 pixels, the same figure SM_CYCAPTION returns; a 1080-pixel
    // screen gives 1057.
    case SM_CYFULLSCREEN:
        return screen.cy - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 22;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXPADDEDBORDER:
        return 4;
    case SM_CXMINTRACK:
        return 136;
    case SM_CYMINTRACK:
        return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    // Maximum track and maximized sizes are 16 pixels larger than the screen on each axis, so a
    // 1920 by 1080 screen gives 1936 by 1096 for both pairs.
    case SM_CXMAXTRACK:
        return screen.cx + 16;
    case SM_CYMAXTRACK:
        return screen.cy + 16;
    case SM_CXMAXIMIZED:
        return screen.cx + 16;
    case SM_CYMAXIMIZED:
        return screen.cy + 16;
    case SM_CMONITORS:
        return 1;
    // Every SM_ index declared in user32.h has a case above, so only indices outside that list
    // answer 0.
    default:
        return 0;
    }
}

// The trailing winIni argument is ignored. Only two actions are answered; any other action returns
// FALSE without touching param.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT) {
    switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(param);
        // Before Vista the structure had no iPaddedBorderWidth: both sizes work.
        if (!metrics || (metrics->cbSize != sizeof(NONCLIENTMETRICSW) &&
                         metrics->cbSize != sizeof(NONCLIENTMETRICSW) - sizeof(int)))
            return FALSE;
        // A non-zero uiParam must repeat cbSize, for example 504 with a 504-byte structure; zero
        // skips this check.
        if (uiParam != 0 && uiParam != metrics->cbSize) return FALSE;
        const UINT size = metrics->cbSize;
        // The answer is built in a zeroed full-size structure and only cbSize bytes are copied
        // out, so a caller with the one-int-shorter form gets every field except the trailing
        // iPaddedBorderWidth and nothing past its buffer is written.
        NONCLIENTMETRICSW full{};
        full.cbSize = size;
        full.iBorderWidth = 1;
        full.iScrollWidth = full.iScrollHeight = 17;
        full.iCaptionWidth = full.iCaptionHeight = 22;
        full.lfCaptionFont = systemMessageFont();
        full.iSmCaptionWidth = full.iSmCaptionHeight = 22;
        full.lfSmCaptionFont = systemMessageFont();
        full.iMenuWidth = full.iMenuHeight = 19;
        full.lfMenuFont = systemMessageFont();
        full.lfStatusFont = systemStatusFont();
        full.lfMessageFont = systemMessageFont();
        // Read through GetSystemMetrics so this value keeps matching what SM_CXPADDEDBORDER
        // answers (4).
        full.iPaddedBorderWidth = GetSystemMetrics(SM_CXPADDEDBORDER);
        std::memcpy(metrics, &full, size);
        return TRUE;
    }
    // The work area is the whole backend screen from (0,0); no strip is kept back for anything
    // else.
    case SPI_GETWORKAREA: {
        auto* rect = static_cast<RECT*>(param);
        if (!rect) return FALSE;
        const SIZE screen = displayBackend().screenSize();
        *rect = RECT{0, 0, screen.cx, screen.cy};
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Both pass the index unchanged to sysColor and sysColorBrush and return their answer as is.
DWORD WINAPI GetSysColor(int index) { return sysColor(index); }
HBRUSH WINAPI GetSysColorBrush(int index) { return sysColorBrush(index); }

// ---- Sounds -------------------------------------------------------------------------------------

BOOL WINAPI MessageBeep(UINT) { return TRUE; }

// ---- Scroll bars ---------------------------------------------------------------------------

namespace {

// SB_HORZ (0) and SB_VERT (1) index the window's scroll array directly, and SB_CTL shares slot 0
// with SB_HORZ. An unknown window or any other bar code gives nullptr, which each caller turns
// into failure.
ScrollBarState* scrollBar(HWND window, int bar) {
    Window* w = findWindow(window);
    if (!w) return nullptr;
    if (bar == SB_CTL) return &w->scroll[0];  // a scroll-bar control keeps its values in the first slot
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &w->scroll[bar];
}

}  // namespace

// cbSize must equal sizeof(SCROLLINFO) exactly; unlike the menu calls, no other size is accepted.
BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
    ScrollBarState* state = scrollBar(window, bar);
    if (!state || !info || (info->cbSize != sizeof(SCROLLINFO))) return FALSE;
    Window* w = findWindow(window);
    // SB_CTL maps to no style bit, so a control's bar only answers after SetScrollInfo has marked
    // it set.
    const DWORD needed = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : 0;
    // w is non-null here because scrollBar already found the window. A bar answers once set, or
    // while the window carries the matching WS_HSCROLL or WS_VSCROLL style, in which case it
    // reports the default values.
    if (!state->set && !(w->style & needed)) return FALSE;  // no scroll bar there
    // Only fields named in fMask are written; the rest of info keeps what the caller put there,
    // and SIF_DISABLENOSCROLL changes nothing.
    if (info->fMask & SIF_RANGE) {
        info->nMin = state->min;
        info->nMax = state->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = state->page;
    if (info->fMask & SIF_POS) info->nPos = state->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = state->trackPos;
    return TRUE;
}

// The redraw flag is ignored. The result is the position after clamping, or 0 on failure, which
// the caller cannot tell from a real position of 0.
int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL) {
    ScrollBarState* state = scrollBar(window, bar);
    if (!state || !info || info->cbSize != sizeof(SCROLLINFO)) return 0;
    // Marking the bar set first lets GetScrollInfo answer for it from now on, even when fMask
    // names no field.
    state->set = true;
    if (info->fMask & SIF_RANGE) {
        state->min = info->nMin;
        // A max below min is raised to min, so nMin 10 with nMax 5 stores the one-value range
        // 10..10.
        state->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) state->page = info->nPage;
    if (info->fMask & SIF_POS) state->pos = info->nPos;
    // The page never exceeds the range, and the position stays where a whole
    // page still fits.
    const long long range = static_cast<long long>(state->max) - state->min + 1;
    // The range is taken in long long so max - min + 1 cannot overflow for extreme bounds.
    // Example: min 0, max 99, page 10, pos 95 gives range 100 and highest 99 - 9 = 90, so pos
    // becomes 90; a page of 200 is first cut to 100, making highest 0.
    if (state->page > range) state->page = static_cast<UINT>(range);
    // A page of 0 counts like a page of 1, so highest is then max itself; the outer max with min
    // keeps the clamp's bounds in order.
    const long long highest = state->max - std::max<long long>(static_cast<long long>(state->page) - 1, 0);
    state->pos =
        static_cast<int>(std::clamp<long long>(state->pos, state->min, std::max<long long>(highest, state->min)));
    // The track position is reset to the stored position on every call, so nTrackPos read back
    // after a set shows the new position.
    state->trackPos = state->pos;
    return state->pos;
}

// ---- Menus -------------------------------------------------------------------------------------

namespace {

// One entry of a menu. type holds MFT_ bits and state MFS_ bits; id is only matched by command
// lookups when subMenu is null, and text is a UTF-16 copy owned by the item.
struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
};

// A menu's items in display order plus the fields GetMenuInfo and SetMenuInfo carry; popup records
// which create call made it and is not read in this file.
struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
    DWORD style = 0;
    UINT maxHeight = 0;
    HBRUSH background = nullptr;
    DWORD helpId = 0;
    ULONG_PTR data = 0;
};

// Built on first use. Menu handles are the keys; a pointer from findMenu stays valid until that
// entry is erased.
std::unordered_map<HMENU, Menu>& menus() {
    static std::unordered_map<HMENU, Menu> table;
    return table;
}

Menu* findMenu(HMENU handle) {
    auto it = menus().find(handle);
    return it == menus().end() ? nullptr : &it->second;
}

// Handles come from nextUserHandle, the same counter accelerator tables use; operator[] inserts a
// default Menu with no items before popup is set.
HMENU newMenu(bool popup) {
    HMENU handle = reinterpret_cast<HMENU>(nextUserHandle());
    menus()[handle].popup = popup;
    return handle;
}

// The item named by position, or by command id searched through submenus.
MenuItem* findItem(HMENU handle, UINT item, bool byPosition, HMENU* owner = nullptr) {
    Menu* menu = findMenu(handle);
    if (!menu) return nullptr;
    // By position the index is checked only against this menu's own items and owner is this menu;
    // position 3 in a three-item menu gives null.
    if (byPosition) {
        if (item >= menu->items.size()) return nullptr;
        if (owner) *owner = handle;
        return &menu->items[item];
    }
    // By command the search is depth first in item order: an item with a submenu never matches
    // itself, but its submenu is searched before the items after it, and owner ends up as the menu
    // that directly holds the match.
    for (auto& entry : menu->items) {
        if (!entry.subMenu && entry.id == item) {
            if (owner) *owner = handle;
            return &entry;
        }
        if (entry.subMenu)
            if (MenuItem* found = findItem(entry.subMenu, item, false, owner)) return found;
    }
    return nullptr;
}

// Only fields named in fMask change. MIIM_TYPE sets the type and, unless it is a separator or
// bitmap, the text too; MIIM_STRING then replaces the text whatever the type, a null dwTypeData
// leaving it empty.
void applyItemInfo(MenuItem& item, const MENUITEMINFOW& info) {
    if (info.fMask & MIIM_FTYPE) item.type = info.fType;
    if (info.fMask & MIIM_TYPE) {
        item.type = info.fType;
        if (!(info.fType & (MFT_SEPARATOR | MFT_BITMAP)))
            item.text = info.dwTypeData ? std::u16string(info.dwTypeData) : std::u16string();
    }
    if (info.fMask & MIIM_STRING) item.text = info.dwTypeData ? std::u16string(info.dwTypeData) : std::u16string();
    if (info.fMask & MIIM_STATE) item.state = info.fState;
    if (info.fMask & MIIM_ID) item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU) item.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        item.checked = info.hbmpChecked;
        item.unchecked = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
    if (info.fMask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
}

// Passes validStructSize this build's structure size and kWin32MenuItemInfoSize to judge cbSize
// against.
bool validItemInfoSize(UINT size) { return validStructSize(size, sizeof(MENUITEMINFOW), kWin32MenuItemInfoSize); }

}  // namespace

HMENU WINAPI CreateMenu() { return newMenu(false); }
HMENU WINAPI CreatePopupMenu() { return newMenu(true); }
BOOL WINAPI IsMenu(HMENU menu) { return findMenu(menu) != nullptr; }

// Unknown handles fail; a known one is removed together with every menu reachable through its
// items' submenus.
BOOL WINAPI DestroyMenu(HMENU handle) {
    Menu* menu = findMenu(handle);
    if (!menu) return FALSE;
    // Submenu handles are gathered before erase, because erase frees the Menu that menu points to.
    // A submenu already destroyed just returns FALSE, which is ignored.
    std::vector<HMENU> subMenus;
    for (auto& item : menu->items)
        if (item.subMenu) subMenus.push_back(item.subMenu);
    menus().erase(handle);
    for (HMENU sub : subMenus) DestroyMenu(sub);  // submenus go with their menu
    return TRUE;
}

// Only the separator, popup, grayed, disabled and checked flags count; MF_BYPOSITION and other
// bits are ignored and the item always goes at the end.
BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
    Menu* menu = findMenu(handle);
    if (!menu) return FALSE;
    MenuItem item;
    item.type = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // With MF_POPUP the id argument is the submenu handle and id stays 0; otherwise the argument
    // is cut to UINT as the command id.
    if (flags & MF_POPUP)
        item.subMenu = reinterpret_cast<HMENU>(idOrSubMenu);
    else
        item.id = static_cast<UINT>(idOrSubMenu);
    if (text && !(flags & MF_SEPARATOR)) item.text = text;
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL WINAPI InsertMenuItemW(HMENU handle, UINT where, BOOL byPosition, LPCMENUITEMINFOW info) {
    Menu* menu = findMenu(handle);
    if (!menu || !info || !validItemInfoSize(info->cbSize)) return FALSE;
    MenuItem item;
    applyItemInfo(item, *info);
    std::size_t index = menu->items.size();
    // A position past the end appends; position 0 inserts at the front.
    if (byPosition) {
        index = std::min<std::size_t>(where, menu->items.size());
    } else {
        // By command only this menu's direct items are searched, not submenus as in findItem; the
        // last item with that id wins and the new item goes before it, or at the end when no id
        // matches.
        for (std::size_t i = 0; i < menu->items.size(); ++i)
            if (menu->items[i].id == where) index = i;
    }
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return TRUE;
}

// -1 marks an unknown handle, since 0 is a valid count for an empty menu.
int WINAPI GetMenuItemCount(HMENU handle) {
    Menu* menu = findMenu(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

// Null for an unknown menu, a position out of range, or an item that has no submenu.
HMENU WINAPI GetSubMenu(HMENU handle, int position) {
    Menu* menu = findMenu(handle);
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[static_cast<std::size_t>(position)].subMenu;
}

// Only fields named in fMask are written; the rest of info is left as the caller filled it.
BOOL WINAPI GetMenuInfo(HMENU handle, LPMENUINFO info) {
    Menu* menu = findMenu(handle);
    if (!menu || !info || !validStructSize(info->cbSize, sizeof(MENUINFO), kWin32MenuInfoSize)) return FALSE;
    if (info->fMask & MIM_STYLE) info->dwStyle = menu->style;
    if (info->fMask & MIM_MAXHEIGHT) info->cyMax = menu->maxHeight;
    if (info->fMask & MIM_BACKGROUND) info->hbrBack = menu->background;
    if (info->fMask & MIM_HELPID) info->dwContextHelpID = menu->helpId;
    if (info->fMask & MIM_MENUDATA) info->dwMenuData = menu->data;
    return TRUE;
}

BOOL WINAPI SetMenuInfo(HMENU handle, LPCMENUINFO info) {
    Menu* menu = findMenu(handle);
    if (!menu || !info || !validStructSize(info->cbSize, sizeof(MENUINFO), kWin32MenuInfoSize)) return FALSE;
    if (info->fMask & MIM_STYLE) menu->style = info->dwStyle;
    if (info->fMask & MIM_MAXHEIGHT) menu->maxHeight = info->cyMax;
    if (info->fMask & MIM_BACKGROUND) menu->background = info->hbrBack;
    if (info->fMask & MIM_HELPID) menu->helpId = info->dwContextHelpID;
    if (info->fMask & MIM_MENUDATA) menu->data = info->dwMenuData;
    // The same info, flag included, goes to each submenu, so the settings spread through the whole
    // tree below this menu; the loop runs over a copy of the item list.
    if (info->fMask & MIM_APPLYTOSUBMENUS)
        for (auto& item : std::vector<MenuItem>(menu->items))
            if (item.subMenu) SetMenuInfo(item.subMenu, info);
    return TRUE;
}

BOOL WINAPI GetMenuItemInfoW(HMENU handle, UINT where, BOOL byPosition, LPMENUITEMINFOW info) {
    if (!info || !validItemInfoSize(info->cbSize)) return FALSE;
    MenuItem* item = findItem(handle, where, byPosition != FALSE);
    if (!item) return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = item->type;
    if (info->fMask & MIIM_STATE) info->fState = item->state;
    if (info->fMask & MIIM_ID) info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item->subMenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = item->checked;
        info->hbmpUnchecked = item->unchecked;
    }
    if (info->fMask & MIIM_DATA) info->dwItemData = item->data;
    if (info->fMask & MIIM_BITMAP) info->hbmpItem = item->bitmap;
    // Example: text "Hello" with cch 3 copies "He" plus a NUL and sets cch to 5; a null buffer or
    // cch 0 copies nothing and only reports the length, so a caller can size its buffer first.
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        // Copies as much text as fits, NUL-terminated; cch gets the full length.
        if (info->dwTypeData && info->cch > 0) {
            std::size_t count = std::min<std::size_t>(item->text.size(), info->cch - 1);
            std::copy_n(item->text.data(), count, info->dwTypeData);
            info->dwTypeData[count] = 0;
        }
        info->cch = static_cast<UINT>(item->text.size());
    }
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU handle, UINT where, BOOL byPosition, LPCMENUITEMINFOW info) {
    if (!info || !validItemInfoSize(info->cbSize)) return FALSE;
    MenuItem* item = findItem(handle, where, byPosition != FALSE);
    if (!item) return FALSE;
    // Finds the item the same way GetMenuItemInfoW does, then changes only the masked fields.
    applyItemInfo(*item, *info);
    return TRUE;
}

// The checked item locates the menu scanned, which by command can be a submenu found by findItem;
// keys are that menu's positions or ids only, and items with submenus are skipped. By position
// with first 1, last 3, check 2: item 2 gains MFS_CHECKED and MFT_RADIOCHECK, items 1 and 3 lose
// MFS_CHECKED, item 0 is untouched.
BOOL WINAPI CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
    const bool byPosition = (flags & MF_BYPOSITION) != 0;
    HMENU owner = nullptr;
    if (!findItem(handle, check, byPosition, &owner)) return FALSE;
    Menu* menu = findMenu(owner);
    bool found = false;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = menu->items[i];
        const UINT key = byPosition ? static_cast<UINT>(i) : item.id;
        if (key < first || key > last || item.subMenu) continue;
        if (key == check) {
            item.state |= MFS_CHECKED;
            item.type |= MFT_RADIOCHECK;
            found = true;
        } else {
            item.state &= ~MFS_CHECKED;
        }
    }
    // FALSE when check lies outside first..last or names an item with a submenu, even though the
    // other items in range were unchecked.
    return found;
}

// ---- Accelerators ---------------------------------------------------------------------------------

namespace {

// Built on first use; each handle maps to its own copy of the caller's entries.
std::unordered_map<HACCEL, std::vector<ACCEL>>& acceleratorTables() {
    static std::unordered_map<HACCEL, std::vector<ACCEL>> table;
    return table;
}

}  // namespace

// The entries are copied, so the caller may free its array afterwards. A null array or a count of
// zero or less gives a null handle.
HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count) {
    if (!entries || count <= 0) return nullptr;
    HACCEL handle = reinterpret_cast<HACCEL>(nextUserHandle());
    acceleratorTables()[handle].assign(entries, entries + count);
    return handle;
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) { return acceleratorTables().erase(table) ? TRUE : FALSE; }

// With null entries the full count is returned so a caller can size its buffer; otherwise up to
// count entries are copied and the number copied returned.
int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count) {
    auto it = acceleratorTables().find(table);
    if (it == acceleratorTables().end()) return 0;
    const int size = static_cast<int>(it->second.size());
    if (!entries) return size;
    const int copied = std::min(size, count);
    std::copy_n(it->second.begin(), copied, entries);
    return copied;
}

int WINAPI TranslateAcceleratorW(HWND window, HACCEL table, LPMSG message) {
    auto it = acceleratorTables().find(table);
    if (it == acceleratorTables().end() || !message || !findWindow(window)) return 0;
    const UINT kind = message->message;
    // Only key-down and character messages, plain or system, can trigger an accelerator; key-up
    // messages return 0.
    if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN && kind != WM_CHAR && kind != WM_SYSCHAR) return 0;
    const bool isKey = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    // The first matching entry in table order wins, so an earlier duplicate hides later ones.
    for (const ACCEL& entry : it->second) {
        const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, and wParam must equal the entry's key.
        if (virtualKey != isKey || entry.key != message->wParam) continue;
        // Virtual-key entries need the exact Shift, Ctrl and Alt state: an FVIRTKEY | FCONTROL
        // entry matches with only Ctrl down, not with Ctrl and Shift. GetKeyState is negative
        // while a key is down.
        if (virtualKey && (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control ||
                           ((entry.fVirt & FALT) != 0) != alt))
            continue;
        // Character entries compare only Alt, as Shift and Ctrl already shape the character
        // itself.
        if (!virtualKey && ((entry.fVirt & FALT) != 0) != alt) continue;
        // Sent synchronously with high word 1 and lParam 0, the form of WM_COMMAND that marks an
        // accelerator; returning 1 tells the caller's loop the message was used.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}
