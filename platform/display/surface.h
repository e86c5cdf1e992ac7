#pragma once
// What the layer tells a desktop backend about its windows, for painting
// them into one buffer per top-level window: where a window's client area
// lies inside its top-level window and what of it shows, and the pixels of
// cursors and icons. Implemented by user32 (platform/user32/surface.cpp).

#include <vector>

#include "platform/win32_types.h"

namespace platform {

// A window's client area inside its top-level window's client area.
struct PaintTarget {
    HWND topLevel = nullptr;
    POINT offset{};  // the window's client origin, in the top level's client coordinates
    RECT clip{};     // what shows of it there: inside every ancestor's client area
    bool visible = false;
};
PaintTarget paintTargetOf(HWND window);

// The top-level window's client size and the screen place of its client origin.
SIZE clientSizeOfWindow(HWND topLevel);
POINT clientOriginOf(HWND topLevel);
// The outer rectangle for a client area of `clientSize` at `clientOrigin`
// on the screen, from the window's styles.
RECT outerRectFor(HWND topLevel, POINT clientOrigin, SIZE clientSize);

// A cursor: a system cursor by its IDC_ number, or pixels with a hot spot.
struct PointerShape {
    WORD systemId = 0;  // IDC_ARROW's 32512, IDC_HAND's 32649...; 0 for pixels
    int width = 0;
    int height = 0;
    POINT hotspot{};
    std::vector<DWORD> pixels;  // ARGB, rows top to bottom
};
PointerShape pointerShape(HCURSOR cursor);

// A window's icons (big and small, from WM_SETICON or its class), largest
// first; none when it has none.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;  // ARGB, rows top to bottom
};
std::vector<IconImage> windowIcons(HWND window);

}  // namespace platform
