#pragma once
// Images decoded by GDI+ from encoded bytes (PNG, BMP...), turned into a
// 32-bit top-down bitmap.

#include <memory>
#include <string_view>

#include "toolkit/wBitmap.h"

namespace toolkit {

class wImage {
public:
    // Raises wImageError when GDI+ cannot decode the bytes.
    static std::shared_ptr<wImage> fromBytes(std::string_view bytes);

    std::shared_ptr<wBitmap> mBitmap;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace toolkit
