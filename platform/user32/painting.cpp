// user32: update regions and WM_PAINT, window device contexts, FillRect,
// DrawEdge and DrawTextW, and the edges child windows have outside their
// client areas. An update region is kept as one bounding rectangle.
//
// A child's edge (WS_EX_CLIENTEDGE, WS_EX_STATICEDGE, WS_BORDER) lies in its
// parent's client area. It is painted at WM_NCPAINT, which the child gets
// when it is shown, moved or resized, and after its parent has painted over
// it (a parent paints its whole client area, children's places included).

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/gdi32/gdi_state.h"
#include "platform/user32/window_state.h"

namespace platform {
namespace {

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT unite(const RECT& a, const RECT& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

HWND firstInvalid(HWND window) {
    Window* w = findWindow(window);
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    if (w->invalid) return window;
    for (HWND child : w->children)
        if (HWND found = firstInvalid(child)) return found;
    return nullptr;
}

// Text of DrawTextW after prefix processing: "&x" shows x, "&&" shows "&".
std::u16string withoutPrefixes(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

std::u16string expandTabs(std::u16string_view line) {
    std::u16string out;
    for (char16_t c : line) {
        if (c == u'\t') {
            do out += u' ';
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::u16string> splitLines(std::u16string_view text) {
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// The longest start of `word` that fits `width`, one character at least (a
// surrogate pair stays whole).
std::size_t fittingPrefix(std::u16string_view word, int width, const LOGFONTW& font) {
    DisplayBackend& backend = displayBackend();
    std::size_t low = 1, high = word.size();  // low fits or is the least there is
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (backend.measureLine(font, word.substr(0, middle)).width <= width)
            low = middle;
        else
            high = middle - 1;
    }
    const bool splitsPair = low < word.size() && word[low] >= 0xDC00 && word[low] <= 0xDFFF;
    if (splitsPair) return low == 1 ? 2 : low - 1;
    return low;
}

// Breaks a line between words so that each piece fits `width`. A word wider
// than the width stands alone on its line, or, with `breakWords` (as an edit
// control shows text, DT_EDITCONTROL), is broken between characters. Blanks
// at the start of the line are kept (they indent it); the blank where a line
// breaks is dropped.
std::vector<std::u16string> wrapLine(const std::u16string& line, int width, const LOGFONTW& font, bool breakWords) {
    std::vector<std::u16string> out;
    DisplayBackend& backend = displayBackend();
    std::u16string current;
    bool started = false;  // current holds at least one word, perhaps an empty one
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t wordEnd = line.find(u' ', i);
        if (wordEnd == std::u16string::npos) wordEnd = line.size();
        std::u16string word = line.substr(i, wordEnd - i);
        std::u16string candidate = started ? current + u' ' + word : word;
        if (!word.empty() && !current.empty() && backend.measureLine(font, candidate).width > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        // A piece still too wide is cut where the width ends; a character
        // wider than the width alone stands alone.
        while (breakWords && backend.measureLine(font, current).width > width) {
            const std::size_t cut = fittingPrefix(current, width, font);
            if (cut >= current.size()) break;
            out.push_back(current.substr(0, cut));
            current.erase(0, cut);
        }
        started = true;
        i = wordEnd + 1;
        if (wordEnd == line.size()) break;
    }
    out.push_back(current);
    return out;
}

// The lines DrawTextW shows: one for DT_SINGLELINE, else one per line
// break, each broken between words to fit `width` with DT_WORDBREAK (and
// long words between characters with DT_EDITCONTROL).
std::vector<std::u16string> layOutLines(std::u16string_view text, UINT format, int width, const LOGFONTW& font) {
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE) {
        std::u16string single;
        for (char16_t c : text)
            if (c != u'\r' && c != u'\n') single += c;
        lines.push_back(single);
    } else {
        for (auto& line : splitLines(text)) {
            if (format & DT_WORDBREAK) {
                for (auto& piece : wrapLine(line, width, font, (format & DT_EDITCONTROL) != 0)) lines.push_back(piece);
            } else {
                lines.push_back(line);
            }
        }
    }
    if (format & DT_EXPANDTABS)
        for (auto& line : lines) line = expandTabs(line);
    return lines;
}

bool hasEdge(const Window& w) { return (w.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) || (w.style & WS_BORDER); }

bool overlaps(const RECT& a, const RECT& b) { return !isEmpty(intersect(a, b)); }

// One border of DrawEdge: a line of `topLeft` along the top and left sides
// and one of `bottomRight` along the bottom and right, which takes the
// corners they share.
void drawBorder(HDC dc, RECT& r, int topLeft, int bottomRight, UINT flags) {
    auto fill = [dc](RECT line, int color) { FillRect(dc, &line, GetSysColorBrush(color)); };
    if (flags & BF_TOP) fill(RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
    if (flags & BF_LEFT) fill(RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    if (flags & BF_BOTTOM) fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (flags & BF_RIGHT) fill(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_BOTTOM) --r.bottom;
    if (flags & BF_RIGHT) --r.right;
}

}  // namespace

void paintNonClient(HWND window) {
    Window* w = findWindow(window);
    if (!w || !w->parent || !hasEdge(*w) || !IsWindowVisible(window)) return;
    const DWORD style = w->style, exStyle = w->exStyle;
    RECT edge{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    if (edge.right < 2 || edge.bottom < 2) return;
    HDC dc = GetWindowDC(window);
    if (style & WS_BORDER) {
        FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
        edge = RECT{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
    }
    if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    ReleaseDC(window, dc);
}

void paintChildEdges(HWND parent, const RECT& painted) {
    Window* w = findWindow(parent);
    if (!w) return;
    for (HWND child : std::vector<HWND>(w->children)) {
        Window* c = findWindow(child);
        if (c && hasEdge(*c) && (c->style & WS_VISIBLE) && overlaps(c->rect, painted))
            SendMessageW(child, WM_NCPAINT, 1, 0);
    }
}

HWND nextWindowToPaint() {
    for (HWND top : topLevelWindows())
        if (HWND found = firstInvalid(top)) return found;
    return nullptr;
}

void invalidateTree(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    if (Window* w = findWindow(window))
        for (HWND child : std::vector<HWND>(w->children)) invalidateTree(child);
}

}  // namespace platform

using namespace platform;

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        for (HWND top : topLevelWindows()) invalidateTree(top);
        return TRUE;
    }
    Window* w = findWindow(window);
    if (!w) return FALSE;
    SIZE client = clientSizeOf(window);
    RECT area = RECT{0, 0, client.cx, client.cy};
    if (rect) area = intersect(area, *rect);
    if (isEmpty(area)) return TRUE;
    w->updateRect = w->invalid ? unite(w->updateRect, area) : area;
    w->invalid = true;
    w->eraseBackground = w->eraseBackground || erase;
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
    Window* w = findWindow(window);
    if (!w) return FALSE;
    if (!rect || (rect->left <= w->updateRect.left && rect->top <= w->updateRect.top &&
                  rect->right >= w->updateRect.right && rect->bottom >= w->updateRect.bottom)) {
        w->invalid = false;
        w->eraseBackground = false;
        w->updateRect = RECT{};
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    Window* w = findWindow(window);
    if (!w) return FALSE;
    if (rect) *rect = w->invalid ? w->updateRect : RECT{};
    return w->invalid ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    Window* w = findWindow(window);
    if (!w) return FALSE;
    if (w->invalid && IsWindowVisible(window)) {
        SendMessageW(window, WM_PAINT, 0, 0);
        ValidateRect(window, nullptr);
    }
    w = findWindow(window);
    if (!w) return TRUE;
    for (HWND child : std::vector<HWND>(w->children)) UpdateWindow(child);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = findWindow(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    SIZE client = clientSizeOf(window);
    paint->rcPaint = w->invalid ? w->updateRect : RECT{0, 0, client.cx, client.cy};
    const bool erase = w->eraseBackground;
    w->invalid = false;
    w->eraseBackground = false;
    w->updateRect = RECT{};
    HDC dc = createWindowDC(window);
    paint->hdc = dc;
    // fErase asks the caller to erase: the background needed erasing and
    // WM_ERASEBKGND left it undone.
    paint->fErase = FALSE;
    if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) deleteDC(paint->hdc);
    // The window painted over its children's edges.
    if (paint) paintChildEdges(window, paint->rcPaint);
    return TRUE;
}

HDC WINAPI GetDC(HWND window) {
    if (window && !findWindow(window)) return nullptr;
    return createWindowDC(window);
}

HDC WINAPI GetWindowDC(HWND window) {
    Window* w = findWindow(window);
    if (!w) return nullptr;
    // A child's window rectangle lies in its parent's client area; a
    // top-level window's frame is the desktop's, so only its client area shows.
    if (w->parent) return createWindowDC(window, w->parent, POINT{w->rect.left, w->rect.top});
    const RECT insets = nonClientInsets(w->style, w->exStyle);
    return createWindowDC(window, window, POINT{-insets.left, -insets.top});
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    DeviceContext* context = findDC(dc);
    if (!context || context->memory) return 0;
    deleteDC(dc);
    return 1;
}

HWND WINAPI WindowFromDC(HDC dc) {
    DeviceContext* context = findDC(dc);
    return context ? context->window : nullptr;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = findDC(dc);
    COLORREF color;
    if (!context || !rect) return 0;
    if (!brushColor(brush, &color)) return 1;
    if (context->memory) {
        BitmapObject* bitmap = findBitmap(context->bitmap);
        if (!bitmap) return 1;
        const DWORD argb = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        for (int y = std::max<LONG>(0, rect->top); y < std::min<LONG>(bitmap->height, rect->bottom); ++y)
            for (int x = std::max<LONG>(0, rect->left); x < std::min<LONG>(bitmap->width, rect->right); ++x)
                bitmap->setPixel(x, y, argb);
        return 1;
    }
    if (context->window) displayBackend().fillRect(context->surface, onSurface(*context, *rect), color);
    return 1;
}

int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect || !findDC(dc)) return 0;
    const RECT& r = *rect;
    const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top, r.left + 1, r.bottom},
                          {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& side : sides) FillRect(dc, &side, brush);
    return 1;
}

// The outer border, then the inner one; sunken borders are dark above and
// left, light below and right, raised ones the other way round.
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (!rect || !findDC(dc)) return FALSE;
    RECT r = *rect;
    if (edge & BDR_SUNKENOUTER)
        drawBorder(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, flags);
    else if (edge & BDR_RAISEDOUTER)
        drawBorder(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW, flags);
    if (edge & BDR_SUNKENINNER)
        drawBorder(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, flags);
    else if (edge & BDR_RAISEDINNER)
        drawBorder(dc, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, flags);
    if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    DeviceContext* context = findDC(dc);
    if (!context || !text || !rect) return 0;
    std::u16string_view source = length < 0 ? std::u16string_view(text) : std::u16string_view(text, length);
    std::u16string shown = (format & DT_NOPREFIX) ? std::u16string(source) : withoutPrefixes(source);

    const LOGFONTW font = dcFont(dc);
    DisplayBackend& backend = displayBackend();
    const int lineHeight = backend.lineHeight(font);
    const int boxWidth = rect->right - rect->left;

    const std::vector<std::u16string> lines = layOutLines(shown, format, boxWidth, font);

    int widest = 0;
    std::vector<int> widths;
    for (auto& line : lines) {
        widths.push_back(backend.measureLine(font, line).width);
        widest = std::max(widest, widths.back());
    }
    const int totalHeight = lineHeight * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + totalHeight;
        return totalHeight;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    for (std::size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - widths[i];
        if (lines[i].empty() || !context->window) continue;
        // The text is clipped to the rectangle (unless DT_NOCLIP): lines
        // wholly above or below it are not drawn.
        if (!(format & DT_NOCLIP) && (y + lineHeight <= rect->top || y >= rect->bottom)) continue;
        const RECT box{x, y, x + widths[i], y + lineHeight};
        const COLORREF background = context->backgroundColor;
        const RECT clip = onSurface(*context, *rect);
        backend.drawText(context->surface, onSurface(*context, box), lines[i], font, context->textColor,
                         context->backgroundMode == OPAQUE ? &background : nullptr,
                         (format & DT_NOCLIP) ? nullptr : &clip);
    }
    return totalHeight;
}
