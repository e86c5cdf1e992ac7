/*
 * Makes GDI brushes from a colour and a style through CreateBrushIndirect; each brush owns its
 * handle, which the destructor deletes.
 */
#include "toolkit/wBrush.h"

#include "toolkit/bindings.h"
#include "toolkit/wError.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wBrush> wBrush::create(COLORREF color, UINT style) {
    // The hatch field is 0: only the colour and the style are given.
    const LOGBRUSH description{style, color, 0};
    const HBRUSH handle = CreateBrushIndirect(&description);
    if (handle == nullptr) throw wBrushError();
    std::shared_ptr<wBrush> brush(new wBrush);
    brush->mHandle = handle;
    brush->mDeletable = true;
    brush->mColor = color;
    brush->mStyle = style;
    return brush;
}

wBrush::~wBrush() {
    if (mDeletable && mHandle != nullptr) DeleteObject(mHandle);
}

}  // namespace toolkit
