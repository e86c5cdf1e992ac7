// Must not compile: it is built against the engine library alone, and the
// image library's headers are not the engine's users' to include (see the
// test Dependencies.UndeclaredHeadersDoNotCompile).
#include "image/image.h"
