#pragma once
// Status bar.

#include <array>

#include "toolkit/wControl.h"

namespace toolkit {

// Status bar of a frame: placed along its bottom edge on every WM_SIZE.
class wStatusBar : public wControl {
public:
    static std::shared_ptr<wStatusBar> create(wWindow& parent, int id = 0, DWORD style = 0);

    void setText(std::string_view text, int field = 0);
    std::string getText(int field = 0) const;

    // The fields' widths: pixels, or a negative width for a share of what is
    // left (the one field here reaches the right edge).
    static constexpr int kMaxFields = 256;
    int mFieldCount = 1;
    std::array<int, kMaxFields> mWidths{};
    wConnection mSizeConn;

protected:
    wStatusBar() = default;
    LayoutSize defaultSize() const override;
    void onNcDestroy() override;

private:
    // On the parent's WM_SIZE: along its bottom edge, parts set anew.
    void followParent(wEvent& event);

    wWindow* mWatchedParent = nullptr;
};

}  // namespace toolkit
