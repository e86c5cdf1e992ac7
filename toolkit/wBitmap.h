#pragma once
// Device-dependent bitmaps.

#include <memory>

#include "toolkit/wGdiObject.h"

namespace toolkit {

class wBitmap : public wGdiObject {
public:
    // A bitmap compatible with the screen; raises wBitmapError.
    static std::shared_ptr<wBitmap> create(int width, int height);
    // Wraps a handle; `deletable` hands it over to the wrapper.
    static std::shared_ptr<wBitmap> fromHandle(HBITMAP handle, bool deletable);
    ~wBitmap() override;

    HBITMAP handle() const { return static_cast<HBITMAP>(mHandle); }

    int mWidth = 0;
    int mHeight = 0;

private:
    wBitmap() = default;
};

}  // namespace toolkit
