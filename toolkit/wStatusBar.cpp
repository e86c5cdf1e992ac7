// Status bar: the frame's bottom bar, kept along its bottom edge.

#include "toolkit/wStatusBar.h"

#include <algorithm>
#include <array>
#include <string>

#include "toolkit/bindings.h"
#include "toolkit/winstr.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wStatusBar> wStatusBar::create(wWindow& parent, int id, DWORD style) {
    std::shared_ptr<wStatusBar> bar(new wStatusBar);
    bar->initControl("msctls_statusbar32", parent, id, "", wDefault, wDefault, wDefault, wDefault, style | 0x50000000,
                     0);
    wStatusBar& self = *bar;
    self.mFiledNumbers = 1;
    self.mWidths.fill(0);
    self.mWidths[0] = -1;
    self.mFocusable = false;
    parent.mStatusBar = &self;
    self.mWatchedParent = &parent;
    self.mSizeConn = connectSystem(parent, WM_SIZE, [&self](wEvent&) {
        SendMessageW(self.mHwnd, WM_SIZE, 0, 0);
        // Right edges of the parts: pixels for widths >= 0; a negative width
        // takes what is left (the last part to the right edge).
        std::array<int, 256> edges{};
        int right = 0;
        for (int i = 0; i < self.mFiledNumbers; ++i) {
            right += std::max(self.mWidths[i], 0);
            edges[i] = self.mWidths[i] < 0 ? -1 : right;
        }
        SendMessageW(self.mHwnd, SB_SETPARTS, static_cast<WPARAM>(self.mFiledNumbers),
                     reinterpret_cast<LPARAM>(edges.data()));
    });
    return bar;
}

LayoutSize wStatusBar::defaultSize() const {
    const SIZE size = windowSize();
    return {size.cx, size.cy};
}

void wStatusBar::onNcDestroy() {
    if (mWatchedParent != nullptr) {
        disconnectSystem(*mWatchedParent, mSizeConn);
        if (mWatchedParent->mStatusBar == this) mWatchedParent->mStatusBar = nullptr;
    }
    mWatchedParent = nullptr;
}

void wStatusBar::setText(std::string_view text, int field) {
    SendMessageW(mHwnd, SB_SETTEXTW, static_cast<WPARAM>(field),
                 reinterpret_cast<LPARAM>(winstr::toWide(text).c_str()));
}

std::string wStatusBar::getText(int field) const {
    const auto length = LOWORD(static_cast<DWORD_PTR>(SendMessageW(mHwnd, SB_GETTEXTLENGTHW, field, 0)));
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(mHwnd, SB_GETTEXTW, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(buffer.data()));
    return winstr::toUtf8(buffer.data(), length);
}

}  // namespace toolkit
