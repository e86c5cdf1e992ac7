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

void collectEdges(HWND window, POINT parentOffset, RECT parentClip, std::vector<EdgeBox>& out) {
    Window* w = findWindow(window);
    if (!w) return;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        const RECT outer{parentOffset.x + c->rect.left, parentOffset.y + c->rect.top, parentOffset.x + c->rect.right,
                         parentOffset.y + c->rect.bottom};
        if (c->exStyle & WS_EX_CLIENTEDGE)
            out.push_back(EdgeBox{EdgeBox::Kind::sunken, outer, parentClip});
        else if (c->exStyle & WS_EX_STATICEDGE)
            out.push_back(EdgeBox{EdgeBox::Kind::staticEdge, outer, parentClip});
        else if (c->style & WS_BORDER)
            out.push_back(EdgeBox{EdgeBox::Kind::line, outer, parentClip});
        const RECT insets = nonClientInsets(c->style, c->exStyle);
        const SIZE client = clientSizeOf(child);
        const POINT offset{outer.left + insets.left, outer.top + insets.top};
        collectEdges(child, offset,
                     intersect(parentClip, RECT{offset.x, offset.y, offset.x + client.cx, offset.y + client.cy}), out);
    }
}

}  // namespace

PaintTarget paintTargetOf(HWND window) {
    PaintTarget target;
    target.visible = placeInTopLevel(window, target.topLevel, target.offset, target.clip);
    if (target.clip.right <= target.clip.left || target.clip.bottom <= target.clip.top) target.visible = false;
    return target;
}

std::vector<EdgeBox> edgesOf(HWND topLevel) {
    std::vector<EdgeBox> edges;
    const SIZE client = clientSizeOf(topLevel);
    collectEdges(topLevel, POINT{0, 0}, RECT{0, 0, client.cx, client.cy}, edges);
    return edges;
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
