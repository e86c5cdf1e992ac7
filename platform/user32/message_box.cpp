// user32: MessageBoxW. The box is a window of the layer like any other, of
// the dialog class "#32770": its layout, its buttons and their rules, and its
// painting are decided here, and a display backend shows it as it shows
// every top-level window. MessageBoxW runs a modal loop until a button is
// chosen; the owner's top-level window is disabled meanwhile.
//
// Layout: the text on the window colour 12 pixels from the edges; below it
// a band of the button face colour with the buttons (75 x 23, 8 apart) at
// its bottom right, 12 from the edges. As on Windows, the text is wrapped
// between words, and a word too long for a line (a long path) between
// characters, to 360 pixels, or to less where the screen is narrower; a
// text too tall for the screen at that width is wrapped to the screen's
// width, and what still does not fit is cut at the band. The box stays on
// the screen, its buttons in reach.
//
// Rules, as on Windows: the type's buttons (MB_OK, MB_YESNO...); the
// default one (MB_DEFBUTTONn, else the first) has the focus, which Tab and
// the arrow keys move and Return or Space chooses; a click chooses the
// button it was pressed and released on. Escape and the close button choose
// Cancel where the box has one, OK where OK is alone, and nothing in a box
// that wants an answer (Yes/No, Abort/Retry/Ignore). A WM_COMMAND with a
// button's id chooses it, as a button's click notification does.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/user32/window_state.h"
#include "runtime/utf16.h"

namespace platform {
namespace {

constexpr const char16_t* kDialogClass = u"#32770";
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kTextWidth = 360;
constexpr COLORREF kButtonEdge = RGB(173, 173, 173);
constexpr COLORREF kButtonFace = RGB(225, 225, 225);

struct Button {
    const char16_t* label;
    int id;
    RECT rect{};
};

struct Layout {
    std::vector<Button> buttons;
    std::size_t defaultButton = 0;
    int escapeResult = 0;  // 0: Escape and the close button choose nothing
    RECT textBox{};
    int bandTop = 0;  // where the button band starts
    SIZE client{};
};

// What one box holds while it is up.
struct Box {
    Layout layout;
    std::u16string text;
    HFONT font = nullptr;
    std::size_t focus = 0;  // the button Return chooses
    int pressed = -1;       // the button a press began on
    int result = 0;
};

std::vector<Button> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{u"OK", IDOK}, {u"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{u"Abort", IDABORT}, {u"Retry", IDRETRY}, {u"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{u"Yes", IDYES}, {u"No", IDNO}, {u"Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{u"Yes", IDYES}, {u"No", IDNO}};
    case MB_RETRYCANCEL:
        return {{u"Retry", IDRETRY}, {u"Cancel", IDCANCEL}};
    case MB_CANCELTRYCONTINUE:
        return {{u"Cancel", IDCANCEL}, {u"Try Again", IDTRYAGAIN}, {u"Continue", IDCONTINUE}};
    default:
        return {{u"OK", IDOK}};
    }
}

int escapeResultOf(const std::vector<Button>& buttons) {
    for (const Button& b : buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    return buttons.size() == 1 && buttons[0].id == IDOK ? IDOK : 0;
}

constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;

// The text's extent when wrapped to `width`, in the box's font.
SIZE textExtent(std::u16string_view text, HFONT font, int width) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font);
    RECT box{0, 0, width, 0};
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &box, DT_CALCRECT | kTextFormat);
    ReleaseDC(nullptr, dc);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

// `room` is the largest client area the screen leaves the box.
Layout layOut(std::u16string_view text, UINT type, HFONT font, SIZE room) {
    Layout layout;
    layout.buttons = buttonsFor(type);
    const std::size_t defaultButton = (type & MB_DEFMASK) >> 8;
    layout.defaultButton = defaultButton < layout.buttons.size() ? defaultButton : 0;
    layout.escapeResult = escapeResultOf(layout.buttons);

    const int count = static_cast<int>(layout.buttons.size());
    const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    const int widest = std::max<int>(1, room.cx - 2 * kMargin - 16);
    const int tallest = std::max<int>(0, room.cy - 3 * kMargin - kButtonHeight);
    int wrap = std::min(kTextWidth, widest);
    SIZE extent = textExtent(text, font, wrap);
    if (extent.cy > tallest && wrap < widest) extent = textExtent(text, font, wrap = widest);
    extent.cx = std::min<LONG>(extent.cx, wrap);
    extent.cy = std::min<LONG>(extent.cy, tallest);

    layout.client.cx = std::max<int>(extent.cx, rowWidth) + 2 * kMargin + 16;
    layout.client.cy = kMargin + extent.cy + kMargin + kButtonHeight + kMargin;
    layout.textBox = RECT{kMargin, kMargin, kMargin + wrap, kMargin + extent.cy};
    layout.bandTop = layout.client.cy - kMargin - kButtonHeight - kMargin;
    for (int i = 0; i < count; ++i) {
        const int left = layout.client.cx - kMargin - rowWidth + i * (kButtonWidth + kButtonGap);
        const int top = layout.client.cy - kMargin - kButtonHeight;
        layout.buttons[static_cast<std::size_t>(i)].rect = RECT{left, top, left + kButtonWidth, top + kButtonHeight};
    }
    return layout;
}

void fill(HDC dc, RECT rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void paintButton(HDC dc, const Button& button, bool focused) {
    RECT r = button.rect;
    fill(dc, r, focused ? GetSysColor(COLOR_HIGHLIGHT) : kButtonEdge);
    fill(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kButtonFace);
    DrawTextW(dc, button.label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void paint(HWND window, const Box& box) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const Layout& layout = box.layout;
    fill(dc, RECT{0, 0, layout.client.cx, layout.bandTop}, GetSysColor(COLOR_WINDOW));
    SelectObject(dc, box.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text = layout.textBox;
    DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text, kTextFormat);
    // The band comes after the text: it covers what of a text cut short
    // would run into it.
    fill(dc, RECT{0, layout.bandTop, layout.client.cx, layout.client.cy}, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) paintButton(dc, layout.buttons[i], i == box.focus);
    EndPaint(window, &ps);
}

int buttonAt(const Layout& layout, LPARAM point) {
    const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

void choose(Box& box, int id) {
    for (const Button& b : box.layout.buttons)
        if (b.id == id) box.result = id;
}

void moveFocus(HWND window, Box& box, bool back) {
    const std::size_t count = box.layout.buttons.size();
    box.focus = (box.focus + (back ? count - 1 : 1)) % count;
    InvalidateRect(window, nullptr, FALSE);
}

void onKey(HWND window, Box& box, WPARAM key) {
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        box.result = box.layout.buttons[box.focus].id;
        break;
    case VK_ESCAPE:
        box.result = box.layout.escapeResult;
        break;
    case VK_TAB:
        moveFocus(window, box, GetKeyState(VK_SHIFT) < 0);
        break;
    case VK_LEFT:
    case VK_UP:
        moveFocus(window, box, true);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        moveFocus(window, box, false);
        break;
    default:
        break;
    }
}

void onButtonUp(Box& box, LPARAM point) {
    const int pressed = box.pressed;
    box.pressed = -1;
    ReleaseCapture();
    if (pressed >= 0 && buttonAt(box.layout, point) == pressed)
        box.result = box.layout.buttons[static_cast<std::size_t>(pressed)].id;
}

LRESULT CALLBACK boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!box) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        paint(window, *box);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the painting covers the whole box
    case WM_LBUTTONDOWN:
        box->pressed = buttonAt(box->layout, lParam);
        if (box->pressed >= 0) SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        onButtonUp(*box, lParam);
        return 0;
    case WM_KEYDOWN:
        onKey(window, *box, wParam);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && box->layout.escapeResult)
            box->result = box->layout.escapeResult;
        else
            choose(*box, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        box->result = box->layout.escapeResult;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void registerDialogClass() {
    WindowClass dialog;
    dialog.name = kDialogClass;
    dialog.style = CS_DBLCLKS | CS_GLOBALCLASS;
    dialog.procedure = boxProcedure;
    dialog.cursor = LoadCursorW(nullptr, IDC_ARROW);
    registerSystemClass(dialog);
}

HFONT messageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The box's window rectangle: centred on its owner's top-level window, or
// on the screen, and kept on the screen.
RECT placeBox(HWND owner, SIZE client, DWORD style, DWORD exStyle) {
    const RECT insets = nonClientInsets(style, exStyle);
    const int width = client.cx + insets.left + insets.right;
    const int height = client.cy + insets.top + insets.bottom;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &around);
    const int x = std::clamp<int>((around.left + around.right - width) / 2, 0,
                                  std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    const int y = std::clamp<int>((around.top + around.bottom - height) / 2, 0,
                                  std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
    return RECT{x, y, x + width, y + height};
}

// Takes and handles messages until the box has an answer or is gone. A
// WM_QUIT ends the box too, and is posted again for the loop that waits for it.
void runModalLoop(HWND window, const Box& box) {
    MSG msg;
    while (box.result == 0 && IsWindow(window)) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace
}  // namespace platform

using namespace platform;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    registerDialogClass();
    Box box;
    box.text = text ? std::u16string(text) : std::u16string();
    const std::u16string title = caption ? std::u16string(caption) : std::u16string(u"Error");
    box.font = messageFont();
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    constexpr DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    const RECT insets = nonClientInsets(style, exStyle);
    const SIZE room{GetSystemMetrics(SM_CXSCREEN) - insets.left - insets.right,
                    GetSystemMetrics(SM_CYSCREEN) - insets.top - insets.bottom};
    box.layout = layOut(box.text, type, box.font, room);
    box.focus = box.layout.defaultButton;

    HWND ownerRoot = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    // A mouse capture would keep the clicks from the box.
    if (HWND captured = GetCapture()) SendMessageW(captured, WM_CANCELMODE, 0, 0);
    const bool disableOwner = ownerRoot && IsWindowEnabled(ownerRoot);
    if (disableOwner) EnableWindow(ownerRoot, FALSE);

    const RECT place = placeBox(ownerRoot, box.layout.client, style, exStyle);
    HWND window =
        CreateWindowExW(exStyle, kDialogClass, title.c_str(), style, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, ownerRoot, nullptr, nullptr, &box);
    if (window) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        displayBackend().messageBoxShown(window, owner, box.text, title, type);
        runModalLoop(window, box);
    }
    // The owner takes the activation back as the box goes.
    if (disableOwner && IsWindow(ownerRoot)) EnableWindow(ownerRoot, TRUE);
    if (window && IsWindow(window)) DestroyWindow(window);
    DeleteObject(box.font);
    return box.result;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // The A form takes the system code page; ours is UTF-8.
    std::u16string body = stegdrop::utf8ToUtf16(text ? text : "");
    std::u16string title = stegdrop::utf8ToUtf16(caption ? caption : "Error");
    return MessageBoxW(owner, body.c_str(), caption ? title.c_str() : nullptr, type);
}
