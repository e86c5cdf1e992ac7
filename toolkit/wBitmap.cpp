/*
 * Wraps GDI bitmaps in shared wBitmap objects. create makes a screen-compatible bitmap and hands
 * it to fromHandle as owned, fromHandle reads the size from the bitmap itself, and the destructor
 * deletes only owned handles.
 */
#include "toolkit/wBitmap.h"

#include "toolkit/bindings.h"
#include "toolkit/wError.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wBitmap> wBitmap::create(int width, int height) {
    HDC screen = GetDC(nullptr);
    const HBITMAP handle = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (handle == nullptr) throw wBitmapError();
    std::shared_ptr<wBitmap> bitmap = fromHandle(handle, true);
    // The requested size is set over whatever GetObjectW reported.
    bitmap->mWidth = width;
    bitmap->mHeight = height;
    return bitmap;
}

std::shared_ptr<wBitmap> wBitmap::fromHandle(HBITMAP handle, bool deletable) {
    if (handle == nullptr) throw wBitmapError();
    std::shared_ptr<wBitmap> bitmap(new wBitmap);
    bitmap->mHandle = handle;
    bitmap->mDeletable = deletable;
    BITMAP info{};
    // When GetObjectW fails, the size stays 0 by 0.
    if (GetObjectW(handle, sizeof info, &info) != 0) {
        bitmap->mWidth = info.bmWidth;
        bitmap->mHeight = info.bmHeight;
    }
    return bitmap;
}

wBitmap::~wBitmap() {
    if (mDeletable && mHandle != nullptr) DeleteObject(mHandle);
}

}  // namespace toolkit
