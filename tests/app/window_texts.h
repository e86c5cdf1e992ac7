#pragma once
// Whether the texts of the window's row show whole: each text measured in
// every font its control draws it with (a link in its normal and its hover
// font) against the control's client area. Written against the toolkit's
// bound Windows functions only, so that the same check runs on the headless
// backend, on the X11 backend's fonts and, built for Windows, on the fonts
// the system gives (wine's, in the Windows tests).

#include <sstream>
#include <string>
#include <vector>

#include "app/hyperlink.h"
#include "toolkit/bindings.h"
#include "toolkit/winstr.h"
#include "toolkit/wStaticText.h"

namespace stegdrop::testing {

struct TextFit {
    std::string control;  // which control, and in which font
    std::string label;
    SIZE extent;  // the text's extent in that font
    SIZE client;  // the control's client area
    bool whole() const { return extent.cx <= client.cx && extent.cy <= client.cy; }
};

inline TextFit fitOf(const toolkit::wStaticText& control, const toolkit::wFont& font, std::string name) {
    namespace api = toolkit::api;
    const std::string label = control.text();
    const std::u16string wide = winstr::toWide(label);
    RECT extent{0, 0, 0, 0};
    HDC dc = api::GetDC(control.mHwnd);
    HGDIOBJ previous = api::SelectObject(dc, font.handle());
    api::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
    api::SelectObject(dc, previous);
    api::ReleaseDC(control.mHwnd, dc);
    RECT client{};
    api::GetClientRect(control.mHwnd, &client);
    return TextFit{std::move(name), label, SIZE{extent.right - extent.left, extent.bottom - extent.top},
                   SIZE{client.right - client.left, client.bottom - client.top}};
}

// The label in its font, each link in both of its fonts.
inline std::vector<TextFit> rowTextFits(const toolkit::wStaticText& label, const wHyperlink& homeLink,
                                        const wHyperlink& supportLink) {
    std::vector<TextFit> fits{fitOf(label, *label.mFont, "label")};
    for (const auto& [link, name] : {std::pair{&homeLink, "home link"}, std::pair{&supportLink, "support link"}}) {
        fits.push_back(fitOf(*link, *link->mNormalFont, std::string(name) + ", normal font"));
        fits.push_back(fitOf(*link, *link->mHoverFont, std::string(name) + ", hover font"));
    }
    return fits;
}

inline std::string describe(const TextFit& fit) {
    std::ostringstream out;
    out << (fit.whole() ? "whole " : "CUT   ") << fit.control << ": \"" << fit.label << "\" " << fit.extent.cx << "x"
        << fit.extent.cy << " in " << fit.client.cx << "x" << fit.client.cy;
    return out.str();
}

}  // namespace stegdrop::testing
