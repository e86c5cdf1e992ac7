#pragma once
// The X11 display backend (over Xlib, Xft and fontconfig): one X window per
// top-level window, painted from a back buffer, with the desktop's input,
// XDND drops and xdg-open. Declared without X's own headers,
// whose macros (None, Bool, Status...) must not reach the rest of the layer.

#include <memory>
#include <string>

#include "platform/display/backend.h"

namespace platform::x11 {

// The backend on the display named by DISPLAY, or null with `why` set when
// no display can be opened.
std::unique_ptr<DisplayBackend> startX11Backend(std::string& why);

}  // namespace platform::x11
