/*
 * Declares the panel, a wWindow child made only through create, which passes its arguments to
 * initWindow with an empty title and registers a class of its own named from className.
 */
#pragma once
// The panel: a child window that holds controls.

#include "toolkit/wWindow.h"

namespace toolkit {

class wPanel : public wWindow {
public:
    static std::shared_ptr<wPanel> create(wWindow& parent, int id = 0, int x = wDefault, int y = wDefault,
                                          int width = wDefault, int height = wDefault, DWORD style = 0,
                                          DWORD exStyle = 0, wColor background = wNoColor, wColor foreground = wNoColor,
                                          std::string_view className = "wPanel");

protected:
    wPanel() = default;
};

}  // namespace toolkit
