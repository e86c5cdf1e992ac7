// Text control: a rich edit control when msftedit.dll loads, else a plain edit control.

#include "toolkit/wTextCtrl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "toolkit/bindings.h"

namespace toolkit {
using namespace api;

namespace {

// msftedit.dll registers the rich edit class while it is loaded: keep it.
bool richEditAvailable() {
    static HMODULE library = nullptr;
    // Loading is tried again on every call while it fails; once loaded, the library stays.
    if (library == nullptr) library = LoadLibraryW(u"msftedit.dll");
    return library != nullptr;
}

}  // namespace

std::shared_ptr<wTextCtrl> wTextCtrl::create(wWindow& parent, int id, std::string_view value, int x, int y, int width,
                                             int height, DWORD style, DWORD exStyle) {
    std::shared_ptr<wTextCtrl> control(new wTextCtrl);
    // wExRichEdit is a toolkit flag, not a system style, so it is cleared before initControl.
    control->mRich = (exStyle & wExRichEdit) != 0 && richEditAvailable();
    exStyle &= ~wExRichEdit;
    // A single-line control scrolls its text horizontally instead of stopping at the right edge.
    if ((style & ES_MULTILINE) == 0) style |= ES_AUTOHSCROLL;
    style |= WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // Kept for defaultSize and setValue, which test ES_MULTILINE.
    control->mStyle = style;
    control->initControl(control->mRich ? "RICHEDIT50W" : "Edit", parent, id, value, x, y, width, height, style,
                         exStyle);
    wTextCtrl& self = *control;
    // A rich edit control sends change, update and resize notices only for events in its mask.
    if (self.mRich) SendMessageW(self.mHwnd, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE | ENM_REQUESTRESIZE);
    self.setBackgroundColor(RGB(255, 255, 255));
    self.mWatchedParent = &parent;
    self.mCommandConn = connectSystem(parent, WM_COMMAND, std::bind_front(&wTextCtrl::raiseTextEvents, &self));
    return control;
}

void wTextCtrl::raiseTextEvents(wEvent& event) {
    // Only this control's notices pass, and none pass while mDisableTextEvent is set.
    if (reinterpret_cast<HWND>(event.mLparam) != mHwnd || mDisableTextEvent) return;
    const WORD code = HIWORD(event.mWparam);
    if (code == EN_CHANGE) raiseEvent(*this, wEventTextChange, event.mWparam, event.mLparam);
    if (code == EN_UPDATE) raiseEvent(*this, wEventTextUpdate, event.mWparam, event.mLparam);
}

LayoutSize wTextCtrl::defaultSize() const {
    const int line = mFont ? oneLineControlHeight(*mFont) : 0;
    // For example, a 21-pixel line gives 120 by 63 when multi-line and 120 by 21 otherwise.
    return {120, (mStyle & ES_MULTILINE) != 0 ? line * 3 : line};
}

void wTextCtrl::onNcDestroy() {
    if (mWatchedParent != nullptr) disconnectSystem(*mWatchedParent, mCommandConn);
    mWatchedParent = nullptr;
}

bool wTextCtrl::onNotify(wEvent& event) {
    const auto* header = reinterpret_cast<const NMHDR*>(event.mLparam);
    // EN_REQUESTRESIZE comes through the parent's WM_NOTIFY, which handleNotify hands to this
    // control; any other code returns false, so the notice is skipped.
    if (header == nullptr || header->code != EN_REQUESTRESIZE) return false;
    const auto* request = reinterpret_cast<const REQRESIZE*>(event.mLparam);
    // Holds the size that the content asks for.
    mBestSize = POINT{request->rc.right - request->rc.left, request->rc.bottom - request->rc.top};
    return true;
}

void wTextCtrl::setValue(std::string_view value) {
    setText(value);
    // Clears the modified flag, so text set by code reads as unmodified.
    SendMessageW(mHwnd, EM_SETMODIFY, 0, 0);
    // A plain multi-line edit sends no change notice for SetWindowText;
    // send it so the change arrives as for typed text.
    if (!mRich && (mStyle & ES_MULTILINE) != 0 && mParent != nullptr) {
        // Built as the control itself would build it: the control id in the low word, EN_CHANGE in
        // the high word and the handle in lParam.
        const WORD id = static_cast<WORD>(GetWindowLongW(mHwnd, GWL_ID));
        SendMessageW(mParent->mHwnd, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(mHwnd));
    }
}

void wTextCtrl::setMargins(int left, int right) {
    mMargins = std::pair{left, right};
    // Left margin in the low word, right margin in the high word; each is cut to 16 bits.
    SendMessageW(mHwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
}

void wTextCtrl::setFont(std::shared_ptr<wFont> font) {
    wControl::setFont(std::move(font));
    // Reapplied after the base has sent WM_SETFONT.
    if (mMargins) setMargins(mMargins->first, mMargins->second);
    if (!mRich || !mFont) return;
    LOGFONTW logical{};
    GetObjectW(mFont->handle(), sizeof logical, &logical);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_CHARSET | CFM_WEIGHT;
    // Height in twips: points x 20; a font kept at the system's height has
    // its points from the pixel height.
    const double points = std::isnan(mFont->mPointSize) ? std::abs(logical.lfHeight) * 72.0 / dpi() : mFont->mPointSize;
    format.yHeight = static_cast<LONG>(std::lround(points * 20));
    // Both face-name arrays hold LF_FACESIZE characters.
    std::copy(std::begin(logical.lfFaceName), std::end(logical.lfFaceName), format.szFaceName);
    format.wWeight = static_cast<WORD>(logical.lfWeight);
    format.bPitchAndFamily = logical.lfPitchAndFamily;
    format.bCharSet = logical.lfCharSet;
    if (mFont->mItalic) format.dwEffects |= CFE_ITALIC;
    if (mFont->mUnderline) format.dwEffects |= CFE_UNDERLINE;
    // wParam 0 sets the control's default character format.
    SendMessageW(mHwnd, EM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

}  // namespace toolkit
