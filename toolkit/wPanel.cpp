// The panel: a plain child window of a class the toolkit registers.

#include "toolkit/wPanel.h"

#include "toolkit/bindings.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wPanel> wPanel::create(wWindow& parent, int id, int x, int y, int width, int height, DWORD style,
                                       DWORD exStyle, wColor background, wColor foreground,
                                       std::string_view className) {
    std::shared_ptr<wPanel> panel(new wPanel);
    panel->initWindow(&parent, id, "", x, y, width, height, style, exStyle, background, foreground, className, nullptr,
                      true);
    return panel;
}

}  // namespace toolkit
