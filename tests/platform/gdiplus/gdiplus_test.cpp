// GDI+: it starts, and refuses every image.

#include <gtest/gtest.h>

#include "platform/gdiplus/gdiplus.h"
#include "platform/shell32/shell32.h"

namespace {

// GdiplusStartup with version 1 succeeds and returns a non-zero token. The later call with version
// 9 passes the same token variable, so the token handed to GdiplusShutdown at the end is whatever
// that refused call leaves in it.
TEST(Gdiplus, StartsButDecodesNoImage) {
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    EXPECT_NE(token, 0u);
    input.GdiplusVersion = 9;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Gdiplus::UnsupportedGdiplusVersion);

    const BYTE png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    IStream* stream = SHCreateMemStream(png, sizeof png);
    // The pointer starts non-null on purpose: the check below then shows that a failed decode sets
    // it to null, rather than leaving it untouched.
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(1);
    EXPECT_NE(GdipCreateBitmapFromStream(stream, &bitmap), Gdiplus::Ok);
    EXPECT_EQ(bitmap, nullptr);
    stream->lpVtbl->Release(stream);

    // Width starts at 99 so the following check proves that a call refused for a null image still
    // writes 0 to its output.
    UINT width = 99;
    EXPECT_NE(GdipGetImageWidth(nullptr, &width), Gdiplus::Ok);
    EXPECT_EQ(width, 0u);
    EXPECT_NE(GdipDisposeImage(nullptr), Gdiplus::Ok);
    GdiplusShutdown(token);
}

}  // namespace
