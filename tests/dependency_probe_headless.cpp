// Must not compile: built as a source of the headless backend, which keeps
// out of user32's own records as the X11 backend does (see
// tests/CMakeLists.txt).
#include "platform/user32/window_state.h"
