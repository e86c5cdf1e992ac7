// Must not compile: it is built against the dispatcher library alone, and the
// engine's headers are not the dispatcher's users' to include (see the test
// Dependencies.UndeclaredHeadersDoNotCompile).
#include "engine/payload.h"
