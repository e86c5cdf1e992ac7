#pragma once
// The base of the native controls the toolkit wraps.

#include "toolkit/wWindow.h"

namespace toolkit {

// A native control wrapped by the toolkit (subclassed).
//
// A width or height left to the toolkit at creation (wDefault) is the
// kind's default size, which follows the control's font: setting a font
// sizes that dimension anew, until the control is given a size of its own
// (setPositionSize, or a layout).
class wControl : public wWindow {
public:
    // The plain client area: controls have no margins or bars.
    LayoutSize clientSize() const override;
    void setPositionSize(int x, int y, int width, int height) override;
    void setFont(std::shared_ptr<wFont> font) override;

    // Whether the width and the height are still the toolkit's to choose.
    bool widthIsDefault() const { return mWidthIsDefault; }
    bool heightIsDefault() const { return mHeightIsDefault; }

protected:
    wControl() = default;
    void initControl(std::string_view nativeClass, wWindow& parent, int id, std::string_view label, int x, int y,
                     int width, int height, DWORD style, DWORD exStyle);
    // Gives the dimensions left to the toolkit the kind's default size.
    void fitDefaultSize();
    // Leaves both dimensions to the toolkit and fits them.
    void sizeToDefault();

private:
    void saveFocus(wEvent& event);
    void navigate(wEvent& event);

    bool mWidthIsDefault = false;
    bool mHeightIsDefault = false;
};

// The height of a one-line control in `font`, measured on a hidden combo box.
int oneLineControlHeight(const wFont& font);

}  // namespace toolkit
