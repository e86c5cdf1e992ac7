#pragma once
// Icons, made from a resource source text (see wIconImage.h): ",0" is the
// first icon group of the program's own file.

#include <memory>
#include <string>

#include "toolkit/wIconImage.h"

namespace toolkit {

class wIcon : public wGdiObject {
public:
    // Raises wIconError (what the image's wIconImageError becomes).
    static std::shared_ptr<wIcon> fromResource(const std::string& source, int width = wDefaultImageSize,
                                               int height = wDefaultImageSize);
    ~wIcon() override;

    HICON handle() const { return static_cast<HICON>(mHandle); }

    int mWidth = 0;
    int mHeight = 0;

private:
    wIcon() = default;
};

}  // namespace toolkit
