#pragma once
// Fonts made from the system's message font with some parameters replaced.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "toolkit/wGdiObject.h"

namespace toolkit {

class wFont : public wGdiObject {
public:
    // A NaN point size keeps the system font's height; family 0 keeps its
    // pitch and family; encoding 1 (DEFAULT_CHARSET) keeps its character
    // set; an empty face name keeps its face. Raises wFontError.
    static std::shared_ptr<wFont> create(double pointSize = std::numeric_limits<double>::quiet_NaN(), int family = 0,
                                         int weight = FW_NORMAL, bool italic = false, bool underline = false,
                                         bool strikeout = false, const std::string& faceName = "",
                                         int encoding = DEFAULT_CHARSET);

    // The same parameters with underline set as given (a new font).
    std::shared_ptr<wFont> withUnderline(bool underline) const;

    ~wFont() override;

    HFONT handle() const { return static_cast<HFONT>(mHandle); }

    double mPointSize = std::numeric_limits<double>::quiet_NaN();
    int mFamily = 0;
    int mWeight = FW_NORMAL;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikeout = false;
    std::string mFaceName;
    int mEncoding = DEFAULT_CHARSET;

private:
    wFont() = default;
};

// The shared default font (entry 0 of the application's shared objects):
// the system message font unchanged, weight 400.
std::shared_ptr<wFont> defaultFont();

// The LOGFONTW the system's message font gives (the non-client metrics'
// message font, or the default GUI font when those cannot be read).
LOGFONTW systemMessageFont();

}  // namespace toolkit
