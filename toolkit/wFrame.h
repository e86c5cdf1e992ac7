/*
 * Declares the top-level window class. A frame is built by create, which makes the object and then
 * runs initFrame to create the window and connect its size, focus and menu-select handlers.
 */
#pragma once
// The frame: a top-level window.

#include "toolkit/wWindow.h"

namespace toolkit {

class wFrame : public wWindow {
public:
    // A top-level window, created hidden; raises wError.
    static std::shared_ptr<wFrame> create(wWindow* owner, std::string_view title, int x = wDefault, int y = wDefault,
                                          int width = wDefault, int height = wDefault,
                                          DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0,
                                          std::string_view className = "wFrame");

    // Sets the small icon.
    void setIcon(std::shared_ptr<wIcon> icon);

    std::shared_ptr<wIcon> mIcon;

protected:
    // The constructor is protected, so frames come only from create or from subclasses that call
    // initFrame, and they are always held by shared_ptr.
    wFrame() = default;
    void initFrame(wWindow* owner, std::string_view title, int x, int y, int width, int height, DWORD style,
                   DWORD exStyle, std::string_view className);
    LayoutSize defaultSize() const override { return {640, 480}; }

private:
    void fillWithOnlyChild(wEvent& event);
    void restoreFocus(wEvent& event);
};

}  // namespace toolkit
