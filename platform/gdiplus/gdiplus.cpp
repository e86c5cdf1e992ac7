// gdiplus: start-up and shutdown work; no image is ever made, so every call
// on an image refuses its argument.

#include "platform/gdiplus/gdiplus.h"

#include <atomic>

#include "platform/exports.h"

using namespace Gdiplus;

namespace {

// Counts successful starts, and each new value becomes that start's token, so tokens run 1, 2, 3
// and on. Shutdown never lowers it.
std::atomic<int> startups{0};

}  // namespace

extern "C" {

GpStatus WINGDIPAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (token == nullptr || input == nullptr) return InvalidParameter;
    // Only versions 1 through 3 are accepted.
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
    // Without the background thread the caller must hook notifications; this
    // layer has none to give.
    if (input->SuppressBackgroundThread && output == nullptr) return InvalidParameter;
    // Both notification hooks are handed back as null.
    if (output != nullptr) *output = GdiplusStartupOutput{nullptr, nullptr};
    *token = static_cast<ULONG_PTR>(++startups);
    return Ok;
}

// Does nothing, so the start count stays above zero once any start-up has succeeded.
void WINGDIPAPI GdiplusShutdown(ULONG_PTR) {}

// Clears the out-pointer before any check, so a caller sees null on every failure. After any
// start-up, every stream is answered as an unknown format.
GpStatus WINGDIPAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    if (bitmap != nullptr) *bitmap = nullptr;
    if (stream == nullptr || bitmap == nullptr) return InvalidParameter;
    if (startups == 0) return GdiplusNotInitialized;
    return UnknownImageFormat;
}

GpStatus WINGDIPAPI GdipGetImageWidth(GpImage*, UINT* width) {
    if (width != nullptr) *width = 0;
    return InvalidParameter;
}

GpStatus WINGDIPAPI GdipGetImageHeight(GpImage*, UINT* height) {
    if (height != nullptr) *height = 0;
    return InvalidParameter;
}

GpStatus WINGDIPAPI GdipBitmapLockBits(GpBitmap*, const GpRect*, UINT, PixelFormat, BitmapData*) {
    return InvalidParameter;
}

GpStatus WINGDIPAPI GdipBitmapUnlockBits(GpBitmap*, BitmapData*) { return InvalidParameter; }

GpStatus WINGDIPAPI GdipDisposeImage(GpImage*) { return InvalidParameter; }

}  // extern "C"

namespace platform {

// Names and addresses of the flat entry points, listed in name order.
std::span<const Export> gdiplusExports() {
    static const Export table[] = {
        {"GdipBitmapLockBits", exportAddress(GdipBitmapLockBits)},
        {"GdipBitmapUnlockBits", exportAddress(GdipBitmapUnlockBits)},
        {"GdipCreateBitmapFromStream", exportAddress(GdipCreateBitmapFromStream)},
        {"GdipDisposeImage", exportAddress(GdipDisposeImage)},
        {"GdipGetImageHeight", exportAddress(GdipGetImageHeight)},
        {"GdipGetImageWidth", exportAddress(GdipGetImageWidth)},
        {"GdiplusShutdown", exportAddress(GdiplusShutdown)},
        {"GdiplusStartup", exportAddress(GdiplusStartup)},
    };
    return table;
}

}  // namespace platform
