#pragma once
// Static text.

#include "toolkit/wControl.h"

namespace toolkit {

// Static text ("Static" with SS_NOTIFY): clicks raise wEventStaticClick and
// wEventStaticDoubleClick on it.
class wStaticText : public wControl {
public:
    static std::shared_ptr<wStaticText> create(wWindow& parent, int id, std::string_view label, int x = wDefault,
                                               int y = wDefault, int width = wDefault, int height = wDefault,
                                               DWORD style = 0, DWORD exStyle = 0);

    // The extent of the window text in the control's font, plus 2 each way.
    LayoutSize bestSize() const { return bestSizeIn(mFont.get()); }
    // The same in another font (the control's own when null).
    LayoutSize bestSizeIn(const wFont* font) const;

protected:
    wStaticText() = default;
    void initStaticText(wWindow& parent, int id, std::string_view label, int x, int y, int width, int height,
                        DWORD style, DWORD exStyle);
    LayoutSize defaultSize() const override;
    void onNcDestroy() override;

private:
    // The parent's WM_COMMAND: STN_CLICKED and STN_DBLCLK of this control as
    // click events on it.
    void raiseClickEvents(wEvent& event);
    void repaintWhole(wEvent& event);

    wWindow* mWatchedParent = nullptr;
    wConnection mParentCommandConn;
};

}  // namespace toolkit
