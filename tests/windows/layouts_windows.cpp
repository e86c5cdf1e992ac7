// The sizes and field offsets of the target's own declarations (see
// structures.h), and the values of its constants of our names. The interfaces are taken in their C form, which has the
// vtable structures.
#define CINTERFACE
#define WIN32_LEAN_AND_MEAN
// The NTSTATUS values come from ntstatus.h, which winnt.h must leave to it.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
#include <ntstatus.h>
#include <commctrl.h>
#include <ole2.h>
#include <richedit.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <cstddef>

#include "structure_fields.h"
#include "tests/windows/structures.h"

#define STEGDROP_THEIRS(ours, theirs) STEGDROP_PUBLISH_SIZE(ours, theirs)
void stegdropPublishSizes(){STEGDROP_WINDOWS_STRUCTURES(STEGDROP_THEIRS)}
#define STEGDROP_THEIR_FIELD(ours, theirs, field) STEGDROP_PUBLISH_OFFSET(ours, theirs, field)
STEGDROP_WINDOWS_FIELDS(STEGDROP_THEIR_FIELD)

    void stegdropPublishConstants() {
#include "constants_windows.inc"
}
