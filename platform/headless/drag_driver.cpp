// The test driver's drag and drop: the pointer moves with the drag, and the
// OLE side (platform/display/drag.h) finds the drop target and calls it.

#include "platform/headless/driver.h"
#include "platform/display/input.h"

namespace platform::headless {

DWORD dragEnter(const DragData& data, POINT screen, DWORD keyState) {
    advanceTime(10);
    input::dragPointer(screen);
    return platform::dragEnter(data, screen, keyState);
}

DWORD dragOver(POINT screen, DWORD keyState) {
    advanceTime(10);
    input::dragPointer(screen);
    return platform::dragOver(screen, keyState);
}

void dragLeave() {
    advanceTime(10);
    platform::dragLeave();
}

DWORD drop(POINT screen, DWORD keyState) {
    advanceTime(10);
    input::dragPointer(screen);
    return platform::drop(screen, keyState);
}

}  // namespace platform::headless
