#pragma once
// The seam between a display backend and OLE drag and drop. A backend (the
// headless test driver, or a desktop's own drag protocol) reports a drag in
// screen coordinates; the OLE side finds the registered drop target of the
// window under the point and calls its IDropTarget exactly as OLE does, on
// the GUI thread.

#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform {

// What a drag carries: file paths in order (UTF-8), or text.
struct DragData {
    std::vector<std::string> files;  // empty when the drag carries text only
    std::string text;                // used when files is empty
};

// Implemented by the OLE layer. Each returns the DROPEFFECT the target chose
// (DROPEFFECT_NONE when no registered target lies under the point).
DWORD dragEnter(const DragData& data, POINT screen, DWORD keyState);
DWORD dragOver(POINT screen, DWORD keyState);
void dragLeave();
DWORD drop(POINT screen, DWORD keyState);

}  // namespace platform
