#pragma once
// The structures our Windows declarations share with the system: each row is
// the name in platform/win32.h and the name in the target's own headers.
// Both must have the same size on 32-bit Windows, since the
// toolkit hands them to the real system libraries there.

#define STEGDROP_WINDOWS_STRUCTURES(X)                   \
    X(POINT, POINT)                                      \
    X(SIZE, SIZE)                                        \
    X(RECT, RECT)                                        \
    X(GUID, GUID)                                        \
    X(OSVERSIONINFOW, OSVERSIONINFOW)                    \
    X(OSVERSIONINFOEXW, OSVERSIONINFOEXW)                \
    X(FILETIME, FILETIME)                                \
    X(WIN32_FIND_DATAW, WIN32_FIND_DATAW)                \
    X(MSG, MSG)                                          \
    X(WNDCLASSEXW, WNDCLASSEXW)                          \
    X(CREATESTRUCTW, CREATESTRUCTW)                      \
    X(WINDOWPOS, WINDOWPOS)                              \
    X(MINMAXINFO, MINMAXINFO)                            \
    X(PAINTSTRUCT, PAINTSTRUCT)                          \
    X(TRACKMOUSEEVENT, TRACKMOUSEEVENT)                  \
    X(NMHDR, NMHDR)                                      \
    X(NONCLIENTMETRICSW, NONCLIENTMETRICSW)              \
    X(SCROLLINFO, SCROLLINFO)                            \
    X(MENUINFO, MENUINFO)                                \
    X(MENUITEMINFOW, MENUITEMINFOW)                      \
    X(ACCEL, ACCEL)                                      \
    X(ICONINFO, ICONINFO)                                \
    X(LOGFONTW, LOGFONTW)                                \
    X(TEXTMETRICW, TEXTMETRICW)                          \
    X(LOGBRUSH, LOGBRUSH)                                \
    X(BITMAP, BITMAP)                                    \
    X(BITMAPINFOHEADER, BITMAPINFOHEADER)                \
    X(RGBQUAD, RGBQUAD)                                  \
    X(BITMAPINFO, BITMAPINFO)                            \
    X(DIBSECTION, DIBSECTION)                            \
    X(INITCOMMONCONTROLSEX, INITCOMMONCONTROLSEX)        \
    X(DLLVERSIONINFO, DLLVERSIONINFO)                    \
    X(CHARFORMAT2W, CHARFORMAT2W)                        \
    X(REQRESIZE, REQRESIZE)                              \
    X(POINTL, POINTL)                                    \
    X(DVTARGETDEVICE, DVTARGETDEVICE)                    \
    X(FORMATETC, FORMATETC)                              \
    X(STGMEDIUM, STGMEDIUM)                              \
    X(LARGE_INTEGER, LARGE_INTEGER)                      \
    X(ULARGE_INTEGER, ULARGE_INTEGER)                    \
    X(STATSTG, STATSTG)                                  \
    X(IUnknownVtbl, IUnknownVtbl)                        \
    X(IEnumFORMATETCVtbl, IEnumFORMATETCVtbl)            \
    X(IDataObjectVtbl, IDataObjectVtbl)                  \
    X(IDropTargetVtbl, IDropTargetVtbl)                  \
    X(IStreamVtbl, IStreamVtbl)                          \
    X(DROPFILES, DROPFILES)                              \
    X(SHITEMID, SHITEMID)                                \
    X(ITEMIDLIST, ITEMIDLIST)                            \
    X(NOTIFYICONDATAW, NOTIFYICONDATAW)                  \
    X(GpRect, Gdiplus::Rect)                             \
    X(BitmapData, Gdiplus::BitmapData)                   \
    X(GdiplusStartupInput, Gdiplus::GdiplusStartupInput) \
    X(GdiplusStartupOutput, Gdiplus::GdiplusStartupOutput)

// Sizes and field offsets are published as the values of absolute symbols
// of the object file, so that nm can read them without running code built
// for the target.
#define STEGDROP_PUBLISH_SIZE(symbol, type) \
    asm volatile(".globl stegdrop_size_" #symbol "\n\t.set stegdrop_size_" #symbol ", %c0" : : "i"(sizeof(type)));

// A constant's value, as the 32-bit unsigned number it is on the target.
#define STEGDROP_PUBLISH_CONSTANT(name)                                                        \
    asm volatile(".globl stegdrop_constant_" #name "\n\t.set stegdrop_constant_" #name ", %c0" \
                 :                                                                             \
                 : "i"(static_cast<unsigned long>(name)));

// A field's offset, published only where the structure has a field of that
// name (the requires-expression keeps a missing name from breaking the
// build; the check reports it instead).
#define STEGDROP_PUBLISH_OFFSET(symbol, type, field)                                                                   \
    template <class S>                                                                                                 \
    void stegdropOffset_##symbol##__##field() {                                                                        \
        if constexpr (requires(S s) { s.field; })                                                                      \
            asm volatile(".globl stegdrop_offset_" #symbol "__" #field "\n\t.set stegdrop_offset_" #symbol "__" #field \
                         ", %c0"                                                                                       \
                         :                                                                                             \
                         : "i"(offsetof(S, field)));                                                                   \
    }                                                                                                                  \
    template void stegdropOffset_##symbol##__##field<type>();
