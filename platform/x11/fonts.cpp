#include "platform/x11/fonts.h"

#include <cmath>

#include "runtime/utf16.h"

namespace platform::x11 {
namespace {

// Windows' user-interface faces become Liberation Sans, whose widths are
// close to theirs (the desktop's usual sans-serif face is wider, and a
// window laid out for Windows' text would overflow); other faces are asked
// for by name, with sans-serif behind each.
std::string familyFor(std::u16string_view face) {
    static const std::u16string_view generic[] = {u"",         u"System", u"MS Shell Dlg",         u"MS Shell Dlg 2",
                                                  u"Segoe UI", u"Tahoma", u"Microsoft Sans Serif", u"MS Sans Serif"};
    for (auto name : generic)
        if (face == name) return "Liberation Sans";
    return toUtf8(face);
}

}  // namespace

std::string toUtf8(std::u16string_view text) { return stegdrop::utf16ToValidUtf8(text); }

int emPixels(const LOGFONTW& log) {
    if (log.lfHeight < 0) return -log.lfHeight;
    if (log.lfHeight > 0) return (log.lfHeight * 3 + 2) / 4;  // a cell height holds the em and the leading
    return 12;
}

FontCache::~FontCache() {
    for (auto& [key, font] : mFonts) XftFontClose(mDisplay, font);
}

XftFont* FontCache::font(const LOGFONTW& log, double scale) {
    const std::u16string face(log.lfFaceName, std::char_traits<char16_t>::length(log.lfFaceName));
    const double pixels = emPixels(log) * scale;
    const Key key{face, static_cast<int>(std::lround(pixels * 64)), log.lfWeight, log.lfItalic != 0};
    if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
    const std::string family = familyFor(face);
    const int weight = log.lfWeight >= 600   ? XFT_WEIGHT_BOLD
                       : log.lfWeight >= 500 ? XFT_WEIGHT_MEDIUM
                                             : XFT_WEIGHT_MEDIUM - 20;
    XftFont* font = XftFontOpen(mDisplay, mScreen, XFT_FAMILY, XftTypeString, family.c_str(), XFT_FAMILY, XftTypeString,
                                "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, pixels, XFT_WEIGHT, XftTypeInteger, weight,
                                XFT_SLANT, XftTypeInteger, log.lfItalic ? XFT_SLANT_ITALIC : XFT_SLANT_ROMAN, nullptr);
    if (!font) font = XftFontOpenName(mDisplay, mScreen, "sans-serif");
    mFonts.emplace(key, font);
    return font;
}

int FontCache::lineHeight(const LOGFONTW& log) {
    if (log.lfHeight > 0) return log.lfHeight;
    XftFont* f = font(log, 1.0);
    return f ? f->ascent + f->descent : emPixels(log) * 4 / 3;
}

std::vector<FT_UInt> glyphsOf(Display* display, XftFont* font, std::u16string_view line) {
    std::vector<FT_UInt> glyphs;
    glyphs.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char32_t code = line[i];
        const bool pair =
            code >= 0xD800 && code <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF;
        if (pair)
            code = 0x10000 + ((code - 0xD800) << 10) + (line[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        glyphs.push_back(XftCharIndex(display, font, code));
    }
    return glyphs;
}

std::vector<int> advancesOf(Display* display, XftFont* font, const std::vector<FT_UInt>& glyphs) {
    std::vector<int> advances;
    advances.reserve(glyphs.size());
    for (FT_UInt glyph : glyphs) {
        XGlyphInfo extents{};
        XftGlyphExtents(display, font, &glyph, 1, &extents);
        advances.push_back(extents.xOff);
    }
    return advances;
}

// Summed glyph by glyph: Xft reports a run's extent in 16 bits, which a line
// wider than 32,767 pixels overflows.
int FontCache::width(const LOGFONTW& log, std::u16string_view line) {
    XftFont* f = font(log, 1.0);
    if (!f || line.empty()) return 0;
    int width = 0;
    for (int advance : advancesOf(mDisplay, f, glyphsOf(mDisplay, f, line))) width += advance;
    return width;
}

}  // namespace platform::x11
