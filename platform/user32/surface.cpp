// user32's answers to a desktop backend about where its windows lie inside
// their top-level windows (platform/display/surface.h).

#include "platform/display/surface.h"

#include <algorithm>

#include "platform/user32/window_state.h"

namespace platform {
namespace {

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The window's client origin relative to its top level's, and the part of
// its client area that every ancestor's client area leaves showing.
bool placeInTopLevel(HWND window, HWND& topLevel, POINT& offset, RECT& clip) {
    Window* w = findWindow(window);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    const SIZE client = clientSizeOf(window);
    if (!w->parent) {
        topLevel = window;
        offset = POINT{0, 0};
        clip = RECT{0, 0, client.cx, client.cy};
        return true;
    }
    POINT parentOffset;
    RECT parentClip;
    if (!placeInTopLevel(w->parent, topLevel, parentOffset, parentClip)) return false;
    const RECT insets = nonClientInsets(w->style, w->exStyle);
    offset = POINT{parentOffset.x + w->rect.left + insets.left, parentOffset.y + w->rect.top + insets.top};
    clip = intersect(parentClip, RECT{offset.x, offset.y, offset.x + client.cx, offset.y + client.cy});
    return true;
}

}  // namespace

PaintTarget paintTargetOf(HWND window) {
    PaintTarget target;
    target.visible = placeInTopLevel(window, target.topLevel, target.offset, target.clip);
    if (target.clip.right <= target.clip.left || target.clip.bottom <= target.clip.top) target.visible = false;
    return target;
}

SIZE clientSizeOfWindow(HWND topLevel) { return clientSizeOf(topLevel); }

POINT clientOriginOf(HWND topLevel) { return clientOriginOnScreen(topLevel); }

RECT outerRectFor(HWND topLevel, POINT clientOrigin, SIZE clientSize) {
    Window* w = findWindow(topLevel);
    if (!w) return RECT{};
    const RECT insets = nonClientInsets(w->style, w->exStyle);
    return RECT{clientOrigin.x - insets.left, clientOrigin.y - insets.top,
                clientOrigin.x + clientSize.cx + insets.right, clientOrigin.y + clientSize.cy + insets.bottom};
}

}  // namespace platform
