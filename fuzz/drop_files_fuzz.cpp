// The platform layer's drop path: any bytes as the global memory block of a
// CF_HDROP medium, read with DragQueryFileW the way the toolkit reads a drop
// (count, each path's length, then each path into a buffer of that length).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return 0;
    if (size > 0) {
        void* bytes = GlobalLock(block);
        std::memcpy(bytes, data, size);
        GlobalUnlock(block);
    }
    auto drop = static_cast<HDROP>(block);

    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && i < 64; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<WCHAR> path(std::size_t(length) + 1, 0xFFFF);
        const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
        if (copied != length || path[copied] != 0) std::abort();
        // A buffer too small is filled and terminated, never overrun.
        if (length > 1) {
            std::vector<WCHAR> shortBuffer(2, 0xFFFF);
            if (DragQueryFileW(drop, i, shortBuffer.data(), 2) != 1 || shortBuffer[1] != 0) std::abort();
        }
    }
    // Past the last path there is nothing.
    if (DragQueryFileW(drop, count, nullptr, 0) != 0) std::abort();
    DragFinish(drop);
    return 0;
}
