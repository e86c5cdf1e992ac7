#pragma once
// GDI's own records, shared by the sources of gdi32 and by the user32 code
// that paints and builds icons. Not part of the API.

#include <cstdint>
#include <vector>

#include "platform/gdi32/gdi32.h"

namespace platform {

struct FontObject {
    LOGFONTW log{};
};

struct BrushObject {
    LOGBRUSH log{};
};

struct PenObject {
    COLORREF color = 0;
};

// A bitmap of 1, 4, 8, 24 or 32 bits per pixel. Device-dependent bitmaps are
// kept top to bottom with rows padded to 2 bytes (SetBitmapBits's layout);
// DIB sections keep the DIB layout: rows padded to 4 bytes, bottom-up unless
// their height was negative.
struct BitmapObject {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int stride = 0;
    bool topDown = true;
    bool dibSection = false;
    std::vector<BYTE> storage;
    std::vector<RGBQUAD> palette;  // for 1, 4 and 8 bits
    HDC selectedInto = nullptr;

    BYTE* row(int y);
    const BYTE* row(int y) const;
    // A pixel as 0xAARRGGBB (BGRA in memory); alpha is 0xFF below 32 bits.
    DWORD pixel(int x, int y) const;
    void setPixel(int x, int y, DWORD argb);
};

struct DeviceContext {
    HWND window = nullptr;  // window DC: the window it belongs to
    // What a window DC paints: the client area of `surface` (the window
    // itself, or its parent for the whole window), with the DC's (0, 0) at
    // `origin` there.
    HWND surface = nullptr;
    POINT origin{};
    bool memory = false;  // memory DC: paints the selected bitmap
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF backgroundColor = 0xFFFFFF;
    int backgroundMode = OPAQUE;
};

FontObject* findFont(HGDIOBJ handle);
BrushObject* findBrush(HGDIOBJ handle);
BitmapObject* findBitmap(HGDIOBJ handle);
DeviceContext* findDC(HDC dc);

// New objects; the handles live until DeleteObject / DeleteDC.
HBITMAP createBitmapObject(BitmapObject bitmap);
// A DC of the window's client area, or, given a surface and an origin, of
// another part of the surface's client area (GetWindowDC of a child).
HDC createWindowDC(HWND window, HWND surface = nullptr, POINT origin = {});
void deleteDC(HDC dc);

// A rectangle or point of a window DC, in its surface's client coordinates.
inline RECT onSurface(const DeviceContext& dc, const RECT& r) {
    return RECT{r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y};
}
inline POINT onSurface(const DeviceContext& dc, POINT p) { return POINT{p.x + dc.origin.x, p.y + dc.origin.y}; }

// The colour a brush paints, accepting the (HBRUSH)(COLOR_x + 1) values of
// class backgrounds; false for a null or hollow brush.
bool brushColor(HBRUSH brush, COLORREF* color);
// The font selected into a DC as a LOGFONTW (the system font when none).
LOGFONTW dcFont(HDC dc);

// The system's fonts as the layer reports them.
LOGFONTW systemMessageFont();
LOGFONTW systemStatusFont();
LOGFONTW defaultGuiFont();
LOGFONTW systemFont();

// Handles of stock system-colour brushes (GetSysColorBrush).
HBRUSH sysColorBrush(int index);
COLORREF sysColor(int index);

}  // namespace platform
