#pragma once
// Keys of the X11 backend: the virtual key of a keysym, and the text the
// keyboard layout made of a key press, in UTF-16.

#include <string>

#include "platform/x11/xlib.h"

namespace platform::x11 {

// 0 for a keysym without a virtual key.
UINT virtualKeyOf(KeySym keysym);

// The keysym and the text of a key event (empty text for a key that makes
// none, such as an arrow or a modifier).
std::u16string keyText(XKeyEvent& event, KeySym& keysym);

}  // namespace platform::x11
