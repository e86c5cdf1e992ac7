// user32: icons and cursors. An icon keeps its pixels as 32-bit ARGB with
// straight alpha; images come from icon resources (PNG or DIB), from a pair
// of bitmaps, or as copies. The system cursors are shared icons.

#include <png.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/surface.h"
#include "platform/gdi32/gdi_state.h"
#include "platform/user32/window_state.h"

namespace platform {
namespace {

// Icons and cursors share one record type, and isIcon tells them apart. pixels holds width ×
// height values. An alpha of 0 marks a transparent pixel, and maskBitmapOf turns those pixels into
// set mask bits.
struct IconObject {
    bool isIcon = true;
    int width = 0;
    int height = 0;
    POINT hotspot{};
    std::vector<DWORD> pixels;  // ARGB, rows top to bottom
    bool shared = false;        // a system cursor: never destroyed
    WORD systemId = 0;          // the IDC_ number of a system cursor
};

// One process-wide table keyed by handle, built on first use. Handles come from nextUserHandle().
std::unordered_map<HICON, IconObject>& icons() {
    static std::unordered_map<HICON, IconObject> table;
    return table;
}

IconObject* findIcon(HICON handle) {
    auto it = icons().find(handle);
    // Insertions do not move map elements, so the pointer stays valid until this handle is erased.
    return it == icons().end() ? nullptr : &it->second;
}

HICON addIcon(IconObject icon) {
    HICON handle = reinterpret_cast<HICON>(nextUserHandle());
    icons().emplace(handle, std::move(icon));
    return handle;
}

// Reads little-endian values byte by byte, whatever the host byte order or the alignment of p.
DWORD readU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD readU16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

bool isPng(const BYTE* bits, DWORD size) {
    static const BYTE signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Input shorter than the signature is never PNG, so it goes to decodeDib.
    return size >= 8 && std::memcmp(bits, signature, 8) == 0;
}

bool decodePng(const BYTE* bits, DWORD size, IconObject& icon) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bits, size)) return false;
    // The format is set after the header is read, so finish_read converts any PNG to 8-bit BGRA.
    image.format = PNG_FORMAT_BGRA;
    // Each side is limited to 4096 to bound the allocation. Every failure path frees the image.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        return false;
    }
    std::vector<DWORD> pixels(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means tightly packed rows of width pixels.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    icon.pixels = std::move(pixels);  // BGRA bytes read as a little-endian DWORD are ARGB
    return true;
}

// A DIB icon image: BITMAPINFOHEADER whose height counts the colour rows and
// the AND-mask rows, then the palette, the colour rows and the mask rows,
// each bottom-up with rows padded to 4 bytes.
bool decodeDib(const BYTE* bits, DWORD size, IconObject& icon) {
    if (size < sizeof(BITMAPINFOHEADER)) return false;
    // The fields are read at their fixed BITMAPINFOHEADER offsets: size, width, height, bit count
    // at 14, compression at 16 and colours used at 32.
    const DWORD headerSize = readU32(bits);
    const LONG width = static_cast<LONG>(readU32(bits + 4));
    const LONG doubledHeight = static_cast<LONG>(readU32(bits + 8));
    const WORD bitCount = readU16(bits + 14);
    const DWORD compression = readU32(bits + 16);
    DWORD colorsUsed = readU32(bits + 32);
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size || width <= 0 || width > 4096 ||
        doubledHeight <= 0 || doubledHeight > 8192 || compression != BI_RGB)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
    // The height counts colour rows plus mask rows, so half of it is the image. A doubled height
    // of 1 gives 0 and is rejected.
    const LONG height = doubledHeight / 2;
    if (height <= 0) return false;
    // An unset or oversized palette count means a full palette. For example, 4 bpp with 0 gives 16
    // entries, which is 64 bytes.
    if (bitCount <= 8 && (colorsUsed == 0 || colorsUsed > (1u << bitCount))) colorsUsed = 1u << bitCount;
    if (bitCount > 8) colorsUsed = 0;

    const std::size_t paletteOffset = headerSize;
    const std::size_t colorOffset = paletteOffset + colorsUsed * 4;
    // Rows round up to whole DWORDs. A width of 13 at 24 bpp is 312 bits, giving (312 + 31) / 32 =
    // 10 DWORDs, or 40 bytes. Its mask row is (13 + 31) / 32 = 1 DWORD.
    const std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t maskOffset = colorOffset + colorStride * static_cast<std::size_t>(height);
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    // The colour rows must fit in the input, but the mask is optional. A truncated mask only
    // clears hasMask.
    if (maskOffset > size) return false;
    const bool hasMask = maskOffset + maskStride * static_cast<std::size_t>(height) <= size;

    icon.width = static_cast<int>(width);
    icon.height = static_cast<int>(height);
    icon.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    bool anyAlpha = false;
    for (LONG y = 0; y < height; ++y) {
        // The rows are stored bottom-up, so output row y reads stored row height - 1 - y.
        const BYTE* row = bits + colorOffset + colorStride * static_cast<std::size_t>(height - 1 - y);
        for (LONG x = 0; x < width; ++x) {
            DWORD argb = 0;
            if (bitCount == 32) {
                argb = readU32(row + x * 4);
                // Any nonzero alpha in a 32 bpp image means it carries an alpha channel, and the
                // mask is then ignored.
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bitCount == 24) {
                argb = 0xFF000000u | DWORD(row[x * 3 + 2]) << 16 | DWORD(row[x * 3 + 1]) << 8 | row[x * 3];
            } else {
                // At 4 bpp an even x takes the high nibble. At 1 bpp the leftmost pixel is the top
                // bit.
                int index = bitCount == 8   ? row[x]
                            : bitCount == 4 ? ((x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4))
                                            : ((row[x / 8] >> (7 - x % 8)) & 1);
                const BYTE* quad = bits + paletteOffset + static_cast<std::size_t>(index) * 4;
                argb = 0xFF000000u | DWORD(quad[2]) << 16 | DWORD(quad[1]) << 8 | quad[0];
            }
            icon.pixels[static_cast<std::size_t>(y * width + x)] = argb;
        }
    }
    // Without an alpha channel the AND mask decides what shows.
    if (!anyAlpha) {
        for (LONG y = 0; y < height; ++y) {
            const BYTE* mask =
                hasMask ? bits + maskOffset + maskStride * static_cast<std::size_t>(height - 1 - y) : nullptr;
            for (LONG x = 0; x < width; ++x) {
                DWORD& argb = icon.pixels[static_cast<std::size_t>(y * width + x)];
                // A set mask bit makes the pixel fully transparent; every other pixel becomes
                // opaque. Without a mask, every pixel is opaque.
                const bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
                argb = transparent ? 0 : (argb | 0xFF000000u);
            }
        }
    }
    return true;
}

// Nearest-neighbour scaling; icons are scaled rarely and only for display.
std::vector<DWORD> scalePixels(const std::vector<DWORD>& pixels, int width, int height, int newWidth, int newHeight) {
    // Each output pixel takes the source pixel at the scaled-down coordinate. Shrinking 32 to 16,
    // output x 5 reads source x 10.
    std::vector<DWORD> out(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight));
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x)
            out[static_cast<std::size_t>(y * newWidth + x)] =
                pixels[static_cast<std::size_t>((y * height / newHeight) * width + x * width / newWidth)];
    return out;
}

void resize(IconObject& icon, int width, int height) {
    // Nothing changes when the size is non-positive or already equal.
    if (width <= 0 || height <= 0 || (width == icon.width && height == icon.height)) return;
    icon.pixels = scalePixels(icon.pixels, icon.width, icon.height, width, height);
    // The hotspot scales with the image: (5,0) at 32 px becomes (7,0) at 48 px.
    icon.hotspot = POINT{icon.hotspot.x * width / icon.width, icon.hotspot.y * height / icon.height};
    icon.width = width;
    icon.height = height;
}

// Only the width metric is read, and callers use it for both dimensions.
int defaultSize(bool isIcon) { return GetSystemMetrics(isIcon ? SM_CXICON : SM_CXCURSOR); }

// Copies the pixels into a new 32-bit, top-down bitmap with stride width × 4, keeping alpha.
HBITMAP colorBitmapOf(const IconObject& icon) {
    BitmapObject bitmap;
    bitmap.width = icon.width;
    bitmap.height = icon.height;
    bitmap.bitsPerPixel = 32;
    bitmap.stride = icon.width * 4;
    bitmap.storage.resize(icon.pixels.size() * 4);
    std::memcpy(bitmap.storage.data(), icon.pixels.data(), bitmap.storage.size());
    return createBitmapObject(std::move(bitmap));
}

HBITMAP maskBitmapOf(const IconObject& icon) {
    BitmapObject mask;
    mask.width = icon.width;
    mask.height = icon.height;
    mask.bitsPerPixel = 1;
    // Mask rows round up to 2 bytes: a width of 20 gives (20 + 15) / 16 × 2 = 4 bytes.
    mask.stride = ((icon.width + 15) / 16) * 2;
    mask.storage.assign(static_cast<std::size_t>(mask.stride) * static_cast<std::size_t>(icon.height), 0);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            if ((icon.pixels[static_cast<std::size_t>(y * icon.width + x)] >> 24) == 0)
                mask.row(y)[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return createBitmapObject(std::move(mask));
}

HCURSOR systemCursor(WORD id) {
    static std::unordered_map<WORD, HCURSOR> cursors;
    // Each id is built once and cached, so later calls return the same handle. Ids not listed
    // return null.
    if (auto it = cursors.find(id); it != cursors.end()) return it->second;
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32640:
    case 32641:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
    case 32651:
        break;
    default:
        return nullptr;
    }
    // System cursors carry blank pixels. pointerShape reports only their systemId.
    IconObject cursor;
    cursor.isIcon = false;
    cursor.shared = true;
    cursor.width = cursor.height = 32;
    cursor.pixels.assign(32 * 32, 0);
    cursor.hotspot = id == 32649 ? POINT{5, 0} : POINT{0, 0};  // the hand points with a finger
    cursor.systemId = id;
    HCURSOR handle = addIcon(std::move(cursor));
    cursors.emplace(id, handle);
    return handle;
}

HCURSOR& currentCursor() {
    // Set by SetCursor, and cleared by DestroyIcon when that handle is destroyed.
    static HCURSOR cursor = nullptr;
    return cursor;
}

}  // namespace
}  // namespace platform

using namespace platform;

HICON WINAPI CreateIconFromResourceEx(LPBYTE bits, DWORD size, BOOL isIcon, DWORD version, int width, int height,
                                      UINT flags) {
    // At least 4 bytes are needed because a cursor's hotspot prefix is read before any size check.
    if (!bits || size < 4 || (version != 0x00030000 && version != 0x00020000)) return nullptr;
    IconObject icon;
    icon.isIcon = isIcon != FALSE;
    if (!isIcon) {
        // A cursor resource starts with its hotspot x and y as two WORDs, which are skipped before
        // decoding.
        icon.hotspot = POINT{readU16(bits), readU16(bits + 2)};
        bits += 4;
        size -= 4;
    }
    const bool decoded = isPng(bits, size) ? decodePng(bits, size, icon) : decodeDib(bits, size, icon);
    if (!decoded) return nullptr;
    // An icon's hotspot is its centre.
    if (isIcon) icon.hotspot = POINT{icon.width / 2, icon.height / 2};
    // A size of 0 means the system size only with LR_DEFAULTSIZE. Otherwise 0 keeps the decoded
    // size.
    if ((flags & LR_DEFAULTSIZE) && width == 0) width = defaultSize(icon.isIcon);
    if ((flags & LR_DEFAULTSIZE) && height == 0) height = defaultSize(icon.isIcon);
    resize(icon, width > 0 ? width : icon.width, height > 0 ? height : icon.height);
    return addIcon(std::move(icon));
}

int WINAPI LookupIconIdFromDirectoryEx(LPBYTE directory, BOOL isIcon, int width, int height, UINT) {
    if (!directory) return 0;
    // The header is reserved, type (1 icon, 2 cursor) and count, followed by 14-byte entries whose
    // id is at offset 12.
    const WORD reserved = readU16(directory);
    const WORD type = readU16(directory + 2);
    const WORD count = readU16(directory + 4);
    if (reserved != 0 || type != (isIcon ? 1 : 2) || count == 0) return 0;
    // A size of 0 means the system's icon or cursor size.
    if (width <= 0) width = defaultSize(isIcon != FALSE);
    if (height <= 0) height = defaultSize(isIcon != FALSE);

    int bestId = 0;
    long bestDistance = -1;
    int bestDepth = -1;
    bool bestLarger = false;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = directory + 6 + static_cast<std::size_t>(i) * 14;
        int w, h, depth;
        if (isIcon) {
            // A width or height byte of 0 in an icon entry means 256.
            w = entry[0] ? entry[0] : 256;
            h = entry[1] ? entry[1] : 256;
            depth = readU16(entry + 6);
        } else {
            w = readU16(entry);
            h = readU16(entry + 2) / 2;  // cursor directories count the mask rows too
            depth = readU16(entry + 6);
        }
        const int id = readU16(entry + 12);
        // Closest size first; at equal distance a larger image (shrinks
        // better), then the deeper colour.
        const long distance = std::labs(long(w) - width) + std::labs(long(h) - height);
        const bool larger = w >= width && h >= height;
        const bool better = bestDistance < 0 || distance < bestDistance ||
                            (distance == bestDistance && larger && !bestLarger) ||
                            (distance == bestDistance && larger == bestLarger && depth > bestDepth);
        if (better) {
            bestDistance = distance;
            bestDepth = depth;
            bestLarger = larger;
            bestId = id;
        }
    }
    return bestId;
}

BOOL WINAPI GetIconInfo(HICON handle, PICONINFO info) {
    IconObject* icon = findIcon(handle);
    if (!icon || !info) return FALSE;
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    // Each call makes two new bitmaps.
    info->hbmColor = colorBitmapOf(*icon);  // the caller deletes both bitmaps
    info->hbmMask = maskBitmapOf(*icon);
    return TRUE;
}

HICON WINAPI CreateIconIndirect(PICONINFO info) {
    if (!info) return nullptr;
    BitmapObject* mask = findBitmap(info->hbmMask);
    BitmapObject* color = info->hbmColor ? findBitmap(info->hbmColor) : nullptr;
    // The mask is required. The colour bitmap is optional, but if it is named it must exist.
    if (!mask || (info->hbmColor && !color)) return nullptr;
    IconObject icon;
    icon.isIcon = info->fIcon != FALSE;
    if (color) {
        icon.width = color->width;
        icon.height = color->height;
        icon.pixels.resize(static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height));
        bool anyAlpha = false;
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) {
                DWORD argb = color->pixel(x, y);
                // Below 32 bpp the top byte is cleared, so such images always fall back to the
                // mask.
                if (color->bitsPerPixel != 32) argb &= 0x00FFFFFF;
                anyAlpha = anyAlpha || (argb >> 24) != 0;
                icon.pixels[static_cast<std::size_t>(y * icon.width + x)] = argb;
            }
        if (!anyAlpha)
            for (int y = 0; y < icon.height; ++y)
                for (int x = 0; x < icon.width; ++x) {
                    // Mask pixels outside the mask's bounds count as opaque.
                    const bool transparent = y < mask->height && x < mask->width && (mask->pixel(x, y) & 0xFFFFFF);
                    DWORD& argb = icon.pixels[static_cast<std::size_t>(y * icon.width + x)];
                    argb = transparent ? 0 : (argb | 0xFF000000u);
                }
    } else {
        // Monochrome: the mask bitmap holds the AND rows over the XOR rows.
        icon.width = mask->width;
        icon.height = mask->height / 2;
        if (icon.height <= 0) return nullptr;
        icon.pixels.resize(static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height));
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) {
                const bool andBit = mask->pixel(x, y) & 0xFFFFFF;
                const bool xorBit = mask->pixel(x, y + icon.height) & 0xFFFFFF;
                // A set AND bit is transparent; otherwise the XOR bit picks opaque white or black.
                icon.pixels[static_cast<std::size_t>(y * icon.width + x)] =
                    andBit ? 0 : (xorBit ? 0xFFFFFFFFu : 0xFF000000u);
            }
    }
    // A cursor takes the hotspot given; an icon is centred.
    icon.hotspot = icon.isIcon ? POINT{icon.width / 2, icon.height / 2}
                               : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    return addIcon(std::move(icon));
}

BOOL WINAPI DestroyIcon(HICON handle) {
    IconObject* icon = findIcon(handle);
    if (!icon) return FALSE;
    // Shared system cursors report success but stay in the table, so handles from LoadCursorW
    // remain valid.
    if (icon->shared) return TRUE;
    // The current cursor is cleared so that GetCursor never returns an erased handle.
    if (currentCursor() == handle) currentCursor() = nullptr;
    icons().erase(handle);
    return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR handle) { return DestroyIcon(handle); }

HANDLE WINAPI CopyImage(HANDLE image, UINT type, int width, int height, UINT flags) {
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        IconObject* icon = findIcon(static_cast<HICON>(image));
        if (!icon) return nullptr;
        if ((flags & LR_DEFAULTSIZE) && width == 0) width = defaultSize(type == IMAGE_ICON);
        if ((flags & LR_DEFAULTSIZE) && height == 0) height = defaultSize(type == IMAGE_ICON);
        if (width <= 0) width = icon->width;
        if (height <= 0) height = icon->height;
        // With LR_COPYRETURNORG at an unchanged size, the same handle is returned and nothing is
        // copied.
        if ((flags & LR_COPYRETURNORG) && width == icon->width && height == icon->height) return image;
        IconObject copy = *icon;
        // The copy is owned by the caller, so DestroyIcon erases it even when the source is a
        // system cursor.
        copy.shared = false;
        resize(copy, width, height);
        HICON handle = addIcon(std::move(copy));
        // The original goes only after the copy exists. A shared original survives.
        if (flags & LR_COPYDELETEORG) DestroyIcon(static_cast<HICON>(image));
        return handle;
    }
    if (type == IMAGE_BITMAP) {
        BitmapObject* bitmap = findBitmap(image);
        if (!bitmap) return nullptr;
        if (width <= 0) width = bitmap->width;
        if (height <= 0) height = bitmap->height;
        if ((flags & LR_COPYRETURNORG) && width == bitmap->width && height == bitmap->height) return image;
        BitmapObject copy;
        copy.width = width;
        copy.height = height;
        // LR_MONOCHROME gives 1 bpp. A same-size copy keeps the source depth, and a resized copy
        // is 32 bpp.
        copy.bitsPerPixel = (flags & LR_MONOCHROME)
                                ? 1
                                : (width == bitmap->width && height == bitmap->height ? bitmap->bitsPerPixel : 32);
        // Rows round up to 2 bytes.
        copy.stride = ((width * copy.bitsPerPixel + 15) / 16) * 2;
        copy.palette = bitmap->palette;
        copy.storage.assign(static_cast<std::size_t>(copy.stride) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                copy.setPixel(x, y, bitmap->pixel(x * bitmap->width / width, y * bitmap->height / height));
        HBITMAP handle = createBitmapObject(std::move(copy));
        if (flags & LR_COPYDELETEORG) DeleteObject(image);
        return handle;
    }
    return nullptr;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Cursors of a module's own resources are not carried by this layer.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    return systemCursor(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    HCURSOR previous = currentCursor();
    // An unknown handle leaves the cursor unchanged. Null is accepted and clears it.
    if (cursor && !findIcon(cursor)) return previous;
    currentCursor() = cursor;
    displayBackend().setCursor(cursor);
    return previous;
}

HCURSOR WINAPI GetCursor() { return currentCursor(); }

// ---- For desktop backends ----------------------------------------------------------

platform::PointerShape platform::pointerShape(HCURSOR cursor) {
    PointerShape shape;
    const IconObject* icon = findIcon(cursor);
    if (!icon) return shape;
    shape.systemId = icon->systemId;
    // A system cursor reports only its systemId, with no pixels.
    if (shape.systemId) return shape;
    shape.width = icon->width;
    shape.height = icon->height;
    shape.hotspot = icon->hotspot;
    shape.pixels = icon->pixels;
    return shape;
}

std::vector<platform::IconImage> platform::windowIcons(HWND window) {
    std::vector<IconImage> images;
    Window* w = findWindow(window);
    if (!w) return images;
    // Window icons are checked before class icons and big before small. An image whose width is
    // already listed is skipped, so the first one found is kept.
    for (HICON handle : {w->iconBig, w->iconSmall, w->windowClass->icon, w->windowClass->iconSmall}) {
        const IconObject* icon = findIcon(handle);
        if (!icon || icon->pixels.empty()) continue;
        const bool known =
            std::any_of(images.begin(), images.end(), [&](const IconImage& i) { return i.width == icon->width; });
        if (!known) images.push_back(IconImage{icon->width, icon->height, icon->pixels});
    }
    // Largest width first.
    std::sort(images.begin(), images.end(), [](const IconImage& a, const IconImage& b) { return a.width > b.width; });
    return images;
}
