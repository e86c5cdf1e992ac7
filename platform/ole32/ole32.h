#pragma once
// ole32: the part of the Windows API that the toolkit calls, declared by us.
// OLE initialisation, drop-target registration, the clipboard check, task
// memory, storage media, and the COM interfaces drag and drop passes around.
//
// COM interfaces are declared as Windows lays them out in memory: an object
// starts with a pointer to its table of functions (lpVtbl), the table lists
// the methods in the interface's slot order (IUnknown's three first), and
// every method takes the object itself as its first argument. A call reads
// `object->lpVtbl->Method(object, ...)`. An object laid out by hand in that
// shape, like the toolkit's drop target, is called the same way.

#include "platform/kernel32/kernel32.h"
#include "platform/win32_types.h"

using CLIPFORMAT = WORD;
using LPOLESTR = WCHAR*;
using LPCOLESTR = const WCHAR*;

struct POINTL {
    LONG x;
    LONG y;
};

// Clipboard formats.
inline constexpr CLIPFORMAT CF_TEXT = 1;
inline constexpr CLIPFORMAT CF_BITMAP = 2;
inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;
inline constexpr CLIPFORMAT CF_HDROP = 15;

// Drop effects.
inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;

// Data aspects, storage media types and data directions.
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;
inline constexpr DWORD TYMED_GDI = 16;
inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD TYMED_ENHMF = 64;
inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

// OLE and data-transfer results.
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
inline constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
inline constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);
inline constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);

// Interface ids (the well-known values of COM).
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct DVTARGETDEVICE {
    DWORD tdSize;  // bytes of the whole structure, tdData included
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
};

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
using LPFORMATETC = FORMATETC*;

struct IUnknown;
struct IStream;
struct IStorage;
struct IAdviseSink;
struct IEnumSTATDATA;

struct STGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HANDLE hMetaFilePict;
        HANDLE hEnhMetaFile;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease;
};
using LPSTGMEDIUM = STGMEDIUM*;

// ---------------------------------------------------------------------------
// IUnknown

struct IUnknownVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IUnknown* self, REFIID riid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IUnknown* self);
    ULONG(STDMETHODCALLTYPE* Release)(IUnknown* self);
};
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

// ---------------------------------------------------------------------------
// IEnumFORMATETC

struct IEnumFORMATETC;
struct IEnumFORMATETCVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IEnumFORMATETC* self, REFIID riid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IEnumFORMATETC* self);
    ULONG(STDMETHODCALLTYPE* Release)(IEnumFORMATETC* self);
    HRESULT(STDMETHODCALLTYPE* Next)(IEnumFORMATETC* self, ULONG count, FORMATETC* formats, ULONG* fetched);
    HRESULT(STDMETHODCALLTYPE* Skip)(IEnumFORMATETC* self, ULONG count);
    HRESULT(STDMETHODCALLTYPE* Reset)(IEnumFORMATETC* self);
    HRESULT(STDMETHODCALLTYPE* Clone)(IEnumFORMATETC* self, IEnumFORMATETC** clone);
};
struct IEnumFORMATETC {
    const IEnumFORMATETCVtbl* lpVtbl;
};

// ---------------------------------------------------------------------------
// IDataObject

struct IDataObject;
struct IDataObjectVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDataObject* self, REFIID riid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDataObject* self);
    ULONG(STDMETHODCALLTYPE* Release)(IDataObject* self);
    HRESULT(STDMETHODCALLTYPE* GetData)(IDataObject* self, FORMATETC* format, STGMEDIUM* medium);
    HRESULT(STDMETHODCALLTYPE* GetDataHere)(IDataObject* self, FORMATETC* format, STGMEDIUM* medium);
    HRESULT(STDMETHODCALLTYPE* QueryGetData)(IDataObject* self, FORMATETC* format);
    HRESULT(STDMETHODCALLTYPE* GetCanonicalFormatEtc)(IDataObject* self, FORMATETC* in, FORMATETC* out);
    HRESULT(STDMETHODCALLTYPE* SetData)(IDataObject* self, FORMATETC* format, STGMEDIUM* medium, BOOL release);
    HRESULT(STDMETHODCALLTYPE* EnumFormatEtc)(IDataObject* self, DWORD direction, IEnumFORMATETC** formats);
    HRESULT(STDMETHODCALLTYPE* DAdvise)
    (IDataObject* self, FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection);
    HRESULT(STDMETHODCALLTYPE* DUnadvise)(IDataObject* self, DWORD connection);
    HRESULT(STDMETHODCALLTYPE* EnumDAdvise)(IDataObject* self, IEnumSTATDATA** advises);
};
struct IDataObject {
    const IDataObjectVtbl* lpVtbl;
};
using LPDATAOBJECT = IDataObject*;

// ---------------------------------------------------------------------------
// IDropTarget

struct IDropTarget;
struct IDropTargetVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDropTarget* self, REFIID riid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDropTarget* self);
    ULONG(STDMETHODCALLTYPE* Release)(IDropTarget* self);
    HRESULT(STDMETHODCALLTYPE* DragEnter)
    (IDropTarget* self, IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    HRESULT(STDMETHODCALLTYPE* DragOver)(IDropTarget* self, DWORD keyState, POINTL point, DWORD* effect);
    HRESULT(STDMETHODCALLTYPE* DragLeave)(IDropTarget* self);
    HRESULT(STDMETHODCALLTYPE* Drop)(IDropTarget* self, IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
};
struct IDropTarget {
    const IDropTargetVtbl* lpVtbl;
};
using LPDROPTARGET = IDropTarget*;

// ---------------------------------------------------------------------------
// IStream (memory streams of shlwapi, image data for GDI+)

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_NONAME = 1;
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct IStreamVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IStream* self, REFIID riid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IStream* self);
    ULONG(STDMETHODCALLTYPE* Release)(IStream* self);
    HRESULT(STDMETHODCALLTYPE* Read)(IStream* self, void* buffer, ULONG count, ULONG* read);
    HRESULT(STDMETHODCALLTYPE* Write)(IStream* self, const void* buffer, ULONG count, ULONG* written);
    HRESULT(STDMETHODCALLTYPE* Seek)(IStream* self, LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position);
    HRESULT(STDMETHODCALLTYPE* SetSize)(IStream* self, ULARGE_INTEGER size);
    HRESULT(STDMETHODCALLTYPE* CopyTo)
    (IStream* self, IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written);
    HRESULT(STDMETHODCALLTYPE* Commit)(IStream* self, DWORD flags);
    HRESULT(STDMETHODCALLTYPE* Revert)(IStream* self);
    HRESULT(STDMETHODCALLTYPE* LockRegion)(IStream* self, ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type);
    HRESULT(STDMETHODCALLTYPE* UnlockRegion)(IStream* self, ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type);
    HRESULT(STDMETHODCALLTYPE* Stat)(IStream* self, STATSTG* stat, DWORD flags);
    HRESULT(STDMETHODCALLTYPE* Clone)(IStream* self, IStream** clone);
};
struct IStream {
    const IStreamVtbl* lpVtbl;
};

extern "C" {

// Initialises OLE on the calling thread as a single-threaded apartment:
// S_OK the first time, S_FALSE when already initialised.
HRESULT WINAPI OleInitialize(LPVOID reserved);
void WINAPI OleUninitialize();

// One drop target per window. The target is AddRef'ed while registered.
HRESULT WINAPI RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT WINAPI RevokeDragDrop(HWND window);

// The OLE clipboard: S_OK from OleIsCurrentClipboard when `data` is what
// OleSetClipboard placed there; OleFlushClipboard lets go of it.
HRESULT WINAPI OleSetClipboard(IDataObject* data);
HRESULT WINAPI OleIsCurrentClipboard(IDataObject* data);
HRESULT WINAPI OleFlushClipboard();

// Frees what a storage medium holds (global memory, a stream, a file name)
// or releases pUnkForRelease, and empties the medium.
void WINAPI ReleaseStgMedium(STGMEDIUM* medium);

LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes);
void WINAPI CoTaskMemFree(LPVOID memory);

}  // extern "C"

namespace platform {

// The drop target registered for exactly this window, or null.
IDropTarget* registeredDropTarget(HWND window);

}  // namespace platform

static_assert(sizeof(DROPEFFECT_NONE) == 4 && sizeof(POINTL) == 8);
static_assert(sizeof(IDropTargetVtbl) == 7 * sizeof(void*) && sizeof(IDataObjectVtbl) == 12 * sizeof(void*));
static_assert(sizeof(FORMATETC) == (sizeof(void*) == 8 ? 32 : 20));
static_assert(sizeof(STGMEDIUM) == 3 * sizeof(void*));
