// MessageBoxW on X11: a small modal window with the caption as its title,
// the text wrapped to a readable width, and a row of buttons (OK, or the
// pair or three the type asks for). Return picks the first button, Escape
// and the close button the last (Cancel or No where there is one). While it
// is up, the program's other windows only repaint.

#include <algorithm>
#include <vector>

#include "platform/x11/x11_display.h"

namespace platform::x11 {
namespace {

// One push button of the box: its label, the value runMessageBox returns when it is chosen, and
// its place in the box in layer units, which stays zero until the layout below fills it in.
struct Button {
    const char16_t* label;
    int result;
    RECT rect{};
};

// Only the low four bits of the type choose the set, and any value there other than the four
// listed gives a lone OK. The order matters, because Return picks the front button and Escape or
// the close button picks the back one.
std::vector<Button> buttonsFor(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{u"OK", IDOK}, {u"Cancel", IDCANCEL}};
    case MB_YESNOCANCEL:
        return {{u"Yes", IDYES}, {u"No", IDNO}, {u"Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{u"Yes", IDYES}, {u"No", IDNO}};
    case MB_RETRYCANCEL:
        return {{u"Retry", IDRETRY}, {u"Cancel", IDCANCEL}};
    default:
        return {{u"OK", IDOK}};
    }
}

// The one font that every line and label is measured and drawn with. lfFaceName starts zeroed, so
// the copied name stays NUL-terminated.
LOGFONTW messageFont() {
    LOGFONTW font{};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    const std::u16string face = u"Segoe UI";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

// Breaks the text into lines no wider than `width` (layer pixels).
std::vector<std::u16string> wrap(FontCache& fonts, const LOGFONTW& font, std::u16string_view text, int width) {
    std::vector<std::u16string> lines;
    std::u16string paragraph;
    // Splits one paragraph at single spaces and adds each word to the current line while the
    // joined text still fits. A word wider than width on its own keeps a line to itself, unbroken.
    // Runs of spaces give empty words, so their spaces are kept. An empty paragraph still pushes
    // one empty line, so the text's blank lines survive.
    auto flush = [&](const std::u16string& p) {
        std::u16string line;
        std::size_t i = 0;
        // The test is <= so that the last word, which ends at the paragraph's end, is taken too. i
        // then passes size() and the loop stops.
        while (i <= p.size()) {
            std::size_t end = p.find(u' ', i);
            if (end == std::u16string::npos) end = p.size();
            const std::u16string word = p.substr(i, end - i);
            const std::u16string candidate = line.empty() ? word : line + u' ' + word;
            // The first word of a line is never pushed away, even when it is too wide. Otherwise
            // an empty line would be emitted before it.
            if (!line.empty() && fonts.width(font, candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = end + 1;
        }
        lines.push_back(line);
    };
    // Each LF ends a paragraph and every CR is dropped, so CR LF and a lone LF break the text
    // once. For example, "a\r\nb" gives ["a", "b"].
    for (char16_t c : text) {
        if (c == u'\n') {
            flush(paragraph);
            paragraph.clear();
        } else if (c != u'\r') {
            paragraph += c;
        }
    }
    // The text after the last LF is a paragraph too, so a text that ends in LF ends with an empty
    // line.
    flush(paragraph);
    return lines;
}

}  // namespace

// Lays out, shows and runs the box in an event loop of its own, and returns the chosen button's
// result once there is one. The box's window is destroyed before it returns. Layout is done in
// layer units and turned into X pixels through backend.toX.
int runMessageBox(X11Backend& backend, HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
    Display* display = backend.display();
    FontCache& fonts = backend.fonts();
    const LOGFONTW font = messageFont();
    const int margin = 12, buttonWidth = 75, buttonHeight = 23, gap = 8;
    const std::vector<std::u16string> lines = wrap(fonts, font, text, 360);
    const int lineHeight = fonts.lineHeight(font);
    int textWidth = 0;
    for (auto& line : lines) textWidth = std::max(textWidth, fonts.width(font, line));
    std::vector<Button> buttons = buttonsFor(type);
    // The button row's width: for three buttons it is 3*75 + 2*8 = 241.
    const int rowWidth = static_cast<int>(buttons.size()) * buttonWidth + (static_cast<int>(buttons.size()) - 1) * gap;
    // Width is the wider of the text and the button row, plus both margins and 16 more. A 300-wide
    // text gives 300 + 24 + 16 = 340.
    const int width = std::max(textWidth, rowWidth) + 2 * margin + 16;
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Two lines of height 15 give 12 + 30 + 12 + 23 + 12 = 89.
    const int height = margin + textHeight + margin + buttonHeight + margin;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The buttons are right-aligned. The first starts at width - margin - rowWidth, each next
        // one buttonWidth + gap further on, and the last ends one margin from the right edge.
        const int left = width - margin - rowWidth + static_cast<int>(i) * (buttonWidth + gap);
        buttons[i].rect = RECT{left, height - margin - buttonHeight, left + buttonWidth, height - margin};
    }

    // Centred on the owner's window, or on the screen.
    const SIZE screen = backend.screenSize();
    // This is the top-left corner, in layer units, that centres the box. When there is a live
    // owner, the rectangle of the owner's root ancestor replaces the screen.
    POINT at{(screen.cx - width) / 2, (screen.cy - height) / 2};
    if (owner && IsWindow(owner)) {
        RECT r;
        GetWindowRect(GetAncestor(owner, GA_ROOT), &r);
        at = POINT{(r.left + r.right - width) / 2, (r.top + r.bottom - height) / 2};
    }
    // Converts a layer measure into X pixels at the backend's scale.
    auto x = [&](int v) { return backend.toX(v); };
    XSetWindowAttributes attributes{};
    attributes.background_pixel = backend.color(GetSysColor(COLOR_BTNFACE)).pixel;
    // Only the box's own events are selected: exposure to repaint it, presses and keys to choose a
    // button, and structure changes.
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    ::Window box = XCreateWindow(display, backend.root(), x(at.x), x(at.y), static_cast<unsigned>(x(width)),
                                 static_cast<unsigned>(x(height)), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWEventMask, &attributes);
    // The title goes out both as UTF-8 in _NET_WM_NAME and through XStoreName, for window managers
    // that read only WM_NAME.
    const std::string title = toUtf8(caption);
    XChangeProperty(display, box, backend.atoms().netWmName, backend.atoms().utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XStoreName(display, box, title.c_str());
    // With WM_DELETE_WINDOW registered, the close button arrives as a ClientMessage, which the
    // loop below answers with the last button.
    Atom protocols[] = {backend.atoms().wmDeleteWindow};
    XSetWMProtocols(display, box, protocols, 1);
    const Atom dialog = backend.atoms().netWmWindowTypeDialog;
    XChangeProperty(display, box, backend.atoms().netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // The box is made transient for the owner only when the owner's root window is one of the
    // backend's top windows with an X window.
    if (owner && IsWindow(owner))
        if (::Window ownerXid = backend.xidOf(GetAncestor(owner, GA_ROOT)))
            XSetTransientForHint(display, box, ownerXid);
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum sizes ask the window manager to keep the box at its laid-out size.
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->x = x(at.x);
    hints->y = x(at.y);
    hints->min_width = hints->max_width = x(width);
    hints->min_height = hints->max_height = x(height);
    XSetWMNormalHints(display, box, hints);
    XFree(hints);
    XMapRaised(display, box);

    // Drawing goes straight onto the window, with no back buffer, so every exposure needs a full
    // repaint.
    XftDraw* draw = XftDrawCreate(display, box, DefaultVisual(display, backend.screen()),
                                  DefaultColormap(display, backend.screen()));
    // The font is taken at the backend's scale, so its glyphs match the X-pixel layout.
    XftFont* face = fonts.font(font, backend.scale());
    auto paint = [&] {
        XftColor background = backend.color(GetSysColor(COLOR_BTNFACE));
        XftColor ink = backend.color(GetSysColor(COLOR_WINDOWTEXT));
        XftColor white = backend.color(GetSysColor(COLOR_WINDOW));
        XftColor edge = backend.color(RGB(173, 173, 173));
        XftColor buttonFace = backend.color(RGB(225, 225, 225));
        // Everything above the button strip is filled in the window colour. The strip below,
        // margin + buttonHeight + margin high, gets the button-face colour.
        XftDrawRect(draw, &white, 0, 0, static_cast<unsigned>(x(width)),
                    static_cast<unsigned>(x(height - margin - buttonHeight - margin)));
        XftDrawRect(draw, &background, 0, x(height - margin - buttonHeight - margin), static_cast<unsigned>(x(width)),
                    static_cast<unsigned>(x(margin + buttonHeight + margin)));
        int y = margin;
        for (auto& line : lines) {
            const std::string utf8 = toUtf8(line);
            // The baseline is the line's top plus the font's ascent. y advances by lineHeight in
            // layer units and is converted for each line.
            XftDrawStringUtf8(draw, &ink, face, x(margin), x(y) + face->ascent,
                              reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
            y += lineHeight;
        }
        for (const Button& b : buttons) {
            const RECT& r = b.rect;
            // Each button is a rectangle in the edge colour, then the face inset by one X pixel on
            // every side, which leaves a one-pixel frame.
            XftDrawRect(draw, &edge, x(r.left), x(r.top), static_cast<unsigned>(x(r.right) - x(r.left)),
                        static_cast<unsigned>(x(r.bottom) - x(r.top)));
            XftDrawRect(draw, &buttonFace, x(r.left) + 1, x(r.top) + 1,
                        static_cast<unsigned>(x(r.right) - x(r.left) - 2),
                        static_cast<unsigned>(x(r.bottom) - x(r.top) - 2));
            const std::string label = toUtf8(b.label);
            const int labelWidth = x(fonts.width(font, b.label));
            // The label is centred across by its width in X pixels. Vertically, the ascent plus
            // descent is centred in the button, and the ascent is added back to reach the
            // baseline.
            XftDrawStringUtf8(draw, &ink, face, (x(r.left) + x(r.right) - labelWidth) / 2,
                              (x(r.top) + x(r.bottom) - face->ascent - face->descent) / 2 + face->ascent,
                              reinterpret_cast<const FcChar8*>(label.data()), static_cast<int>(label.size()));
        }
        // Flushes now, because the loop next blocks in XNextEvent and the drawing would otherwise
        // wait in the output buffer.
        XFlush(display);
    };

    // 0 means nothing has been chosen yet. The loop runs until a button's result has been set.
    int result = 0;
    while (!result) {
        XEvent event;
        // Blocks until an event arrives. The program's own event handling does not run while the
        // box is up.
        XNextEvent(display, &event);
        // For other windows only Expose is used. Every other event of theirs is dropped while the
        // box is up.
        if (event.xany.window != box) {
            // The program's own windows keep showing what they have.
            if (event.type == Expose)
                if (HWND window = backend.windowOf(event.xexpose.window))
                    backend.showExposed(
                        window, XRectangle{static_cast<short>(event.xexpose.x), static_cast<short>(event.xexpose.y),
                                           static_cast<unsigned short>(event.xexpose.width),
                                           static_cast<unsigned short>(event.xexpose.height)});
            continue;
        }
        switch (event.type) {
        case Expose:
            // Only the last Expose of a series repaints, and it repaints everything.
            if (event.xexpose.count == 0) paint();
            break;
        case ButtonPress:
            for (const Button& b : buttons) {
                // Press coordinates come in X pixels and are converted back to layer units to test
                // against the rectangles, with the right and bottom edges excluded. A press
                // outside every button leaves result at 0.
                const int px = backend.toLayer(event.xbutton.x), py = backend.toLayer(event.xbutton.y);
                if (px >= b.rect.left && px < b.rect.right && py >= b.rect.top && py < b.rect.bottom) result = b.result;
            }
            break;
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            // Keys are matched by their unshifted keysym (index 0). With a lone OK, the front and
            // back buttons are the same.
            if (key == XK_Return || key == XK_KP_Enter || key == XK_space) result = buttons.front().result;
            if (key == XK_Escape) result = buttons.back().result;
            break;
        }
        case ClientMessage:
            // The close button of the window manager chooses the last button, just like Escape.
            if (static_cast<Atom>(event.xclient.data.l[0]) == backend.atoms().wmDeleteWindow)
                result = buttons.back().result;
            break;
        default:
            break;
        }
    }
    // The Xft draw refers to the window, so it goes first. The flush sends the window's
    // destruction before returning.
    XftDrawDestroy(draw);
    XDestroyWindow(display, box);
    XFlush(display);
    return result;
}

}  // namespace platform::x11
