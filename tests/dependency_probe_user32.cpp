// Must not compile: built as a source of user32, which knows nothing of the
// display backends that present its windows (see tests/CMakeLists.txt).
#include "platform/x11/xlib.h"
