/*
 * Turns a static text into a link by wiring mouse messages to handlers that share the hover,
 * pressed and visited flags and the current font. Enter and leave swap the hover and normal fonts
 * and recolour. A press captures the mouse; the release opens the target only if the pointer is
 * still over the text. The hit test measures the label in the current font, so the clickable area
 * follows whichever font is set.
 */
#include "app/hyperlink.h"

#include <algorithm>

#include "toolkit/bindings.h"
#include "toolkit/winstr.h"

namespace stegdrop {

using namespace toolkit;
// Windows calls go through the toolkit's table of functions bound by name.
namespace api = toolkit::api;

namespace {

decltype(&::ShellExecuteW) boundShellExecute = nullptr;

}  // namespace

void bindHyperlinkModule() {
    // Binds only on the first call, so every link created later reuses the same pointer.
    if (boundShellExecute == nullptr) bindFunction(boundShellExecute, "shell32", "ShellExecuteW");
}

std::shared_ptr<wHyperlink> wHyperlink::create(wWindow& parent, int id, std::string_view text, std::string_view url,
                                               int x, int y, int width, int height, DWORD style, DWORD exStyle) {
    bindHyperlinkModule();
    // The constructor is private, so outside the class links come only from create, always owned
    // by a shared_ptr.
    std::shared_ptr<wHyperlink> link(new wHyperlink);
    link->initStaticText(parent, id, text, x, y, width, height, style, exStyle);
    wHyperlink& self = *link;
    self.mUrl = url;

    // One hand cursor, shared by every link.
    self.setCursor(sharedGdiObject<wCursor>(kStockHandCursor, [] { return wCursor::fromSystem(IDC_HAND); }));
    self.setForegroundColor(self.mNormalColor);
    self.mNormalFont = self.mFont;
    // The hover font starts as the construction font with underline; sizeToDefault then measures
    // with both, since defaultSize takes the larger width and height.
    self.mHoverFont = self.mFont->withUnderline(true);
    self.sizeToDefault();

    // Lets a handler on any ancestor see (and veto) the click.
    app().mPropagationSet.insert(wEventHyperlink);

    // The handlers hold a plain reference to the link, not the shared_ptr, so they add no
    // ownership.
    connect(self, wEventMouseEnter, [&self](wEvent&) { self.onMouseEnter(); });
    connect(self, WM_MOUSELEAVE, [&self](wEvent&) { self.onMouseLeave(); });
    connect(self, WM_LBUTTONDOWN, [&self](wEvent&) { self.onLeftDown(); });
    connect(self, WM_LBUTTONUP, [&self](wEvent&) { self.onLeftUp(); });
    connect(self, WM_NCHITTEST, [&self](wEvent& event) { self.onHitTest(event); });
    return link;
}

void wHyperlink::setNormalFont(std::shared_ptr<wFont> font) {
    mNormalFont = std::move(font);
    setFont(mNormalFont);
}

void wHyperlink::setHoverFont(std::shared_ptr<wFont> font) {
    mHoverFont = std::move(font);
    if (mIsMouseHover) setFont(mHoverFont);
    // Refitted even when not hovering, because defaultSize depends on the hover font whether it is
    // shown or not.
    fitDefaultSize();
}

LayoutSize wHyperlink::defaultSize() const {
    const LayoutSize normal = bestSizeIn(mNormalFont.get());
    const LayoutSize hover = bestSizeIn(mHoverFont.get());
    return {std::max(normal.width, hover.width), std::max(normal.height, hover.height)};
}

void wHyperlink::onLeftDown() {
    mIsPressed = true;
    // With capture, the button-up reaches onLeftUp even when the button is released outside the
    // control.
    api::SetCapture(mHwnd);
    mForegroundColor = mMarkedColor;
    repaint();
}

void wHyperlink::onMouseEnter() {
    mIsMouseHover = true;
    setFont(mHoverFont);
    mForegroundColor = mIsPressed ? mMarkedColor : currentColor();
    repaint();
}

void wHyperlink::onMouseLeave() {
    mIsMouseHover = false;
    setFont(mNormalFont);
    mForegroundColor = currentColor();
    repaint();
}

void wHyperlink::onLeftUp() {
    const bool wasPressed = mIsPressed;
    mIsPressed = false;
    api::ReleaseCapture();
    // Still the unvisited colour after a first click: the visited colour
    // shows from the next change on, normally when the mouse leaves.
    mForegroundColor = currentColor();
    repaint();
    // A release off the text, or one with no press before it, opens nothing and leaves the link
    // unvisited.
    if (!mIsMouseHover || !wasPressed) return;

    if (!mUrl.empty()) {
        const auto [processed, result] = raiseEvent(*this, wEventHyperlink);
        // The target opens unless a handler processed the event and set its result to exactly 1;
        // any other result still opens it.
        if (!(processed && result == 1)) {
            const std::u16string url = winstr::toWide(mUrl);
            boundShellExecute(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOW);
        }
    }
    mIsVisited = true;
}

RECT wHyperlink::textRect() const {
    RECT client{};
    api::GetClientRect(mHwnd, &client);
    const std::u16string label = winstr::toWide(text());
    RECT extent{0, 0, 0, 0};
    HDC dc = api::GetDC(mHwnd);
    HGDIOBJ previous = api::SelectObject(dc, mFont ? mFont->handle() : nullptr);
    api::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
    api::SelectObject(dc, previous);
    api::ReleaseDC(mHwnd, dc);
    const int width = extent.right - extent.left, height = extent.bottom - extent.top;
    // Placed as the static text draws it: aligned by its style, and centred
    // in the height with SS_CENTERIMAGE.
    const DWORD style = static_cast<DWORD>(api::GetWindowLongW(mHwnd, GWL_STYLE));
    // For example, a 60-pixel label in a 200-pixel SS_RIGHT client gets left = 140; SS_CENTER
    // gives 70.
    int left = client.left;
    if ((style & SS_TYPEMASK) == SS_RIGHT)
        left = client.right - width;
    else if ((style & SS_TYPEMASK) == SS_CENTER)
        left = client.left + (client.right - client.left - width) / 2;
    const int top = (style & SS_CENTERIMAGE) != 0 ? client.top + (client.bottom - client.top - height) / 2 : client.top;
    return RECT{left, top, left + width, top + height};
}

void wHyperlink::onHitTest(wEvent& event) {
    POINT point{GET_X_LPARAM(event.mLparam), GET_Y_LPARAM(event.mLparam)};
    api::ScreenToClient(mHwnd, &point);
    const RECT text = textRect();
    // Right and bottom edges are excluded, matching RECT's half-open bounds.
    if (point.x >= text.left && point.x < text.right && point.y >= text.top && point.y < text.bottom) {
        event.skip();  // the static text's own answer: over it
        return;
    }
    event.mResult = HTTRANSPARENT;
}

// Passing TRUE erases the background, so the text drawn in the previous font is cleared.
void wHyperlink::repaint() { api::InvalidateRect(mHwnd, nullptr, TRUE); }

}  // namespace stegdrop
