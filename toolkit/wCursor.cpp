/*
 * Wraps cursor handles in shared wCursor objects. System cursors and the shared default are never
 * destroyed, and an owned handle is destroyed unless it is one of the two marker values.
 */
#include "toolkit/wCursor.h"

#include "toolkit/bindings.h"
#include "toolkit/wError.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wCursor> wCursor::fromSystem(LPCWSTR id) {
    const HCURSOR handle = LoadCursorW(nullptr, id);
    if (handle == nullptr) throw wCursorError();
    // System cursors are shared: never destroyed.
    return fromHandle(handle, false);
}

std::shared_ptr<wCursor> wCursor::fromHandle(HCURSOR handle, bool deletable) {
    std::shared_ptr<wCursor> cursor(new wCursor);
    cursor->mHandle = handle;
    cursor->mDeletable = deletable;
    return cursor;
}

wCursor::~wCursor() {
    // kCursorSystem marks the system's default and is no cursor to destroy.
    if (mDeletable && mHandle != nullptr && mHandle != kCursorSystem) DestroyCursor(handle());
}

std::shared_ptr<wCursor> defaultCursor() {
    // Made on first use and then kept among the application's shared objects.
    return sharedGdiObject<wCursor>(kStockDefaultCursor, std::function<std::shared_ptr<wCursor>()>([] {
                                        return wCursor::fromHandle(kCursorAsParent, false);
                                    }));
}

}  // namespace toolkit
