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

    int mFiledNumbers = 1;
    std::array<int, 256> mWidths{};
    int mHelpIndex = 0;
    wConnection mSizeConn;

protected:
    wStatusBar() = default;
    LayoutSize defaultSize() const override;
    void onNcDestroy() override;

private:
    wWindow* mWatchedParent = nullptr;
};

}  // namespace toolkit
