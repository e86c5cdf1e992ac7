#pragma once
// Fonts of the X11 backend: a LOGFONTW matched through fontconfig and opened
// with Xft, kept in a cache. Text is measured in the layer's 96-DPI units
// with the font at its own size, and drawn with the same face at the
// display's scale, so DrawTextW measures what is drawn.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/x11/xlib.h"

namespace platform::x11 {

class FontCache {
public:
    FontCache(Display* display, int screen) : mDisplay(display), mScreen(screen) {}
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font at `scale` times its size in the layer (1 for measuring).
    XftFont* font(const LOGFONTW& log, double scale);

    int lineHeight(const LOGFONTW& log);
    int width(const LOGFONTW& log, std::u16string_view line);

private:
    using Key = std::tuple<std::u16string, int, int, bool>;  // face, pixel size x 64, weight, italic
    Display* mDisplay;
    int mScreen;
    std::map<Key, XftFont*> mFonts;
};

// UTF-16 to UTF-8 for Xft; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// The font's glyphs for a line, one a character (a lone surrogate as U+FFFD).
std::vector<FT_UInt> glyphsOf(Display* display, XftFont* font, std::u16string_view line);
// The advance of each glyph.
std::vector<int> advancesOf(Display* display, XftFont* font, const std::vector<FT_UInt>& glyphs);

// The em size in pixels of a LOGFONTW at 96 DPI.
int emPixels(const LOGFONTW& log);

}  // namespace platform::x11
