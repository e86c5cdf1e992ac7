// user32: the "Edit" control, and the engine it shares with the rich edit
// control (comctl32/richedit.cpp). The plain control asks its parent for
// colours and always notifies EN_UPDATE/EN_CHANGE.
//
// The text is laid out in lines: one per paragraph, and, in a multi-line
// control without ES_AUTOHSCROLL, broken between words to fit between the
// margins (a word too long for a line between characters). The view shows
// the lines from `firstLine` on; the wheel, the caret keys and EM_LINESCROLL
// move it, never past the last line. A read-only control keeps its caret and
// selection: the mouse and the keys select, Ctrl+A selects all, Ctrl+C (and
// Ctrl+Insert, WM_COPY) copies the selection to the clipboard, and a
// selection made with the mouse or the keys is offered to the desktop too
// (DisplayBackend::textSelected).

#include <algorithm>

#include "platform/display/backend.h"
#include "platform/user32/edit_control.h"
#include "platform/win32.h"

namespace platform {
namespace {

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

bool keyDown(int key) { return GetKeyState(key) < 0; }

void setText(HWND window, std::u16string text) {
    if (Window* w = findWindow(window)) w->text = std::move(text);
}

void notifyChange(HWND window, EditData& data) {
    if (!data.rich || (data.eventMask & ENM_UPDATE)) notifyParent(window, EN_UPDATE);
    if (!findWindow(window)) return;
    EditData* again = controlData<EditData>(window);
    if (again && (!again->rich || (again->eventMask & ENM_CHANGE))) notifyParent(window, EN_CHANGE);
}

// ---- Layout -----------------------------------------------------------------------------

// A line as the control shows it: where it starts in the text and where it
// ends, without the line break or the blank where it was broken.
struct Line {
    DWORD start;
    DWORD end;
};

struct Layout {
    std::u16string text;
    LOGFONTW font{};
    RECT box{};  // the client area inside the margins
    int lineHeight = 1;
    int top = 0;  // where the first line in view is drawn
    std::vector<Line> lines;
    int firstLine = 0;  // the data's, kept within the lines
    int linesInView = 1;

    int width(DWORD from, DWORD to) const {
        return to > from ? displayBackend().measureLine(font, std::u16string_view(text).substr(from, to - from)).width
                         : 0;
    }
};

bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The end of the longest run from `start` that fits `width`, one character
// at least (a surrogate pair stays whole).
DWORD fittingEnd(const Layout& layout, DWORD start, DWORD end, int width) {
    DWORD low = start + 1, high = end;
    while (low < high) {
        const DWORD middle = (low + high + 1) / 2;
        if (layout.width(start, middle) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    if (low < end && isLowSurrogate(layout.text[low])) low = low == start + 1 ? low + 1 : low - 1;
    return low;
}

// Breaks the paragraph [begin, end) between words to fit `width`.
void wrapParagraph(Layout& layout, DWORD begin, DWORD end, int width) {
    const std::u16string& text = layout.text;
    DWORD start = begin;
    for (;;) {
        DWORD lineEnd = start, next = end;
        bool last = true;
        bool any = false;
        for (DWORD word = start;;) {
            DWORD wordEnd = word;
            while (wordEnd < end && text[wordEnd] != u' ') ++wordEnd;
            if (any && layout.width(start, wordEnd) > width) {
                next = word;  // the blank before the word is dropped
                last = false;
                break;
            }
            any = true;
            lineEnd = wordEnd;
            if (wordEnd >= end) break;
            word = wordEnd + 1;
        }
        if (lineEnd - start > 1 && layout.width(start, lineEnd) > width) {
            const DWORD cut = fittingEnd(layout, start, lineEnd, width);
            if (cut < lineEnd) {
                lineEnd = next = cut;
                last = false;
            }
        }
        layout.lines.push_back(Line{start, lineEnd});
        if (last) return;
        start = next;
    }
}

Layout layOut(HWND window, const EditData& data) {
    Layout layout;
    layout.text = editText(window);
    layout.font = data.shownFont ? data.shownFont(data) : controlFont(data.font);
    RECT client;
    GetClientRect(window, &client);
    layout.box = RECT{client.left + data.leftMargin, client.top + 1, client.right - data.rightMargin, client.bottom};
    layout.lineHeight = std::max(1, displayBackend().lineHeight(layout.font));
    const DWORD style = styleOf(window);
    const DWORD size = static_cast<DWORD>(layout.text.size());
    if (!(style & ES_MULTILINE)) {
        layout.lines.push_back(Line{0, size});
        layout.top = layout.box.top + (layout.box.bottom - layout.box.top - layout.lineHeight) / 2;
        return layout;
    }
    const bool wrap = !(style & ES_AUTOHSCROLL) && layout.box.right > layout.box.left;
    DWORD begin = 0;
    for (DWORD i = 0; i <= size; ++i) {
        if (i < size && layout.text[i] != u'\r' && layout.text[i] != u'\n') continue;
        if (wrap)
            wrapParagraph(layout, begin, i, layout.box.right - layout.box.left);
        else
            layout.lines.push_back(Line{begin, i});
        if (i + 1 < size && layout.text[i] == u'\r' && layout.text[i + 1] == u'\n') ++i;
        begin = i + 1;
    }
    layout.linesInView = std::max(1, (layout.box.bottom - layout.box.top) / layout.lineHeight);
    const int lastFirst = std::max(0, static_cast<int>(layout.lines.size()) - layout.linesInView);
    layout.firstLine = std::clamp(data.firstLine, 0, lastFirst);
    layout.top = layout.box.top;
    return layout;
}

// Where a line starts on the screen, from the alignment styles.
int lineLeft(HWND window, const Layout& layout, const Line& line) {
    const DWORD style = styleOf(window);
    const int spare = layout.box.right - layout.box.left - layout.width(line.start, line.end);
    if (style & ES_CENTER) return layout.box.left + spare / 2;
    if (style & ES_RIGHT) return layout.box.left + spare;
    return layout.box.left;
}

// The line that shows a position: at a break between two lines, the one it
// begins (a position at a dropped blank belongs to the line before).
int lineOf(const Layout& layout, DWORD position) {
    int found = 0;
    for (int i = 0; i < static_cast<int>(layout.lines.size()); ++i)
        if (layout.lines[static_cast<std::size_t>(i)].start <= position) found = i;
    return found;
}

// The position nearest a point of the client area.
DWORD positionAt(HWND window, const Layout& layout, POINT point) {
    const int offset = point.y - layout.top;
    const int row = offset >= 0 ? offset / layout.lineHeight : -1 - (-offset - 1) / layout.lineHeight;
    const int index = std::clamp(layout.firstLine + row, 0, static_cast<int>(layout.lines.size()) - 1);
    const Line& line = layout.lines[static_cast<std::size_t>(index)];
    const int x = point.x - lineLeft(window, layout, line);
    DWORD best = line.start;
    int bestDistance = std::abs(x);
    for (DWORD end = line.start + 1; end <= line.end; ++end) {
        if (end < line.end && isLowSurrogate(layout.text[end])) continue;
        const int distance = std::abs(layout.width(line.start, end) - x);
        if (distance > bestDistance) break;
        best = end;
        bestDistance = distance;
    }
    return best;
}

// ---- The view -------------------------------------------------------------------------------

// Moves the view by `lines` (down when positive), within the text; returns
// how far it moved.
int scrollBy(HWND window, EditData& data, int lines) {
    const Layout layout = layOut(window, data);
    const int lastFirst = std::max(0, static_cast<int>(layout.lines.size()) - layout.linesInView);
    const int first = std::clamp(layout.firstLine + lines, 0, lastFirst);
    const int moved = first - layout.firstLine;
    data.firstLine = first;
    if (moved != 0) InvalidateRect(window, nullptr, TRUE);
    return moved;
}

void scrollToCaret(HWND window, EditData& data) {
    const Layout layout = layOut(window, data);
    const int line = lineOf(layout, data.selectionEnd);
    if (line < layout.firstLine)
        scrollBy(window, data, line - layout.firstLine);
    else if (line >= layout.firstLine + layout.linesInView)
        scrollBy(window, data, line - (layout.firstLine + layout.linesInView) + 1);
}

// ---- The selection --------------------------------------------------------------------------

DWORD selectionLow(const EditData& data) { return std::min(data.selectionStart, data.selectionEnd); }
DWORD selectionHigh(const EditData& data) { return std::max(data.selectionStart, data.selectionEnd); }

// The selected text as it is copied: every paragraph break as CR LF.
std::u16string selectedText(HWND window, const EditData& data) {
    const std::u16string text = editText(window);
    const DWORD high = std::min<DWORD>(selectionHigh(data), static_cast<DWORD>(text.size()));
    const DWORD low = std::min(selectionLow(data), high);
    std::u16string out;
    for (DWORD i = low; i < high; ++i) {
        const char16_t unit = text[i];
        if (unit == u'\r' && i + 1 < high && text[i + 1] == u'\n') continue;  // the CR comes with the LF
        if (unit == u'\r' || unit == u'\n')
            out += u"\r\n";
        else
            out += unit;
    }
    return out;
}

// A selection the user made is offered to the desktop as well.
void offerSelection(HWND window, const EditData& data) {
    if (data.selectionStart != data.selectionEnd) displayBackend().textSelected(selectedText(window, data));
}

// Moves the caret; with `extend` the selection's start stays where it was.
void moveCaret(HWND window, EditData& data, DWORD caret, bool extend) {
    data.selectionEnd = caret;
    if (!extend) data.selectionStart = caret;
    scrollToCaret(window, data);
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT onCopy(HWND window, const EditData& data) {
    if (data.selectionStart == data.selectionEnd) return 0;
    const std::u16string text = selectedText(window, data);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!memory) return 0;
    auto* units = static_cast<char16_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), units);
    units[text.size()] = 0;
    GlobalUnlock(memory);
    if (!OpenClipboard(window)) {
        GlobalFree(memory);
        return 0;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    CloseClipboard();
    return 0;
}

// ---- Painting --------------------------------------------------------------------------------

void paint(HWND window, HDC dc) {
    // Read-only and disabled edits paint like static text.
    const DWORD style = styleOf(window);
    const UINT message = (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH brush = controlColors(window, dc, message);
    EditData* data = controlData<EditData>(window);
    if (!data) return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (data->font) SelectObject(dc, data->font);
    drawEditText(window, dc, *data);
}

// ---- Editing ----------------------------------------------------------------------------------

void replaceSelection(HWND window, EditData& data, std::u16string_view insert) {
    std::u16string text = editText(window);
    DWORD start = std::min<DWORD>(selectionLow(data), static_cast<DWORD>(text.size()));
    DWORD end = std::min<DWORD>(selectionHigh(data), static_cast<DWORD>(text.size()));
    std::size_t room = data.limit > text.size() - (end - start) ? data.limit - (text.size() - (end - start)) : 0;
    std::u16string_view kept = insert.substr(0, std::min(insert.size(), room));
    text.replace(start, end - start, kept);
    data.selectionStart = data.selectionEnd = start + static_cast<DWORD>(kept.size());
    data.modified = true;
    setText(window, std::move(text));
    scrollToCaret(window, data);
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK plainEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProcedure<EditData>(window, message, wParam, lParam, editMessage);
}

}  // namespace

std::u16string editText(HWND window) {
    Window* w = findWindow(window);
    return w ? w->text : std::u16string();
}

void drawEditText(HWND window, HDC dc, const EditData& data) {
    const Layout layout = layOut(window, data);
    const bool showSelection =
        data.selectionStart != data.selectionEnd && (GetFocus() == window || (styleOf(window) & ES_NOHIDESEL));
    const DWORD low = selectionLow(data), high = selectionHigh(data);
    int y = layout.top;
    for (std::size_t i = static_cast<std::size_t>(layout.firstLine); i < layout.lines.size() && y < layout.box.bottom;
         ++i, y += layout.lineHeight) {
        const Line& line = layout.lines[i];
        int x = lineLeft(window, layout, line);
        // The line in up to three pieces: before, in and after the selection.
        const DWORD cuts[] = {line.start, std::clamp(low, line.start, line.end), std::clamp(high, line.start, line.end),
                              line.end};
        for (int piece = 0; piece < 3; ++piece) {
            const DWORD from = cuts[piece], to = cuts[piece + 1];
            if (from >= to) continue;
            const bool selected = showSelection && piece == 1;
            COLORREF text = 0, background = 0;
            int mode = 0;
            if (selected) {
                text = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                background = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                mode = SetBkMode(dc, OPAQUE);
            }
            RECT box{x, y, layout.box.right, y + layout.lineHeight};
            DrawTextW(dc, layout.text.data() + from, static_cast<int>(to - from), &box, DT_SINGLELINE | DT_NOPREFIX);
            if (selected) {
                SetTextColor(dc, text);
                SetBkColor(dc, background);
                SetBkMode(dc, mode);
            }
            x += layout.width(from, to);
        }
    }
}

namespace {

LRESULT onSetText(HWND window, EditData& data, LPCWSTR text) {
    std::u16string value = text ? std::u16string(text) : std::u16string();
    if (value.size() > data.limit) value.resize(data.limit);
    setText(window, std::move(value));
    data.modified = false;
    data.selectionStart = data.selectionEnd = 0;
    data.firstLine = 0;
    InvalidateRect(window, nullptr, TRUE);
    // A multi-line plain edit reports no change for a text set by the
    // program; a single-line one and a rich edit do.
    if (data.rich || !(styleOf(window) & ES_MULTILINE)) notifyChange(window, data);
    return TRUE;
}

// The margins EC_USEFONTINFO asks for: a quarter of the font's average
// character width on each side.
int fontMargin(const EditData& data) {
    return (displayBackend().fontMetrics(controlFont(data.font)).averageWidth + 2) / 4;
}

// A plain edit control lays its margins out anew for a new font, as on
// Windows: margins set before the font are lost. A rich edit keeps them.
LRESULT onSetFont(HWND window, EditData& data, WPARAM font, LPARAM redraw) {
    data.font = reinterpret_cast<HFONT>(font);
    if (!data.rich) data.leftMargin = data.rightMargin = fontMargin(data);
    if (LOWORD(static_cast<DWORD_PTR>(redraw))) InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT onSetMargins(HWND window, EditData& data, WPARAM which, LPARAM margins) {
    const auto margin = [&data](WORD value) { return value == EC_USEFONTINFO ? fontMargin(data) : int{value}; };
    if (which & EC_LEFTMARGIN) data.leftMargin = margin(LOWORD(static_cast<DWORD_PTR>(margins)));
    if (which & EC_RIGHTMARGIN) data.rightMargin = margin(HIWORD(static_cast<DWORD_PTR>(margins)));
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT onSetReadOnly(HWND window, bool readOnly) {
    Window* w = findWindow(window);
    if (readOnly)
        w->style |= ES_READONLY;
    else
        w->style &= ~ES_READONLY;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// A negative position is the end; a start of -1 deselects.
LRESULT onSetSelection(HWND window, EditData& data, WPARAM start, LPARAM end) {
    const DWORD size = static_cast<DWORD>(editText(window).size());
    const auto clamp = [size](LONG_PTR value) {
        return value < 0 ? size : std::min<DWORD>(static_cast<DWORD>(value), size);
    };
    data.selectionStart = clamp(static_cast<LONG_PTR>(static_cast<INT_PTR>(start)));
    data.selectionEnd = clamp(end);
    if (static_cast<INT_PTR>(start) == -1) data.selectionEnd = data.selectionStart;
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT onGetSelection(const EditData& data, WPARAM startOut, LPARAM endOut) {
    const DWORD start = selectionLow(data);
    const DWORD end = selectionHigh(data);
    if (startOut) *reinterpret_cast<DWORD*>(startOut) = start;
    if (endOut) *reinterpret_cast<DWORD*>(endOut) = end;
    return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

LRESULT onReplaceSelection(HWND window, EditData& data, LPCWSTR text) {
    replaceSelection(window, data, text ? std::u16string_view(text) : std::u16string_view());
    notifyChange(window, data);
    return 0;
}

LRESULT onGetLineCount(HWND window) {
    if (!(styleOf(window) & ES_MULTILINE)) return 1;
    const std::u16string text = editText(window);
    return 1 + std::count(text.begin(), text.end(), u'\n');
}

void selectAll(HWND window, EditData& data) {
    data.selectionStart = 0;
    moveCaret(window, data, static_cast<DWORD>(editText(window).size()), true);
    offerSelection(window, data);
}

// Typed text replaces the selection; backspace removes it or the unit
// before the caret; Return breaks a multi-line edit's line. Ctrl+A selects
// all and Ctrl+C copies, read-only or not.
LRESULT onChar(HWND window, EditData& data, WCHAR unit) {
    constexpr WCHAR kCtrlA = 0x01, kCtrlC = 0x03;
    if (unit == kCtrlA) {
        selectAll(window, data);
        return 0;
    }
    if (unit == kCtrlC) return SendMessageW(window, WM_COPY, 0, 0);
    if (styleOf(window) & ES_READONLY) {
        MessageBeep(0);
        return 0;
    }
    if (unit == 0x08) {
        if (data.selectionStart == data.selectionEnd && data.selectionStart > 0) --data.selectionStart;
        replaceSelection(window, data, u"");
    } else if (unit == u'\r') {
        if (!(styleOf(window) & ES_MULTILINE)) return 0;
        // A rich edit keeps a paragraph break as one CR.
        replaceSelection(window, data, data.rich ? u"\r" : u"\r\n");
    } else if (unit >= 0x20 || unit == u'\t') {
        const WCHAR text[2] = {unit, 0};
        replaceSelection(window, data, text);
    } else {
        return 0;
    }
    notifyChange(window, data);
    return 0;
}

// The caret position a key moves to, or -1 for a key that moves nothing.
long caretAfterKey(HWND window, const EditData& data, WPARAM key, bool extend) {
    const Layout layout = layOut(window, data);
    const DWORD size = static_cast<DWORD>(layout.text.size());
    const DWORD low = selectionLow(data), high = selectionHigh(data);
    const DWORD caret = data.selectionEnd;
    const bool control = keyDown(VK_CONTROL);
    const int line = lineOf(layout, caret);
    const Line& current = layout.lines[static_cast<std::size_t>(line)];
    // Up and down keep the caret's distance from the line's left edge.
    const auto onLine = [&](int target) -> long {
        target = std::clamp(target, 0, static_cast<int>(layout.lines.size()) - 1);
        const int x = lineLeft(window, layout, current) + layout.width(current.start, caret);
        const int y = layout.top + (target - layout.firstLine) * layout.lineHeight;
        return positionAt(window, layout, POINT{x, y});
    };
    switch (key) {
    case VK_LEFT:
        if (!extend && low < high) return low;
        return caret - (caret > 0 ? (caret > 1 && isLowSurrogate(layout.text[caret - 1]) ? 2 : 1) : 0);
    case VK_RIGHT:
        if (!extend && low < high) return high;
        return caret + (caret < size ? (caret + 1 < size && isLowSurrogate(layout.text[caret + 1]) ? 2 : 1) : 0);
    case VK_UP:
        return onLine(line - 1);
    case VK_DOWN:
        return onLine(line + 1);
    case VK_PRIOR:
        return onLine(line - layout.linesInView);
    case VK_NEXT:
        return onLine(line + layout.linesInView);
    case VK_HOME:
        return control ? 0 : current.start;
    case VK_END:
        return control ? size : current.end;
    default:
        return -1;
    }
}

// The caret keys move the caret (Shift extends the selection, Ctrl with Home
// and End goes to the text's ends), scrolling the view to it; Delete removes
// the selection or the unit after the caret; Ctrl+Insert copies.
LRESULT onKeyDown(HWND window, EditData& data, WPARAM key) {
    const bool extend = keyDown(VK_SHIFT);
    if (key == VK_INSERT && keyDown(VK_CONTROL)) return SendMessageW(window, WM_COPY, 0, 0);
    if (key == VK_DELETE) {
        const DWORD size = static_cast<DWORD>(editText(window).size());
        if (styleOf(window) & ES_READONLY) return 0;
        if (data.selectionStart == data.selectionEnd && data.selectionEnd < size) ++data.selectionEnd;
        if (data.selectionStart == data.selectionEnd) return 0;
        replaceSelection(window, data, u"");
        notifyChange(window, data);
        return 0;
    }
    const long caret = caretAfterKey(window, data, key, extend);
    if (caret < 0) return 0;
    moveCaret(window, data, static_cast<DWORD>(caret), extend);
    if (extend) offerSelection(window, data);
    return 0;
}

// A press puts the caret where it is (Shift extends the selection) and, until
// the release, the caret follows the pointer, scrolling the view when the
// pointer is above or below it.
LRESULT onButtonDown(HWND window, EditData& data, LPARAM point) {
    SetFocus(window);
    if (!findWindow(window)) return 0;
    const Layout layout = layOut(window, data);
    const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    moveCaret(window, data, positionAt(window, layout, at), keyDown(VK_SHIFT));
    data.selecting = true;
    SetCapture(window);
    return 0;
}

LRESULT onMouseMove(HWND window, EditData& data, LPARAM point) {
    if (!data.selecting || GetCapture() != window) return 0;
    const Layout layout = layOut(window, data);
    const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    const DWORD caret = positionAt(window, layout, at);
    if (caret != data.selectionEnd) moveCaret(window, data, caret, true);
    return 0;
}

LRESULT onButtonUp(HWND window, EditData& data) {
    if (!data.selecting) return 0;
    data.selecting = false;
    ReleaseCapture();
    offerSelection(window, data);
    return 0;
}

// A double click selects the word under the pointer.
LRESULT onDoubleClick(HWND window, EditData& data, LPARAM point) {
    const Layout layout = layOut(window, data);
    const DWORD at = positionAt(window, layout, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
    const auto inWord = [&layout](DWORD i) {
        const char16_t c = layout.text[i];
        return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
    };
    DWORD start = at, end = at;
    while (start > 0 && inWord(start - 1)) --start;
    while (end < layout.text.size() && inWord(end)) ++end;
    data.selectionStart = start;
    moveCaret(window, data, end, true);
    offerSelection(window, data);
    return 0;
}

// Three lines a notch of the wheel, as Windows' default has it.
LRESULT onWheel(HWND window, EditData& data, WPARAM wParam) {
    const int notches = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wParam)));
    scrollBy(window, data, -notches * 3 / WHEEL_DELTA);
    return 0;
}

// EM_SCROLL and WM_VSCROLL: a line or a page up or down.
LRESULT onScroll(HWND window, EditData& data, WORD code) {
    const int page = layOut(window, data).linesInView;
    int lines = 0;
    switch (code) {
    case SB_LINEUP:
        lines = -1;
        break;
    case SB_LINEDOWN:
        lines = 1;
        break;
    case SB_PAGEUP:
        lines = -page;
        break;
    case SB_PAGEDOWN:
        lines = page;
        break;
    default:
        return FALSE;
    }
    const int moved = scrollBy(window, data, lines);
    return MAKELONG(static_cast<WORD>(moved), TRUE);
}

LRESULT onGetDialogCode(HWND window) {
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (styleOf(window) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
    return code;
}

}  // namespace

LRESULT editMessage(HWND window, EditData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool rich = data.rich;
    switch (message) {
    case WM_SETTEXT:
        return onSetText(window, data, reinterpret_cast<LPCWSTR>(lParam));
    case WM_SETFONT:
        return onSetFont(window, data, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data.font);
    case EM_SETMARGINS:
        return onSetMargins(window, data, wParam, lParam);
    case EM_GETMARGINS:
        return MAKELONG(static_cast<WORD>(data.leftMargin), static_cast<WORD>(data.rightMargin));
    case EM_SETMODIFY:
        data.modified = wParam != 0;
        return 0;
    case EM_GETMODIFY:
        return data.modified ? TRUE : FALSE;
    case EM_SETREADONLY:
        return onSetReadOnly(window, wParam != 0);
    case EM_LIMITTEXT:
        data.limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_SETSEL:
        return onSetSelection(window, data, wParam, lParam);
    case EM_GETSEL:
        return onGetSelection(data, wParam, lParam);
    case EM_REPLACESEL:
        return onReplaceSelection(window, data, reinterpret_cast<LPCWSTR>(lParam));
    case EM_GETLINECOUNT:
        return onGetLineCount(window);
    case EM_GETFIRSTVISIBLELINE:
        return layOut(window, data).firstLine;
    case EM_LINESCROLL:
        scrollBy(window, data, static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLL:
    case WM_VSCROLL:
        return onScroll(window, data, LOWORD(static_cast<DWORD_PTR>(wParam)));
    case EM_SCROLLCARET:
        scrollToCaret(window, data);
        return TRUE;
    case WM_COPY:
        return onCopy(window, data);
    case WM_CHAR:
        return onChar(window, data, static_cast<WCHAR>(wParam));
    case WM_KEYDOWN:
        return onKeyDown(window, data, wParam);
    case WM_LBUTTONDOWN:
        return onButtonDown(window, data, lParam);
    case WM_MOUSEMOVE:
        return onMouseMove(window, data, lParam);
    case WM_LBUTTONUP:
        return onButtonUp(window, data);
    case WM_LBUTTONDBLCLK:
        return onDoubleClick(window, data, lParam);
    case WM_CAPTURECHANGED:
        data.selecting = false;
        return 0;
    case WM_MOUSEWHEEL:
        return onWheel(window, data, wParam);
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, TRUE);  // the selection shows again
        if (!rich) notifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, TRUE);
        if (!rich) notifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return onGetDialogCode(window);
    case WM_ERASEBKGND:
        return 1;  // the painting fills the background
    case WM_PAINT:
        return paintWith(window, [window](HDC dc) { paint(window, dc); });
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void registerEditClass() { registerControlClass(u"Edit", plainEditProcedure, IDC_IBEAM); }

}  // namespace platform
