// gdi32's export table: every function of the library by name.

#include "platform/exports.h"
#include "platform/gdi32/gdi32.h"

// Each entry gives only a name and an address, so ordinal keeps its default 0 and no function is
// exported by ordinal. The table is a function-local static: it is built once, and the span
// returned refers to storage that outlives the call. A gdi32 function added to the layer also
// needs an entry here before a lookup by name can reach it.
std::span<const platform::Export> platform::gdi32Exports() {
    static const Export table[] = {
        {"BitBlt", exportAddress(&::BitBlt)},
        {"CreateBitmap", exportAddress(&::CreateBitmap)},
        {"CreateBrushIndirect", exportAddress(&::CreateBrushIndirect)},
        {"CreateCompatibleBitmap", exportAddress(&::CreateCompatibleBitmap)},
        {"CreateCompatibleDC", exportAddress(&::CreateCompatibleDC)},
        {"CreateDIBSection", exportAddress(&::CreateDIBSection)},
        {"CreateFontIndirectW", exportAddress(&::CreateFontIndirectW)},
        {"CreateSolidBrush", exportAddress(&::CreateSolidBrush)},
        {"DeleteDC", exportAddress(&::DeleteDC)},
        {"DeleteObject", exportAddress(&::DeleteObject)},
        {"GetBitmapBits", exportAddress(&::GetBitmapBits)},
        {"GetBkColor", exportAddress(&::GetBkColor)},
        {"GetBkMode", exportAddress(&::GetBkMode)},
        {"GetCurrentObject", exportAddress(&::GetCurrentObject)},
        {"GetDeviceCaps", exportAddress(&::GetDeviceCaps)},
        {"GetObjectType", exportAddress(&::GetObjectType)},
        {"GetObjectW", exportAddress(&::GetObjectW)},
        {"GetStockObject", exportAddress(&::GetStockObject)},
        {"GetTextColor", exportAddress(&::GetTextColor)},
        {"GetTextExtentPoint32W", exportAddress(&::GetTextExtentPoint32W)},
        {"GetTextMetricsW", exportAddress(&::GetTextMetricsW)},
        {"SelectObject", exportAddress(&::SelectObject)},
        {"SetBitmapBits", exportAddress(&::SetBitmapBits)},
        {"SetBkColor", exportAddress(&::SetBkColor)},
        {"SetBkMode", exportAddress(&::SetBkMode)},
        {"SetTextColor", exportAddress(&::SetTextColor)},
        {"TextOutW", exportAddress(&::TextOutW)},
    };
    return table;
}
