// Must not compile: built as a source of the X11 backend, which asks user32
// about windows only through the Windows functions and the display interface
// (see tests/CMakeLists.txt).
#include "platform/user32/window_state.h"
