#pragma once
// Brushes: a colour and a style.

#include <memory>

#include "toolkit/wGdiObject.h"

namespace toolkit {

class wBrush : public wGdiObject {
public:
    // CreateBrushIndirect with the colour and style; raises wBrushError.
    static std::shared_ptr<wBrush> create(COLORREF color, UINT style = BS_SOLID);
    ~wBrush() override;

    HBRUSH handle() const { return static_cast<HBRUSH>(mHandle); }

    COLORREF mColor = 0;
    UINT mStyle = BS_SOLID;

private:
    wBrush() = default;
};

}  // namespace toolkit
