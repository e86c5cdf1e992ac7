// gdi32: bitmaps (device-dependent ones and DIB sections), their bits, and
// BitBlt between memory DCs or onto a window.

#include <algorithm>
#include <cstring>

#include "platform/display/backend.h"
#include "platform/gdi32/gdi_state.h"

namespace platform {

// Maps logical row y, with 0 at the top, to its bytes. A bottom-up bitmap stores row 0 last, so
// with height 10 a y of 0 lands at storage row 9. Nothing checks y, so callers keep it in [0,
// height).
BYTE* BitmapObject::row(int y) {
    return storage.data() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * static_cast<std::size_t>(stride);
}

// Same mapping, for reading pixels from a const bitmap.
const BYTE* BitmapObject::row(int y) const {
    return storage.data() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * static_cast<std::size_t>(stride);
}

namespace {

// RGBQUAD holds blue, green and red in that order. They are packed as 0xAARRGGBB with alpha forced
// to 0xFF, and rgbReserved is ignored.
DWORD fromQuad(const RGBQUAD& q) {
    return 0xFF000000u | (DWORD(q.rgbRed) << 16) | (DWORD(q.rgbGreen) << 8) | q.rgbBlue;
}

// An index past the palette falls back. A 1-bit bitmap with no palette, as CreateBitmap makes,
// reads bit 1 as white and 0 as black. Any other depth reads as opaque black.
DWORD paletteColor(const BitmapObject& b, int index) {
    if (index < static_cast<int>(b.palette.size())) return fromQuad(b.palette[static_cast<std::size_t>(index)]);
    if (b.bitsPerPixel == 1) return index ? 0xFFFFFFFFu : 0xFF000000u;  // monochrome: 0 black, 1 white
    return 0xFF000000u;
}

// Weights red, green and blue by 30, 59 and 11 percent, giving 0 to 255. Pure green 0xFF00FF00
// gives 255*59/100 = 150.
int luminance(DWORD argb) {
    return (((argb >> 16) & 0xFF) * 30 + ((argb >> 8) & 0xFF) * 59 + (argb & 0xFF) * 11) / 100;
}

// With no palette, luminance of 128 or more picks the top index (1 at 1 bit, 15 at 4 bits) and
// anything darker picks 0. With a palette it picks the entry at the least squared RGB distance,
// ignoring alpha. The comparison is strict, so the first entry wins a tie.
int nearestPaletteIndex(const BitmapObject& b, DWORD argb) {
    if (b.palette.empty()) return luminance(argb) >= 128 ? (1 << b.bitsPerPixel) - 1 : 0;
    int best = 0;
    // -1 marks that no entry has been seen yet, so the first entry is always taken.
    long bestDistance = -1;
    for (std::size_t i = 0; i < b.palette.size(); ++i) {
        const RGBQUAD& q = b.palette[i];
        long dr = long((argb >> 16) & 0xFF) - q.rgbRed, dg = long((argb >> 8) & 0xFF) - q.rgbGreen,
             db = long(argb & 0xFF) - q.rgbBlue;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

// Decodes one pixel into 0xAARRGGBB according to the depth. x is not checked against width.
DWORD BitmapObject::pixel(int x, int y) const {
    const BYTE* r = row(y);
    switch (bitsPerPixel) {
    case 32: {
        DWORD value;
        // memcpy reads the four bytes without an aligned DWORD access, keeping whatever alpha was
        // stored.
        std::memcpy(&value, r + x * 4, 4);
        return value;
    }
    case 24:
        // 24-bit rows store blue, green, red. Alpha is forced to 0xFF.
        return 0xFF000000u | (DWORD(r[x * 3 + 2]) << 16) | (DWORD(r[x * 3 + 1]) << 8) | r[x * 3];
    case 16: {
        // A little-endian word in 5-5-5 format with the top bit unused. Each 5-bit channel widens
        // to 8 bits by repeating its top bits: 0x1F becomes 0xFF and 0x10 becomes 0x84.
        WORD value = static_cast<WORD>(r[x * 2] | (r[x * 2 + 1] << 8));
        DWORD red = (value >> 10) & 0x1F, green = (value >> 5) & 0x1F, blue = value & 0x1F;
        return 0xFF000000u | ((red << 3 | red >> 2) << 16) | ((green << 3 | green >> 2) << 8) | (blue << 3 | blue >> 2);
    }
    case 8:
        return paletteColor(*this, r[x]);
    case 4:
        // Two pixels share a byte, the even x in the high nibble. For x = 3 that is the low nibble
        // of byte 1.
        return paletteColor(*this, (x & 1) ? (r[x / 2] & 0x0F) : (r[x / 2] >> 4));
    case 1:
        // The most significant bit is the leftmost pixel. For x = 9 that is byte 1 under mask
        // 0x40.
        return paletteColor(*this, (r[x / 8] >> (7 - x % 8)) & 1);
    default:
        return 0;
    }
}

// The inverse of pixel. Below 32 bits alpha is dropped, and the indexed depths store the nearest
// palette index instead of the colour.
void BitmapObject::setPixel(int x, int y, DWORD argb) {
    BYTE* r = row(y);
    switch (bitsPerPixel) {
    case 32:
        std::memcpy(r + x * 4, &argb, 4);
        break;
    case 24:
        r[x * 3] = static_cast<BYTE>(argb);
        r[x * 3 + 1] = static_cast<BYTE>(argb >> 8);
        r[x * 3 + 2] = static_cast<BYTE>(argb >> 16);
        break;
    case 16: {
        // Keeps the top 5 bits of each channel. A value read back as 0x84 is stored as 0x10 and
        // reads back as 0x84 again, so a copy through 16 bits is stable.
        WORD value = static_cast<WORD>(((argb >> 19) & 0x1F) << 10 | ((argb >> 11) & 0x1F) << 5 | ((argb >> 3) & 0x1F));
        r[x * 2] = static_cast<BYTE>(value);
        r[x * 2 + 1] = static_cast<BYTE>(value >> 8);
        break;
    }
    case 8:
        r[x] = static_cast<BYTE>(nearestPaletteIndex(*this, argb));
        break;
    case 4: {
        int index = nearestPaletteIndex(*this, argb);
        // Rewrites only this pixel's nibble and keeps the neighbour that shares the byte.
        r[x / 2] = static_cast<BYTE>((x & 1) ? ((r[x / 2] & 0xF0) | index) : ((r[x / 2] & 0x0F) | (index << 4)));
        break;
    }
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        // Any nonzero index sets the bit. Without a palette that means luminance of 128 or more.
        if (nearestPaletteIndex(*this, argb))
            r[x / 8] |= bit;
        else
            r[x / 8] &= static_cast<BYTE>(~bit);
        break;
    }
    default:
        break;
    }
}

}  // namespace platform

using namespace platform;

namespace {

// The depths that the bit layouts of pixel and setPixel decode; CreateBitmap and CreateDIBSection
// refuse any other depth.
bool supportedDepth(UINT bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Builds a zero-filled, top-down bitmap with each row rounded up to whole 16-bit words. Width 10
// at 1 bit needs 2 bytes a row. Width 17 at 24 bits is 408 bits, or 51 bytes, padded to 52.
BitmapObject deviceBitmap(int width, int height, int bitsPerPixel) {
    BitmapObject bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.stride = ((width * bitsPerPixel + 15) / 16) * 2;  // rows padded to 2 bytes
    bitmap.topDown = true;
    bitmap.storage.assign(static_cast<std::size_t>(bitmap.stride) * static_cast<std::size_t>(height), 0);
    return bitmap;
}

}  // namespace

// The bitmap gets its own zeroed storage. Only DIB_RGB_COLORS is accepted, and no file-mapping
// section. The dc and offset arguments are not read.
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared first, so every failure leaves the caller holding a null pointer.
    if (bits) *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        !supportedDepth(header.biBitCount) || (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS))
        return nullptr;
    const long long width = header.biWidth;
    // A negative height means rows run top to bottom; its magnitude is the row count.
    const long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    // For example, width 3 at 24 bits is 72 bits: (72+31)/32*4 gives a 12-byte row for 9 bytes of
    // pixels.
    const long long stride = ((width * header.biBitCount + 31) / 32) * 4;  // rows padded to 4 bytes
    // Computed in long long, so a large LONG width and height cannot overflow before the 1 GiB
    // limit is tested.
    if (stride * height > (1LL << 30)) return nullptr;

    BitmapObject bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.bitsPerPixel = header.biBitCount;
    bitmap.stride = static_cast<int>(stride);
    bitmap.topDown = header.biHeight < 0;
    bitmap.dibSection = true;
    bitmap.storage.assign(static_cast<std::size_t>(stride * height), 0);
    if (header.biBitCount <= 8) {
        // A biClrUsed of 0 means a full table. Otherwise the count is clamped to 2^bits: an 8-bit
        // header with biClrUsed 16 copies 16 entries, and indices from 16 up read as black.
        DWORD colors =
            header.biClrUsed ? std::min<DWORD>(header.biClrUsed, 1u << header.biBitCount) : (1u << header.biBitCount);
        bitmap.palette.assign(info->bmiColors, info->bmiColors + colors);
    }
    HBITMAP handle = createBitmapObject(std::move(bitmap));
    // The pointer refers to the registered object's storage, so writes through it change the
    // bitmap's pixels directly.
    if (bits) *bits = findBitmap(handle)->storage.data();
    return handle;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    DeviceContext* context = findDC(dc);
    if (!context || width < 0 || height < 0) return nullptr;
    // A zero width or height still yields a valid handle: a 1x1 monochrome bitmap.
    if (width == 0 || height == 0) return createBitmapObject(deviceBitmap(1, 1, 1));
    // The limit is 2^28 pixels, tested in long long before any allocation.
    if (static_cast<long long>(width) * height > (1LL << 28)) return nullptr;
    // A memory DC is as deep as the bitmap in it: a new one holds the
    // 1x1 monochrome bitmap, so its compatible bitmaps are monochrome too.
    int depth = 32;
    // A window DC gives 32 bits. A memory DC gives the depth of the bitmap selected into it, or 32
    // if that handle no longer resolves.
    if (context->memory) {
        BitmapObject* current = findBitmap(context->bitmap);
        depth = current ? current->bitsPerPixel : 32;
    }
    return createBitmapObject(deviceBitmap(width, height, depth));
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || !supportedDepth(bitsPerPixel)) return nullptr;
    if (width == 0 || height == 0) return createBitmapObject(deviceBitmap(1, 1, 1));
    if (static_cast<long long>(width) * height > (1LL << 28)) return nullptr;
    BitmapObject bitmap = deviceBitmap(width, height, static_cast<int>(bitsPerPixel));
    // bits must cover the whole 2-byte-padded storage: a 10x2 monochrome bitmap needs 4 bytes.
    if (bits) std::memcpy(bitmap.storage.data(), bits, bitmap.storage.size());
    return createBitmapObject(std::move(bitmap));
}

LONG WINAPI SetBitmapBits(HBITMAP handle, DWORD size, const void* bits) {
    BitmapObject* bitmap = findBitmap(handle);
    if (!bitmap || !bits) return 0;
    // Copies raw bytes in the bitmap's own layout: for a DIB section that means 4-byte rows,
    // possibly bottom-up. The return value is the number of bytes copied.
    std::size_t count = std::min<std::size_t>(size, bitmap->storage.size());
    std::memcpy(bitmap->storage.data(), bits, count);
    return static_cast<LONG>(count);
}

LONG WINAPI GetBitmapBits(HBITMAP handle, LONG size, LPVOID bits) {
    BitmapObject* bitmap = findBitmap(handle);
    if (!bitmap || size < 0) return 0;
    // A null buffer asks for the size: it returns the full storage size in bytes.
    if (!bits) return static_cast<LONG>(bitmap->storage.size());
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), bitmap->storage.size());
    std::memcpy(bits, bitmap->storage.data(), count);
    return static_cast<LONG>(count);
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    DeviceContext* to = findDC(dest);
    if (!to || width < 0 || height < 0) return FALSE;
    // These two produce a fixed colour, so source may be any value.
    const bool needsSource = rop != BLACKNESS && rop != WHITENESS;
    DeviceContext* from = needsSource ? findDC(source) : nullptr;
    if (needsSource && (!from || !from->memory)) return FALSE;  // a window's pixels cannot be read back
    BitmapObject* sourceBitmap = from ? findBitmap(from->bitmap) : nullptr;
    if (needsSource && !sourceBitmap) return FALSE;

    // Monochrome to colour: 0 bits take the destination's text colour and 1
    // bits its background colour. Colour to monochrome: the source DC's
    // background colour becomes 1 (white), everything else 0.
    auto toArgb = [](COLORREF c) {
        return 0xFF000000u | (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
    };
    // A memory DC whose bitmap handle does not resolve is not drawn into: with no window, the path
    // below returns TRUE without drawing.
    BitmapObject* destBitmap = to->memory ? findBitmap(to->bitmap) : nullptr;
    const bool destMono = destBitmap && destBitmap->bitsPerPixel == 1;
    auto sourcePixel = [&](int sx, int sy) -> DWORD {
        if (rop == BLACKNESS) return 0xFF000000u;
        if (rop == WHITENESS) return 0xFFFFFFFFu;
        // Source points outside the bitmap read as black instead of reading past its storage.
        if (sx < 0 || sy < 0 || sx >= sourceBitmap->width || sy >= sourceBitmap->height) return 0xFF000000u;
        DWORD value = sourceBitmap->pixel(sx, sy);
        if (sourceBitmap->bitsPerPixel == 1 && !destMono)
            return (value & 0xFFFFFF) ? toArgb(to->backgroundColor) : toArgb(to->textColor);
        if (sourceBitmap->bitsPerPixel != 1 && destMono)
            return ((value & 0xFFFFFF) == (toArgb(from->backgroundColor) & 0xFFFFFF)) ? 0xFFFFFFFFu : 0xFF000000u;
        return value;
    };
    // Only three operations combine source with destination. SRCCOPY and every other value fall to
    // the default and copy the source.
    auto combine = [rop](DWORD src, DWORD dst) -> DWORD {
        switch (rop) {
        case SRCAND:
            return src & dst;
        case SRCPAINT:
            return src | dst;
        case SRCINVERT:
            // Keeps the destination's alpha: src 0xFF00FF00 with dst 0xFF0000FF gives 0x0000FFFF,
            // then 0xFF00FFFF.
            return (src ^ dst) | (dst & 0xFF000000u);
        default:
            return src;
        }
    };

    if (destBitmap) {
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                int dx = x + col, dy = y + row;
                // Clips each pixel to the destination bitmap, so x and y may be negative or
                // overhang the edge.
                if (dx < 0 || dy < 0 || dx >= destBitmap->width || dy >= destBitmap->height) continue;
                // Combines in ARGB and then writes back through setPixel, so on an indexed
                // destination the result is quantised again to the nearest palette index.
                destBitmap->setPixel(dx, dy,
                                     combine(sourcePixel(sourceX + col, sourceY + row), destBitmap->pixel(dx, dy)));
            }
        }
        return TRUE;
    }
    // Onto a window, combine is never called, because the window's pixels are never read: every
    // operation draws the source pixels as they are. The whole rectangle goes to the backend.
    if (!to->window || width == 0 || height == 0) return TRUE;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels[static_cast<std::size_t>(row * width + col)] = sourcePixel(sourceX + col, sourceY + row);
    // The DC's origin moves the point into its surface's client coordinates, which is where the
    // backend draws.
    displayBackend().drawPixels(to->surface, onSurface(*to, POINT{x, y}), width, height, pixels.data());
    return TRUE;
}
