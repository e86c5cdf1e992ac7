// gdi32: the object table (fonts, brushes, pens, bitmaps), stock objects,
// system colours and fonts, device contexts and text measurement.

#include <cstring>
#include <unordered_map>
#include <variant>

#include "platform/display/backend.h"
#include "platform/gdi32/gdi_state.h"
#include "platform/reset.h"
#include "platform/user32/user32.h"

namespace platform {
namespace {

// One slot of the object table. The variant holds whichever kind of object the handle names, and
// stock marks entries that DeleteObject reports as deleted without removing and that
// resetGdiObjects keeps.
struct GdiEntry {
    std::variant<FontObject, BrushObject, PenObject, BitmapObject> object;
    bool stock = false;
};

// All handle-keyed state of the layer, reached only through tables(), which builds the single
// instance on first use. Objects and DCs draw handles from one sequence, so a key of dcs is never
// also a key of objects.
struct GdiTables {
    std::unordered_map<HGDIOBJ, GdiEntry> objects;
    std::unordered_map<HDC, DeviceContext> dcs;
    std::unordered_map<int, HGDIOBJ> stock;           // GetStockObject index -> handle
    std::unordered_map<int, HBRUSH> sysColorBrushes;  // COLOR_* -> handle
    HBITMAP defaultBitmap = nullptr;                  // 1x1 monochrome of new memory DCs
};

GdiTables& tables() {
    static GdiTables instance;
    return instance;
}

// Hands out handles from one counter that starts at the value below and steps by 4. Every object
// and DC therefore gets a distinct value, and because the counter never goes back, a value is not
// reused after its object is deleted.
void* nextGdiHandle() {
    static ULONG_PTR next = 0x01000004;
    ULONG_PTR handle = next;
    next += 4;
    return reinterpret_cast<void*>(handle);
}

HGDIOBJ addObject(GdiEntry entry) {
    HGDIOBJ handle = nextGdiHandle();
    tables().objects.emplace(handle, std::move(entry));
    return handle;
}

GdiEntry* findEntry(HGDIOBJ handle) {
    auto it = tables().objects.find(handle);
    return it == tables().objects.end() ? nullptr : &it->second;
}

// Builds a logical font with only height, weight, charset, quality and face set; every other field
// stays zero. The loop copies at most LF_FACESIZE - 1 units, so the zeroed last slot always ends
// the name.
LOGFONTW makeFont(LONG height, LONG weight, const char16_t* face) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = 5;  // CLEARTYPE_QUALITY
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    return font;
}

// Creates a stock object on its first request and returns the cached handle afterwards, so every
// call with one index yields the same handle. An index outside the switch returns nullptr and
// caches nothing.
HGDIOBJ stockObject(int index) {
    GdiTables& t = tables();
    if (auto it = t.stock.find(index); it != t.stock.end()) return it->second;
    GdiEntry entry;
    entry.stock = true;
    switch (index) {
    case WHITE_BRUSH:
        entry.object = BrushObject{LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0}};
        break;
    case LTGRAY_BRUSH:
        entry.object = BrushObject{LOGBRUSH{BS_SOLID, RGB(192, 192, 192), 0}};
        break;
    case GRAY_BRUSH:
        entry.object = BrushObject{LOGBRUSH{BS_SOLID, RGB(128, 128, 128), 0}};
        break;
    case DKGRAY_BRUSH:
        entry.object = BrushObject{LOGBRUSH{BS_SOLID, RGB(64, 64, 64), 0}};
        break;
    case BLACK_BRUSH:
        entry.object = BrushObject{LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0}};
        break;
    case NULL_BRUSH:
        entry.object = BrushObject{LOGBRUSH{BS_NULL, 0, 0}};
        break;
    case WHITE_PEN:
        entry.object = PenObject{RGB(255, 255, 255)};
        break;
    case BLACK_PEN:
        entry.object = PenObject{RGB(0, 0, 0)};
        break;
    case NULL_PEN:
        entry.object = PenObject{0};
        break;
    case SYSTEM_FONT:
        entry.object = FontObject{systemFont()};
        break;
    case DEFAULT_GUI_FONT:
        entry.object = FontObject{defaultGuiFont()};
        break;
    default:
        return nullptr;
    }
    HGDIOBJ handle = addObject(std::move(entry));
    t.stock.emplace(index, handle);
    return handle;
}

// The colours of a standard Windows 10 desktop scheme.
constexpr COLORREF kSysColors[] = {RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
                                   RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
                                   RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
                                   RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
                                   RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
                                   RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
                                   RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
                                   RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240)};

// Lazily makes the 1x1 monochrome bitmap that a fresh memory DC holds. Its stride of 2 matches the
// word-aligned row width GetObjectW computes for plain bitmaps, ((1 * 1 + 15) / 16) * 2 = 2 bytes,
// so storage holds exactly one row.
HBITMAP defaultBitmap() {
    GdiTables& t = tables();
    if (!t.defaultBitmap) {
        BitmapObject mono;
        mono.width = mono.height = 1;
        mono.bitsPerPixel = 1;
        mono.stride = 2;
        mono.storage.assign(2, 0);
        // Marked stock so that resetGdiObjects keeps it and DeleteObject never removes it; the
        // handle cached in defaultBitmap therefore stays valid.
        GdiEntry entry{mono, true};
        t.defaultBitmap = static_cast<HBITMAP>(addObject(std::move(entry)));
    }
    return t.defaultBitmap;
}

}  // namespace

// ---- Lookups ---------------------------------------------------------------------

FontObject* findFont(HGDIOBJ handle) {
    // Returns null both for an unknown handle and for a handle of another kind, so callers need
    // not check the type first.
    GdiEntry* e = findEntry(handle);
    return e ? std::get_if<FontObject>(&e->object) : nullptr;
}

BrushObject* findBrush(HGDIOBJ handle) {
    GdiEntry* e = findEntry(handle);
    return e ? std::get_if<BrushObject>(&e->object) : nullptr;
}

BitmapObject* findBitmap(HGDIOBJ handle) {
    GdiEntry* e = findEntry(handle);
    return e ? std::get_if<BitmapObject>(&e->object) : nullptr;
}

DeviceContext* findDC(HDC dc) {
    auto it = tables().dcs.find(dc);
    return it == tables().dcs.end() ? nullptr : &it->second;
}

HBITMAP createBitmapObject(BitmapObject bitmap) {
    GdiEntry entry{std::move(bitmap), false};
    return static_cast<HBITMAP>(addObject(std::move(entry)));
}

// Builds a DC for drawing on a window, and surface falls back to the window itself when none is
// given. The DC starts with the system font, the white brush and the black pen. It is not a memory
// DC, so SelectObject refuses any bitmap for it.
HDC createWindowDC(HWND window, HWND surface, POINT origin) {
    DeviceContext context;
    context.window = window;
    context.surface = surface ? surface : window;
    context.origin = origin;
    context.font = static_cast<HFONT>(stockObject(SYSTEM_FONT));
    context.brush = static_cast<HBRUSH>(stockObject(WHITE_BRUSH));
    context.pen = static_cast<HPEN>(stockObject(BLACK_PEN));
    HDC dc = static_cast<HDC>(nextGdiHandle());
    tables().dcs.emplace(dc, context);
    return dc;
}

// Marks the DC's bitmap as free before the DC goes. Otherwise DeleteObject would keep refusing
// that bitmap, because its selectedInto would still name the removed DC.
void deleteDC(HDC dc) {
    DeviceContext* context = findDC(dc);
    if (!context) return;
    if (BitmapObject* bitmap = findBitmap(context->bitmap)) bitmap->selectedInto = nullptr;
    tables().dcs.erase(dc);
}

// Resolves a brush to a solid colour. False means there is nothing to paint: the brush has the
// null style or the handle is unknown.
bool brushColor(HBRUSH brush, COLORREF* color) {
    // Small values are system-colour indices plus one, as window classes give them; 1 through 31
    // covers the 31 entries of kSysColors. For example, (HBRUSH)6 yields sysColor(5).
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
    if (value >= 1 && value <= 31) {  // (HBRUSH)(COLOR_x + 1) in a class
        *color = sysColor(static_cast<int>(value - 1));
        return true;
    }
    BrushObject* b = findBrush(brush);
    if (!b || b->log.lbStyle == BS_NULL) return false;
    *color = b->log.lbColor;
    return true;
}

// Falls back to the system font when the DC is unknown or its font handle no longer names a font,
// for example after a selected font was deleted.
LOGFONTW dcFont(HDC dc) {
    DeviceContext* context = findDC(dc);
    FontObject* font = context ? findFont(context->font) : nullptr;
    return font ? font->log : systemFont();
}

LOGFONTW systemMessageFont() { return makeFont(-12, FW_NORMAL, u"Segoe UI"); }
LOGFONTW systemStatusFont() { return makeFont(-12, FW_NORMAL, u"Segoe UI"); }
LOGFONTW defaultGuiFont() { return makeFont(-11, FW_NORMAL, u"MS Shell Dlg"); }
LOGFONTW systemFont() { return makeFont(16, FW_BOLD, u"System"); }

// Indices outside the table give 0, which reads as black.
COLORREF sysColor(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
    return kSysColors[index];
}

// Makes one brush per colour index on first request and caches it. It is marked stock, so
// DeleteObject on it succeeds without removing it, and later calls return the same handle.
// Out-of-range indices give nullptr.
HBRUSH sysColorBrush(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return nullptr;
    GdiTables& t = tables();
    if (auto it = t.sysColorBrushes.find(index); it != t.sysColorBrushes.end()) return it->second;
    GdiEntry entry{BrushObject{LOGBRUSH{BS_SOLID, sysColor(index), 0}}, true};
    HBRUSH brush = static_cast<HBRUSH>(addObject(std::move(entry)));
    t.sysColorBrushes.emplace(index, brush);
    return brush;
}

// Drops every non-stock object and every DC. Stock entries survive, so the caches of stock
// objects, system-colour brushes and the default bitmap keep pointing at live handles.
void resetGdiObjects() {
    GdiTables& t = tables();
    std::erase_if(t.objects, [](const auto& item) { return !item.second.stock; });
    t.dcs.clear();
    // With all DCs gone, a surviving bitmap that was selected into one must no longer count as
    // selected. Otherwise SelectObject would refuse it for the next memory DC.
    for (auto& [handle, entry] : t.objects)
        if (auto* bitmap = std::get_if<BitmapObject>(&entry.object)) bitmap->selectedInto = nullptr;
}

}  // namespace platform

using namespace platform;

// ---- Objects ---------------------------------------------------------------------------

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
    // Copies the caller's font and forces the last face-name unit to zero, so a face name that
    // fills the whole array still ends inside it.
    if (!font) return nullptr;
    FontObject object{*font};
    object.log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(addObject(GdiEntry{object, false}));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
    // Hatched and pattern styles are refused with nullptr along with a null pointer; only solid
    // and null brushes are made.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
    return static_cast<HBRUSH>(addObject(GdiEntry{BrushObject{*brush}, false}));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    LOGBRUSH brush{BS_SOLID, color, 0};
    return CreateBrushIndirect(&brush);
}

HGDIOBJ WINAPI GetStockObject(int index) { return stockObject(index); }

// DCs are looked up before objects, and a handle found in neither gives 0. Any table entry that is
// not a font, brush or pen is a bitmap.
DWORD WINAPI GetObjectType(HGDIOBJ object) {
    if (DeviceContext* dc = findDC(static_cast<HDC>(object))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
    GdiEntry* e = findEntry(object);
    if (!e) return 0;
    if (std::holds_alternative<FontObject>(e->object)) return OBJ_FONT;
    if (std::holds_alternative<BrushObject>(e->object)) return OBJ_BRUSH;
    if (std::holds_alternative<PenObject>(e->object)) return OBJ_PEN;
    return OBJ_BITMAP;
}

// Returns the number of bytes written. With a null buffer it returns the full size of the
// description, so a caller can ask for the size first. A short buffer receives the first size
// bytes and that count. Pens and unknown handles give 0.
int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    GdiEntry* e = findEntry(object);
    if (!e || size < 0) return 0;
    auto copyOut = [&](const void* data, int full) {
        if (!buffer) return full;
        int count = std::min(size, full);
        std::memcpy(buffer, data, static_cast<std::size_t>(count));
        return count;
    };
    if (auto* font = std::get_if<FontObject>(&e->object)) return copyOut(&font->log, sizeof(LOGFONTW));
    if (auto* brush = std::get_if<BrushObject>(&e->object)) return copyOut(&brush->log, sizeof(LOGBRUSH));
    if (auto* bitmap = std::get_if<BitmapObject>(&e->object)) {
        DIBSECTION section{};
        section.dsBm.bmType = 0;
        section.dsBm.bmWidth = bitmap->width;
        section.dsBm.bmHeight = bitmap->height;
        // DIB sections report their own stride, and other bitmaps report rows padded to 16 bits.
        // For example, width 10 at 24 bits gives (240 + 15) / 16 = 15 words, which is 30 bytes.
        section.dsBm.bmWidthBytes =
            bitmap->dibSection ? bitmap->stride : ((bitmap->width * bitmap->bitsPerPixel + 15) / 16) * 2;
        section.dsBm.bmPlanes = 1;
        section.dsBm.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
        section.dsBm.bmBits = bitmap->dibSection ? bitmap->storage.data() : nullptr;
        // The full DIBSECTION is written only for a DIB section, and only if the buffer can hold
        // it or no buffer is given. Every other case returns just the BITMAP part.
        if (bitmap->dibSection && (size >= static_cast<int>(sizeof(DIBSECTION)) || !buffer)) {
            section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            section.dsBmih.biWidth = bitmap->width;
            // A negative height marks top-down rows, following the BITMAPINFOHEADER convention.
            section.dsBmih.biHeight = bitmap->topDown ? -bitmap->height : bitmap->height;
            section.dsBmih.biPlanes = 1;
            section.dsBmih.biBitCount = static_cast<WORD>(bitmap->bitsPerPixel);
            section.dsBmih.biSizeImage = static_cast<DWORD>(bitmap->stride * bitmap->height);
            return copyOut(&section, sizeof(DIBSECTION));
        }
        return copyOut(&section.dsBm, sizeof(BITMAP));
    }
    return 0;
}

// Stock objects report success and stay in the table. A bitmap still selected into a DC is refused
// and stays until that DC is deleted or selects another bitmap.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    GdiEntry* e = findEntry(object);
    if (!e) return FALSE;
    if (e->stock) return TRUE;
    if (auto* bitmap = std::get_if<BitmapObject>(&e->object); bitmap && bitmap->selectedInto) return FALSE;
    tables().objects.erase(object);
    return TRUE;
}

// ---- Device contexts ---------------------------------------------------------------------

HDC WINAPI CreateCompatibleDC(HDC) {
    // Memory DCs take the same default font, brush and pen as window DCs and start with the shared
    // 1x1 default bitmap. They have no window, so TextOutW on one draws nothing.
    DeviceContext context;
    context.memory = true;
    context.font = static_cast<HFONT>(stockObject(SYSTEM_FONT));
    context.brush = static_cast<HBRUSH>(stockObject(WHITE_BRUSH));
    context.pen = static_cast<HPEN>(stockObject(BLACK_PEN));
    context.bitmap = defaultBitmap();
    HDC dc = static_cast<HDC>(nextGdiHandle());
    tables().dcs.emplace(dc, context);
    return dc;
}

BOOL WINAPI DeleteDC(HDC dc) {
    if (!findDC(dc)) return FALSE;
    deleteDC(dc);
    return TRUE;
}

// Puts the object into the slot of its kind and returns the handle that was there. Null means the
// DC or the object is unknown, or a bitmap could not be selected.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = findDC(dc);
    GdiEntry* e = findEntry(object);
    if (!context || !e) return nullptr;
    HGDIOBJ previous = nullptr;
    if (std::holds_alternative<FontObject>(e->object)) {
        previous = context->font;
        context->font = static_cast<HFONT>(object);
    } else if (std::holds_alternative<BrushObject>(e->object)) {
        previous = context->brush;
        context->brush = static_cast<HBRUSH>(object);
    } else if (std::holds_alternative<PenObject>(e->object)) {
        previous = context->pen;
        context->pen = static_cast<HPEN>(object);
    } else {
        // A bitmap goes into one memory DC at a time.
        auto& bitmap = std::get<BitmapObject>(e->object);
        if (!context->memory || (bitmap.selectedInto && bitmap.selectedInto != dc)) return nullptr;
        previous = context->bitmap;
        // The old bitmap is released before the new one is marked. Selecting the bitmap a DC
        // already holds therefore leaves it marked as selected into that DC.
        if (BitmapObject* old = findBitmap(context->bitmap)) old->selectedInto = nullptr;
        bitmap.selectedInto = dc;
        context->bitmap = static_cast<HBITMAP>(object);
    }
    return previous;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    DeviceContext* context = findDC(dc);
    if (!context) return nullptr;
    switch (type) {
    case OBJ_FONT:
        return context->font;
    case OBJ_BRUSH:
        return context->brush;
    case OBJ_PEN:
        return context->pen;
    case OBJ_BITMAP:
        return context->bitmap;
    default:
        return nullptr;
    }
}

// Screen size and DPI come from the installed display backend, and colour depth is fixed at 32
// bits in one plane. Unknown DCs and unlisted indices give 0.
int WINAPI GetDeviceCaps(HDC dc, int index) {
    if (!findDC(dc)) return 0;
    DisplayBackend& backend = displayBackend();
    switch (index) {
    case HORZRES:
        return backend.screenSize().cx;
    case VERTRES:
        return backend.screenSize().cy;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return backend.dpi();
    default:
        return 0;
    }
}

// An unknown DC gives CLR_INVALID and changes nothing; otherwise the previous colour is returned.
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* context = findDC(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->backgroundColor;
    context->backgroundColor = color;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    DeviceContext* context = findDC(dc);
    return context ? context->backgroundColor : CLR_INVALID;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* context = findDC(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->textColor;
    context->textColor = color;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    DeviceContext* context = findDC(dc);
    return context ? context->textColor : CLR_INVALID;
}

// A mode other than OPAQUE or TRANSPARENT is refused with 0 and leaves the current mode in place.
int WINAPI SetBkMode(HDC dc, int mode) {
    DeviceContext* context = findDC(dc);
    if (!context || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC dc) {
    DeviceContext* context = findDC(dc);
    return context ? context->backgroundMode : 0;
}

// ---- Text --------------------------------------------------------------------------------

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
    // A zero length with a null text pointer is allowed and measures an empty line. Even then, the
    // reported height is the font's line height.
    if (!findDC(dc) || !size || (length > 0 && !text) || length < 0) return FALSE;
    const LOGFONTW font = dcFont(dc);
    TextExtent extent =
        displayBackend().measureLine(font, std::u16string_view(text ? text : u"", static_cast<std::size_t>(length)));
    size->cx = extent.width;
    size->cy = displayBackend().lineHeight(font);
    return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    if (!findDC(dc) || !metrics) return FALSE;
    const LOGFONTW font = dcFont(dc);
    DisplayBackend& backend = displayBackend();
    *metrics = TEXTMETRICW{};
    const FontMetrics measured = backend.fontMetrics(font);
    metrics->tmHeight = backend.lineHeight(font);
    metrics->tmAscent = measured.ascent;
    // Descent is derived so that ascent plus descent equals the height. A line height of 16 with
    // an ascent of 13 gives a descent of 3.
    metrics->tmDescent = metrics->tmHeight - measured.ascent;
    metrics->tmAveCharWidth = measured.averageWidth;
    metrics->tmMaxCharWidth = measured.maxWidth;
    metrics->tmWeight = font.lfWeight;
    metrics->tmItalic = font.lfItalic;
    metrics->tmUnderlined = font.lfUnderline;
    metrics->tmStruckOut = font.lfStrikeOut;
    metrics->tmCharSet = font.lfCharSet;
    metrics->tmPitchAndFamily = font.lfPitchAndFamily;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = backend.dpi();
    return TRUE;
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
    DeviceContext* context = findDC(dc);
    if (!context || length < 0 || (length > 0 && !text)) return FALSE;
    // A DC without a window, such as a memory DC, has nowhere to draw, so the text is accepted and
    // dropped. An empty string likewise succeeds without drawing.
    if (!context->window || length == 0) return TRUE;
    const LOGFONTW font = dcFont(dc);
    std::u16string_view line(text, static_cast<std::size_t>(length));
    TextExtent extent = displayBackend().measureLine(font, line);
    // The box spans the measured width and one line height from (x, y). A transparent background
    // mode passes no background colour, so only the glyphs are drawn.
    const RECT box{x, y, x + extent.width, y + displayBackend().lineHeight(font)};
    const COLORREF background = context->backgroundColor;
    displayBackend().drawText(context->surface, onSurface(*context, box), line, font, context->textColor,
                              context->backgroundMode == OPAQUE ? &background : nullptr);
    return TRUE;
}
