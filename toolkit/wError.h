#pragma once
// The toolkit's error types, one per kind of object it creates. Each carries
// its own type name, so the error box shows "message [wFontError]".

#include <string>

#include "runtime/errors.h"

namespace toolkit {

// Window creation: "<class> class register failure", "<class> window creation failed".
class wError : public stegdrop::Error {
public:
    explicit wError(const std::string& message) : Error("wError", message) {}
};

#define TOOLKIT_CREATION_ERROR(Type, Kind)                \
    class Type : public stegdrop::Error {                 \
    public:                                               \
        Type() : Error(#Type, Kind " creation failed") {} \
    };

TOOLKIT_CREATION_ERROR(wFontError, "wFont")
TOOLKIT_CREATION_ERROR(wBrushError, "wBrush")
TOOLKIT_CREATION_ERROR(wCursorError, "wCursor")
TOOLKIT_CREATION_ERROR(wIconError, "wIcon")
TOOLKIT_CREATION_ERROR(wIconImageError, "wIconImage")
TOOLKIT_CREATION_ERROR(wBitmapError, "wBitmap")
TOOLKIT_CREATION_ERROR(wImageError, "wImage")
TOOLKIT_CREATION_ERROR(wDataObjectError, "wDataObject")

#undef TOOLKIT_CREATION_ERROR

}  // namespace toolkit
