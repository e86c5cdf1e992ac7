#pragma once
// An icon image read from a module's resources, named by a source text:
// "path,index" picks an icon group, "path:index" a cursor group. An index of
// 0 or more counts groups in resource order from 0; -N picks the group whose
// id is N. An empty path stands for the program's own file.

#include <memory>
#include <string>

#include "toolkit/wGdiObject.h"

namespace toolkit {

inline constexpr int wDefaultImageSize = -2147483648;

class wIconImage : public wGdiObject {
public:
    // Raises wIconImageError. A negative or default width or height takes
    // the chosen image's own.
    static std::shared_ptr<wIconImage> fromResource(const std::string& source, int width = wDefaultImageSize,
                                                    int height = wDefaultImageSize);
    ~wIconImage() override;

    HICON handle() const { return static_cast<HICON>(mHandle); }

    bool mIsIcon = true;
    int mWidth = 0;
    int mHeight = 0;

private:
    wIconImage() = default;
};

}  // namespace toolkit
