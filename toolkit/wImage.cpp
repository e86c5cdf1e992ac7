/*
 * Decodes encoded image bytes with GDI+ into a 32-bit top-down DIB section held by a wBitmap.
 * fromBytes starts GDI+ when needed and wraps the bytes in a memory stream from shlwapi. It
 * decodes the stream into a GDI+ bitmap, copies its rows as 32bpp ARGB into the section, and
 * returns the section with its width and height. Each failure along the way raises wImageError,
 * and once decoding succeeds the GDI+ bitmap is disposed on every exit.
 */
#include "toolkit/wImage.h"

#include <cstring>

#include "toolkit/bindings.h"
#include "toolkit/wError.h"

namespace toolkit {
using namespace api;

namespace {

// Turns a GetProcAddress result into the typed function pointer Function, passing through the
// generic function-pointer type void(*)() on the way.
template <typename Function>
Function functionOf(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// GDI+ is started once, on first use, and left running.
bool startGdiplus() {
    // Stays false after a failed startup, so the next call tries again.
    static bool started = false;
    if (!started) {
        ULONG_PTR token = 0;
        const GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
        started = GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }
    return started;
}

// A memory stream over the bytes, from shlwapi (loaded on first use, kept).
IStream* memoryStream(std::string_view bytes) {
    // Loaded once when the static is initialised; a null result stays null, so every later call
    // also returns null.
    static HMODULE shlwapi = LoadLibraryW(u"shlwapi.dll");
    if (shlwapi == nullptr) return nullptr;
    auto create = functionOf<decltype(&::SHCreateMemStream)>(GetProcAddress(shlwapi, "SHCreateMemStream"));
    if (create == nullptr) return nullptr;
    return create(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
}

}  // namespace

std::shared_ptr<wImage> wImage::fromBytes(std::string_view bytes) {
    if (!startGdiplus()) throw wImageError();
    IStream* stream = memoryStream(bytes);
    if (stream == nullptr) throw wImageError();
    GpBitmap* decoded = nullptr;
    const GpStatus status = GdipCreateBitmapFromStream(stream, &decoded);
    stream->lpVtbl->Release(stream);
    if (status != Gdiplus::Ok || decoded == nullptr) throw wImageError();

    // Disposes the decoded bitmap on every exit from here on, including each throw below.
    struct Disposer {
        GpBitmap* bitmap;
        ~Disposer() { GdipDisposeImage(reinterpret_cast<GpImage*>(bitmap)); }
    } disposer{decoded};

    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(reinterpret_cast<GpImage*>(decoded), &width);
    GdipGetImageHeight(reinterpret_cast<GpImage*>(decoded), &height);
    if (width == 0 || height == 0) throw wImageError();

    // A 32-bit top-down section receives the decoded ARGB rows.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes the section top-down, so row 0 is the top row, as it is in the GDI+
    // lock.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section == nullptr || pixels == nullptr) throw wImageError();
    std::shared_ptr<wBitmap> bitmap = wBitmap::fromHandle(section, true);

    const GpRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    BitmapData data{};
    if (GdipBitmapLockBits(decoded, &all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok)
        throw wImageError();
    // The section's rows are exactly width*4 bytes apart, while the locked rows step by Stride.
    // For example, width 3 puts destination row 1 at byte 12, with its source at Scan0 plus one
    // Stride.
    for (UINT row = 0; row < height; ++row)
        std::memcpy(static_cast<BYTE*>(pixels) + static_cast<std::size_t>(row) * width * 4,
                    static_cast<const BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(row) * data.Stride,
                    static_cast<std::size_t>(width) * 4);
    GdipBitmapUnlockBits(decoded, &data);

    auto image = std::make_shared<wImage>();
    image->mBitmap = std::move(bitmap);
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    return image;
}

}  // namespace toolkit
