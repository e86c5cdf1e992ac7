/*
 * Builds GDI fonts by starting from the system message font's LOGFONTW and replacing only the
 * parameters the caller supplies. The parameters are kept on the wrapper so that withUnderline can
 * rebuild the same font with one flag changed. The default font is made on first use through the
 * application's shared-object table and is shared from then on.
 */
#include "toolkit/wFont.h"

#include <algorithm>
#include <cmath>

#include "toolkit/bindings.h"
#include "toolkit/wApp.h"
#include "toolkit/wError.h"
#include "toolkit/winstr.h"

namespace toolkit {
using namespace api;

LOGFONTW systemMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0)) return metrics.lfMessageFont;
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font;
}

std::shared_ptr<wFont> wFont::create(double pointSize, int family, int weight, bool italic, bool underline,
                                     bool strikeout, const std::string& faceName, int encoding) {
    LOGFONTW logical = systemMessageFont();
    // Converts points to pixels and negates the result, which makes GDI match the character height
    // rather than the cell height. For example, 9 pt at 96 dpi gives 9*96/72 = 12, so lfHeight is
    // -12.
    if (!std::isnan(pointSize)) logical.lfHeight = -static_cast<LONG>(std::lround(pointSize * dpi() / 72.0));
    if (family != 0) logical.lfPitchAndFamily = static_cast<BYTE>(family);
    logical.lfWeight = weight;
    logical.lfItalic = italic ? 1 : 0;
    logical.lfUnderline = underline ? 1 : 0;
    logical.lfStrikeOut = strikeout ? 1 : 0;
    if (encoding != DEFAULT_CHARSET) logical.lfCharSet = static_cast<BYTE>(encoding);
    if (!faceName.empty()) {
        const std::u16string face = winstr::toWide(faceName);
        // The name is cut to LF_FACESIZE-1 UTF-16 units. The array is zeroed first so the copy
        // stays terminated and no characters of the system face name survive after a shorter name.
        const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
        std::fill(std::begin(logical.lfFaceName), std::end(logical.lfFaceName), u'\0');
        std::copy_n(face.begin(), length, logical.lfFaceName);
    }

    const HFONT handle = CreateFontIndirectW(&logical);
    if (handle == nullptr) throw wFontError();
    std::shared_ptr<wFont> font(new wFont);
    font->mHandle = handle;
    // Marks the handle as owned, so the destructor deletes it.
    font->mDeletable = true;
    font->mPointSize = pointSize;
    font->mFamily = family;
    font->mWeight = weight;
    font->mItalic = italic;
    font->mUnderline = underline;
    font->mStrikeout = strikeout;
    font->mFaceName = faceName;
    font->mEncoding = encoding;
    return font;
}

std::shared_ptr<wFont> wFont::withUnderline(bool underline) const {
    return create(mPointSize, mFamily, mWeight, mItalic, underline, mStrikeout, mFaceName, mEncoding);
}

wFont::~wFont() {
    if (mDeletable && mHandle != nullptr) DeleteObject(mHandle);
}

std::shared_ptr<wFont> defaultFont() {
    return sharedGdiObject<wFont>(kStockDefaultFont, std::function<std::shared_ptr<wFont>()>([] {
                                      // NaN, family 0 and the default charset keep the system font
                                      // as it is; only the weight is forced to FW_NORMAL.
                                      return wFont::create(std::numeric_limits<double>::quiet_NaN(), 0, FW_NORMAL);
                                  }));
}

}  // namespace toolkit
