#pragma once
// gdiplus: the flat GDI+ entry points that the toolkit binds, declared by us.
// GDI+ decodes image data for bitmaps and icons on Windows. No image of this
// system passes through it (icons are read by CreateIconFromResourceEx), so
// the layer starts and shuts down GDI+ and answers every image call with a
// failure status.

#include "platform/ole32/ole32.h"
#include "platform/win32_types.h"

#define WINGDIPAPI WINAPI

// Types live in namespace Gdiplus, as on Windows, so that names like Ok stay
// out of the global namespace.
namespace Gdiplus {

enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

using PixelFormat = INT;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr UINT ImageLockModeRead = 1;
inline constexpr UINT ImageLockModeWrite = 2;

struct GpImage;
struct GpBitmap;
struct GpRect {
    INT X;
    INT Y;
    INT Width;
    INT Height;
};
struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    Gdiplus::PixelFormat PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

using DebugEventProc = void(WINAPI*)(int level, CHAR* message);
struct GdiplusStartupInput {
    UINT GdiplusVersion;  // 1
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};
struct GdiplusStartupOutput {
    void* NotificationHook;
    void* NotificationUnhook;
};

}  // namespace Gdiplus

using GpStatus = Gdiplus::Status;
using GpImage = Gdiplus::GpImage;
using GpBitmap = Gdiplus::GpBitmap;
using GpRect = Gdiplus::GpRect;
using Gdiplus::BitmapData;
using Gdiplus::GdiplusStartupInput;
using Gdiplus::GdiplusStartupOutput;

extern "C" {

GpStatus WINGDIPAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void WINGDIPAPI GdiplusShutdown(ULONG_PTR token);
GpStatus WINGDIPAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus WINGDIPAPI GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus WINGDIPAPI GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus WINGDIPAPI GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, Gdiplus::PixelFormat format,
                                       BitmapData* data);
GpStatus WINGDIPAPI GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image);

}  // extern "C"
