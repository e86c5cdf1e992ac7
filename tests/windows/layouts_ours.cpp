// The sizes and field offsets of our declarations, built for the target
// (see structures.h), and the values of our constants.
// structure_fields.h and constants_ours.inc are written by
// check_structure_layouts.py from our headers.
#include <cstddef>

#include "platform/win32.h"
#include "structure_fields.h"
#include "tests/windows/structures.h"

#define STEGDROP_OURS(ours, theirs) STEGDROP_PUBLISH_SIZE(ours, ours)
void stegdropPublishSizes(){STEGDROP_WINDOWS_STRUCTURES(STEGDROP_OURS)}
#define STEGDROP_OUR_FIELD(ours, theirs, field) STEGDROP_PUBLISH_OFFSET(ours, ours, field)
STEGDROP_WINDOWS_FIELDS(STEGDROP_OUR_FIELD)

    void stegdropPublishConstants() {
#include "constants_ours.inc"
}
