// Text control: a rich edit control when msftedit.dll loads, else a plain edit control.

#include "toolkit/wTextCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "toolkit/bindings.h"

namespace toolkit {
using namespace api;

namespace {

// msftedit.dll registers the rich edit class while it is loaded: keep it.
bool richEditAvailable() {
    static HMODULE library = nullptr;
    if (library == nullptr) library = LoadLibraryW(u"msftedit.dll");
    return library != nullptr;
}

}  // namespace

std::shared_ptr<wTextCtrl> wTextCtrl::create(wWindow& parent, int id, std::string_view value, int x, int y, int width,
                                             int height, DWORD style, DWORD exStyle) {
    std::shared_ptr<wTextCtrl> control(new wTextCtrl);
    control->mRich = (exStyle & wExRichEdit) != 0 && richEditAvailable();
    exStyle &= ~wExRichEdit;
    if ((style & ES_MULTILINE) == 0) style |= ES_AUTOHSCROLL;
    style |= 0x50010000;
    control->mStyle = style;
    control->initControl(control->mRich ? "RICHEDIT50W" : "Edit", parent, id, value, x, y, width, height, style,
                         exStyle);
    wTextCtrl& self = *control;
    if (self.mRich) SendMessageW(self.mHwnd, 0x445 /* EM_SETEVENTMASK */, 0, 0x40003);
    self.setBackgroundColor(0xFFFFFF);
    self.mWatchedParent = &parent;
    self.mCommandConn = connectSystem(parent, WM_COMMAND, [&self](wEvent& event) {
        if (reinterpret_cast<HWND>(event.mLparam) != self.mHwnd || self.mDisableTextEvent) return;
        const WORD code = HIWORD(event.mWparam);
        if (code == 0x300) raiseEvent(self, wEventTextChange, event.mWparam, event.mLparam);  // EN_CHANGE
        if (code == 0x400) raiseEvent(self, wEventTextUpdate, event.mWparam, event.mLparam);  // EN_UPDATE
    });
    return control;
}

LayoutSize wTextCtrl::defaultSize() const {
    const int line = mFont ? oneLineControlHeight(*mFont) : 0;
    return {120, (mStyle & ES_MULTILINE) != 0 ? line * 3 : line};
}

void wTextCtrl::onNcDestroy() {
    if (mWatchedParent != nullptr) disconnectSystem(*mWatchedParent, mCommandConn);
    mWatchedParent = nullptr;
}

bool wTextCtrl::onNotify(wEvent& event) {
    const auto* header = reinterpret_cast<const NMHDR*>(event.mLparam);
    if (header == nullptr || header->code != 0x701 /* EN_REQUESTRESIZE */) return false;
    const auto* request = reinterpret_cast<const REQRESIZE*>(event.mLparam);
    mBestSize = POINT{request->rc.right - request->rc.left, request->rc.bottom - request->rc.top};
    return true;
}

void wTextCtrl::setValue(std::string_view value) {
    setText(value);
    SendMessageW(mHwnd, EM_SETMODIFY, 0, 0);
    // A plain multi-line edit sends no change notice for SetWindowText;
    // send it so the change arrives as for typed text.
    if (!mRich && (mStyle & ES_MULTILINE) != 0 && mParent != nullptr) {
        const WORD id = static_cast<WORD>(GetWindowLongW(mHwnd, GWL_ID));
        SendMessageW(mParent->mHwnd, WM_COMMAND, MAKEWPARAM(id, 0x300), reinterpret_cast<LPARAM>(mHwnd));
    }
}

void wTextCtrl::setMargins(int left, int right) {
    SendMessageW(mHwnd, EM_SETMARGINS, 0x0001 | 0x0002, MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
}

void wTextCtrl::setFont(std::shared_ptr<wFont> font) {
    wWindow::setFont(std::move(font));
    if (!mRich || !mFont) return;
    LOGFONTW logical{};
    GetObjectW(mFont->handle(), sizeof logical, &logical);
    CHARFORMAT2W format{};
    format.cbSize = 116;
    format.dwMask = 0xE840003F;
    // Height in twips: points x 20; a font kept at the system's height has
    // its points from the pixel height.
    const double points = std::isnan(mFont->mPointSize) ? std::abs(logical.lfHeight) * 72.0 / dpi() : mFont->mPointSize;
    format.yHeight = static_cast<LONG>(std::lround(points * 20));
    std::copy(std::begin(logical.lfFaceName), std::end(logical.lfFaceName), format.szFaceName);
    format.wWeight = static_cast<WORD>(logical.lfWeight);
    format.bPitchAndFamily = logical.lfPitchAndFamily;
    format.bCharSet = logical.lfCharSet;
    if (mFont->mItalic) format.dwEffects |= 2;
    if (mFont->mUnderline) format.dwEffects |= 4;
    SendMessageW(mHwnd, EM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

}  // namespace toolkit
