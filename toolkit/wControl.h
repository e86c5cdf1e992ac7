#pragma once
// The base of the native controls the toolkit wraps.

#include "toolkit/wWindow.h"

namespace toolkit {

// A native control wrapped by the toolkit (subclassed).
class wControl : public wWindow {
public:
    // The plain client area: controls have no margins or bars.
    LayoutSize clientSize() const override;

protected:
    wControl() = default;
    void initControl(std::string_view nativeClass, wWindow& parent, int id, std::string_view label, int x, int y,
                     int width, int height, DWORD style, DWORD exStyle);

private:
    void saveFocus(wEvent& event);
    void navigate(wEvent& event);
};

// The height of a one-line control in `font`, measured on a hidden combo box.
int oneLineControlHeight(const wFont& font);

}  // namespace toolkit
