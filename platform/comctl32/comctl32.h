/*
 * Declares the structures, flag values and message numbers the toolkit uses with the common
 * controls and the rich edit control, along with the C entry points it calls. The static_asserts
 * pin each structure's size, because callers pass sizes in fields such as dwSize and cbSize, and
 * the rich edit control checks cbSize against them. The status bar and rich edit message numbers
 * are offsets from WM_USER, which comes from user32.h. Window subclassing goes through
 * SUBCLASSPROC with SetWindowSubclass, GetWindowSubclass, RemoveWindowSubclass and
 * DefSubclassProc.
 */
#pragma once
// comctl32: the part of the Windows API that the toolkit calls, declared by us.
// Version 6 of the common controls: InitCommonControlsEx registers the status
// bar class, and window subclassing chains procedures per window.

#include "platform/user32/user32.h"
#include "platform/win32_types.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
// Two DWORDs with no padding; dwSize should hold this 8, and dwICC ORs together the ICC_ flags
// below.
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
inline constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
inline constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
inline constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
inline constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
// The eight bits from 0x01 to 0x80 ORed together, so it asks for every class listed above it.
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
inline constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
inline constexpr DWORD ICC_COOL_CLASSES = 0x00000400;
inline constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;
inline constexpr DWORD ICC_PAGESCROLLER_CLASS = 0x00001000;
inline constexpr DWORD ICC_NATIVEFNTCTL_CLASS = 0x00002000;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
inline constexpr DWORD ICC_LINK_CLASS = 0x00008000;

struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
// Five DWORDs with no padding, 20 bytes.
static_assert(sizeof(DLLVERSIONINFO) == 20);
inline constexpr DWORD DLLVER_PLATFORM_WINDOWS = 1;
inline constexpr DWORD DLLVER_PLATFORM_NT = 2;

using SUBCLASSPROC = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                        DWORD_PTR referenceData);

// Status bar (class "msctls_statusbar32").
inline constexpr UINT SB_SETTEXTA = WM_USER + 1;
inline constexpr UINT SB_GETTEXTA = WM_USER + 2;
inline constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
inline constexpr UINT SB_SETPARTS = WM_USER + 4;
inline constexpr UINT SB_GETPARTS = WM_USER + 6;
inline constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
inline constexpr UINT SB_SIMPLE = WM_USER + 9;
inline constexpr UINT SB_GETRECT = WM_USER + 10;
// The wide forms have numbers of their own rather than sharing the ANSI ones; the status bar
// handles SB_SETTEXTW, SB_GETTEXTW and SB_GETTEXTLENGTHW.
inline constexpr UINT SB_SETTEXTW = WM_USER + 11;
inline constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
inline constexpr UINT SB_GETTEXTW = WM_USER + 13;
// A part index of 0xFF in the low byte of wParam addresses the one text shown in simple mode, not
// a part of the SB_SETPARTS list.
inline constexpr WPARAM SB_SIMPLEID = 0x00FF;
inline constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// Rich edit (class "RICHEDIT50W", from msftedit.dll).
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_UPDATE = 0x00000002;
inline constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
inline constexpr UINT EN_REQUESTRESIZE = 0x0701;
inline constexpr WPARAM SCF_DEFAULT = 0x0000;
inline constexpr WPARAM SCF_SELECTION = 0x0001;
inline constexpr WPARAM SCF_ALL = 0x0004;
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_PROTECTED = 0x00000010;
inline constexpr DWORD CFM_LINK = 0x00000020;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_WEIGHT = 0x00400000;
// Includes CFM_COLOR, so a mask of CFM_EFFECTS also governs the text colour and CFE_AUTOCOLOR.
inline constexpr DWORD CFM_EFFECTS =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
inline constexpr DWORD CFE_BOLD = 0x0001;
inline constexpr DWORD CFE_ITALIC = 0x0002;
inline constexpr DWORD CFE_UNDERLINE = 0x0004;
inline constexpr DWORD CFE_STRIKEOUT = 0x0008;
// Shares the value 0x40000000 with CFM_COLOR; the rich edit paints with COLOR_WINDOWTEXT when this
// effect is set or when the mask lacks CFM_COLOR.
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMAT2W {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;  // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[LF_FACESIZE];
    // The system lays CHARFORMAT2W out as CHARFORMATW (92 bytes with its
    // padding) followed by the new fields, so the weight starts at 92.
    WORD padding;
    WORD wWeight;
    SHORT sSpacing;
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwCookie;
    SHORT sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bUnderlineColor;
};
// The first 92 bytes, up to and including padding, are all that a CHARFORMATW-sized caller
// exchanges; wWeight and every later field lie beyond them.
static_assert(sizeof(CHARFORMAT2W) == 116);

// Sent with WM_NOTIFY and EN_REQUESTRESIZE; the rich edit fills rc with its client width and the
// height its wrapped text needs plus 2 pixels.
struct REQRESIZE {
    NMHDR nmhdr;
    RECT rc;
};

extern "C" {

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
// A subclass is named by its procedure together with subclassId; referenceData comes back as the
// last argument on each call of the procedure, and DefSubclassProc passes a message on down the
// window's chain.
BOOL WINAPI SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR subclassId, DWORD_PTR referenceData);
BOOL WINAPI GetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR subclassId, DWORD_PTR* referenceData);
BOOL WINAPI RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR subclassId);
LRESULT WINAPI DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // extern "C"

namespace platform {
// comctl32's DllGetVersion (6.0). Several libraries export a function of that
// name, so ours is reached through the comctl32 export table only.
HRESULT WINAPI comctl32DllGetVersion(DLLVERSIONINFO* info);
}  // namespace platform
