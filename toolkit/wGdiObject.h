#pragma once
// What every GDI wrapper (font, brush, cursor, icon, bitmap) shares: the
// handle and whether the wrapper deletes it when it goes.

#include <functional>
#include <memory>

#include "platform/win32.h"

namespace toolkit {

class wGdiObject {
public:
    wGdiObject(const wGdiObject&) = delete;
    wGdiObject& operator=(const wGdiObject&) = delete;
    virtual ~wGdiObject() = default;

    HANDLE mHandle = nullptr;
    bool mDeletable = false;

protected:
    wGdiObject() = default;
    wGdiObject(HANDLE handle, bool deletable) : mHandle(handle), mDeletable(deletable) {}
};

// Entry `index` of the application's shared objects, made by `make` on first
// use; the sequence is lengthened when it is shorter.
std::shared_ptr<wGdiObject> sharedGdiObject(std::size_t index,
                                            const std::function<std::shared_ptr<wGdiObject>()>& make);

template <typename Kind>
std::shared_ptr<Kind> sharedGdiObject(std::size_t index, const std::function<std::shared_ptr<Kind>()>& make) {
    return std::static_pointer_cast<Kind>(
        sharedGdiObject(index, std::function<std::shared_ptr<wGdiObject>()>([&] { return make(); })));
}

inline constexpr std::size_t kStockDefaultFont = 0;
inline constexpr std::size_t kStockDefaultCursor = 26;
inline constexpr std::size_t kStockHandCursor = 32;

}  // namespace toolkit
