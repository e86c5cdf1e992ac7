#pragma once
// The export tables of the layer's libraries. Each library's owner lists its
// functions once, here by name and ordinal; LoadLibrary/GetProcAddress look
// them up, so the toolkit's start-up binding by name runs for real.

#include <span>

#include "platform/win32_types.h"

namespace platform {

struct Export {
    const char* name;  // null for a function exported by ordinal only
    FARPROC address;
    WORD ordinal = 0;  // 0: not exported by ordinal
};

// Casts any API function to the FARPROC stored in an export table. The step
// through void(*)() is the cast compilers accept between unrelated function
// types without a warning.
template <typename Function>
FARPROC exportAddress(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// One table per library, defined beside that library's functions.
std::span<const Export> user32Exports();
std::span<const Export> gdi32Exports();
std::span<const Export> comctl32Exports();
std::span<const Export> kernel32Exports();
std::span<const Export> ntdllExports();
std::span<const Export> ole32Exports();
std::span<const Export> shell32Exports();
std::span<const Export> shlwapiExports();
std::span<const Export> msfteditExports();
// msftedit.dll exports nothing the toolkit calls: loading it registers the
// "RICHEDIT50W" window class, as the real library does on load.
void registerRichEditClass();
std::span<const Export> gdiplusExports();

}  // namespace platform
