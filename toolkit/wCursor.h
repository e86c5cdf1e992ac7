#pragma once
// Cursors. A window's cursor with handle 0 means "as the parent", handle -1
// means "the system's default"; any other handle is set over the window.

#include <memory>

#include "toolkit/wGdiObject.h"

namespace toolkit {

inline const HCURSOR kCursorAsParent = nullptr;
inline const HCURSOR kCursorSystem = reinterpret_cast<HCURSOR>(static_cast<LONG_PTR>(-1));

class wCursor : public wGdiObject {
public:
    // A system cursor (LoadCursorW with no module), shared, never deleted.
    // Raises wCursorError when the system has none of that id.
    static std::shared_ptr<wCursor> fromSystem(LPCWSTR id);
    // Wraps a handle; `deletable` hands it over to the wrapper.
    static std::shared_ptr<wCursor> fromHandle(HCURSOR handle, bool deletable);
    ~wCursor() override;

    HCURSOR handle() const { return static_cast<HCURSOR>(mHandle); }

    int mWidth = 0;
    int mHeight = 0;
    POINT mHotspot{0, 0};
    bool mIconResource = false;

private:
    wCursor() = default;
};

// The shared default cursor (entry 26 of the application's shared objects):
// handle 0, "as the parent".
std::shared_ptr<wCursor> defaultCursor();

}  // namespace toolkit
