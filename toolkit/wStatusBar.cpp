// Status bar: the frame's bottom bar, kept along its bottom edge.

#include "toolkit/wStatusBar.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "toolkit/bindings.h"
#include "toolkit/winstr.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wStatusBar> wStatusBar::create(wWindow& parent, int id, DWORD style) {
    std::shared_ptr<wStatusBar> bar(new wStatusBar);
    bar->initControl("msctls_statusbar32", parent, id, "", wDefault, wDefault, wDefault, wDefault,
                     style | WS_CHILD | WS_VISIBLE, 0);
    wStatusBar& self = *bar;
    // One field that reaches the right edge: width -1, with all other widths 0.
    self.mFieldCount = 1;
    self.mWidths.fill(0);
    self.mWidths[0] = -1;
    self.mFocusable = false;
    // Registered with the parent so the parent's clientSize subtracts this bar's height while the
    // bar is visible; cleared in onNcDestroy.
    parent.mStatusBar = &self;
    self.mWatchedParent = &parent;
    self.mSizeConn = connectSystem(parent, WM_SIZE, std::bind_front(&wStatusBar::followParent, &self));
    return bar;
}

void wStatusBar::followParent(wEvent&) {
    // A status bar sent WM_SIZE places itself along its parent's bottom edge.
    SendMessageW(mHwnd, WM_SIZE, 0, 0);
    // Right edges of the parts: pixels for widths >= 0; a negative width
    // takes what is left (the last part to the right edge).
    std::array<int, kMaxFields> edges{};
    // For example, widths {100, 50, -1} give edges {100, 150, -1}; a negative width adds nothing
    // to the running total.
    int right = 0;
    for (int i = 0; i < mFieldCount; ++i) {
        right += std::max(mWidths[i], 0);
        edges[i] = mWidths[i] < 0 ? -1 : right;
    }
    SendMessageW(mHwnd, SB_SETPARTS, static_cast<WPARAM>(mFieldCount), reinterpret_cast<LPARAM>(edges.data()));
}

LayoutSize wStatusBar::defaultSize() const {
    const SIZE size = windowSize();
    return {size.cx, size.cy};
}

void wStatusBar::onNcDestroy() {
    if (mWatchedParent != nullptr) {
        disconnectSystem(*mWatchedParent, mSizeConn);
        // Cleared only if the parent still points at this bar, not at one made later.
        if (mWatchedParent->mStatusBar == this) mWatchedParent->mStatusBar = nullptr;
    }
    mWatchedParent = nullptr;
}

void wStatusBar::setText(std::string_view text, int field) {
    // The wide text lives until the end of the statement, past the SendMessageW call.
    SendMessageW(mHwnd, SB_SETTEXTW, static_cast<WPARAM>(field),
                 reinterpret_cast<LPARAM>(winstr::toWide(text).c_str()));
}

std::string wStatusBar::getText(int field) const {
    // The low word holds the length, without the terminator that the buffer adds room for.
    const auto length = LOWORD(static_cast<DWORD_PTR>(SendMessageW(mHwnd, SB_GETTEXTLENGTHW, field, 0)));
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(mHwnd, SB_GETTEXTW, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(buffer.data()));
    return winstr::toUtf8(buffer.data(), length);
}

}  // namespace toolkit
