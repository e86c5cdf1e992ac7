/*
 * Declares the scalar, pointer, handle and struct types, helper functions and HRESULT constants of
 * the layer's Windows API, with the widths the real API uses. The static_asserts stop the build on
 * any target where those widths differ. The handles are distinct pointer types, so mixing them up
 * is a compile error. The word-packing, colour and resource-id helpers are constexpr or inline
 * functions, not macros, so each argument is evaluated exactly once and has a checked type.
 */
#pragma once
// Base types of our Windows API layer, declared by us with the exact widths
// the real API has on every target: WCHAR 16 bits; BYTE 8; WORD 16; UINT,
// DWORD, LONG, INT and BOOL 32; WPARAM, LPARAM, LRESULT and the *_PTR types
// pointer-sized. `WINAPI` is the calling convention of every API function;
// it is __stdcall on 32-bit Windows and nothing elsewhere, so these
// declarations can bind the real system libraries unchanged.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
// Only 32-bit x86 Windows gets __stdcall; 64-bit Windows and other targets use the default
// convention.
#define WINAPI __stdcall
#else
#define WINAPI
#endif
// Callbacks, entry points and COM methods all share the API calling convention.
#define CALLBACK WINAPI
#define APIENTRY WINAPI
#define STDMETHODCALLTYPE WINAPI

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using BOOL = std::int32_t;
using CHAR = char;
using WCHAR = char16_t;
using ATOM = WORD;
using COLORREF = DWORD;
using HRESULT = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using LPSTR = CHAR*;
using LPCSTR = const CHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

// The build fails here if a target changes any of these widths.
static_assert(sizeof(WCHAR) == 2 && sizeof(WORD) == 2);
static_assert(sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4);
// Message parameters must hold a pointer, because many messages pass one through them.
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are distinct pointer types so that an HWND is never passed where an
// HFONT is expected.
#define STEGDROP_DECLARE_HANDLE(name) \
    struct name##__ {                 \
        int unused;                   \
    };                                \
    using name = name##__*
using HANDLE = void*;
// Each handle points to its own empty-looking struct, so an HWND does not convert to an HDC.
STEGDROP_DECLARE_HANDLE(HWND);
STEGDROP_DECLARE_HANDLE(HINSTANCE);
STEGDROP_DECLARE_HANDLE(HICON);
STEGDROP_DECLARE_HANDLE(HMENU);
STEGDROP_DECLARE_HANDLE(HACCEL);
STEGDROP_DECLARE_HANDLE(HDC);
STEGDROP_DECLARE_HANDLE(HFONT);
STEGDROP_DECLARE_HANDLE(HBRUSH);
STEGDROP_DECLARE_HANDLE(HPEN);
STEGDROP_DECLARE_HANDLE(HBITMAP);
STEGDROP_DECLARE_HANDLE(HRGN);
STEGDROP_DECLARE_HANDLE(HRSRC);
STEGDROP_DECLARE_HANDLE(HDROP);
STEGDROP_DECLARE_HANDLE(HKEY);
#undef STEGDROP_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

// These structs have the API's field order and LONG widths, so they can be passed by pointer to
// the system libraries.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Sixteen bytes: a 32-bit field, two 16-bit fields and eight bytes.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

// Two GUIDs are equal only when all four fields match, including all eight trailing bytes.
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

using WNDPROC = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = INT_PTR(WINAPI*)();

inline constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
// HIWORD takes bits 16 to 31 only; on 64-bit targets the bits above 32 are ignored.
inline constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
// MAKELONG(0x1234, 0xABCD) packs to 0xABCD1234; as a LONG that is negative.
inline constexpr LONG MAKELONG(WORD low, WORD high) {
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    // Going through DWORD zero-extends the value, so on 64-bit targets MAKELPARAM(0, 0x8000) is
    // 0x80000000, not a negative number.
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
// The cast through SHORT keeps the sign, so a low word of 0xFFFF reads as -1, not 65535.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
// A COLORREF holds red in the low byte, then green, then blue.
inline constexpr BYTE GetRValue(DWORD rgb) { return static_cast<BYTE>(rgb & 0xFF); }
inline constexpr BYTE GetGValue(DWORD rgb) { return static_cast<BYTE>((rgb >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(DWORD rgb) { return static_cast<BYTE>((rgb >> 16) & 0xFF); }
// RGB(0x12, 0x34, 0x56) is 0x00563412.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// HRESULT values.
inline constexpr HRESULT S_OK = 0;
// S_FALSE is non-negative, so SUCCEEDED treats it as success.
inline constexpr HRESULT S_FALSE = 1;
// These constants have the top bit set, so each one is negative after the cast.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// Only the sign bit decides success or failure.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Resource names: a value up to 0xFFFF in place of a string pointer is an id.
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }
// The id sits in the pointer's value. IS_INTRESOURCE accepts any value below 0x10000, so id 0,
// which is a null pointer, also counts as an id.
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
