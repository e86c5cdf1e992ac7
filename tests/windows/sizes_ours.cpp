// The sizes of our declarations, built for the target (see structures.h).
#include "platform/win32.h"
#include "tests/windows/structures.h"

#define STEGDROP_OURS(ours, theirs) STEGDROP_PUBLISH_SIZE(ours, ours)

void stegdropPublishSizes() { STEGDROP_WINDOWS_STRUCTURES(STEGDROP_OURS) }
