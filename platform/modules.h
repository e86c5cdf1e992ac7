#pragma once
// The layer's module table: the libraries that LoadLibrary finds by name
// (gdi32, user32, shell32, comctl32, ole32, kernel32, gdiplus, ntdll,
// msftedit, shlwapi), the program's own module, and the program's file
// opened as a data file for its resources.
//
// Names are matched as Windows matches them: case-insensitive, ".dll"
// optional, any folder ignored.
//
// Tests can withhold a library or a function, so that LoadLibrary or
// GetProcAddress fails for it as on a system that lacks it.

#include <string>
#include <string_view>

#include "platform/win32_types.h"

namespace platform {

// LoadLibrary of `library` ("gdiplus", "ntdll.dll"...) fails with
// ERROR_MOD_NOT_FOUND until restoreWithheld().
void withholdLibrary(std::string_view library);

// GetProcAddress of `function` fails with ERROR_PROC_NOT_FOUND in every
// library until restoreWithheld().
void withholdFunction(std::string_view function);

// GetProcAddress by `ordinal` in `library` fails until restoreWithheld().
void withholdOrdinal(std::string_view library, WORD ordinal);

// Ends every withholding.
void restoreWithheld();

// What kind of module a handle is, for the resource calls.
enum class ModuleKind { None, Library, Program, ProgramData };
ModuleKind moduleKind(HMODULE module);

// The running program's full path as it was started (a symbolic link's own
// path, as GetModuleFileNameW gives it on Windows), in this system's bytes.
std::string programPath();

}  // namespace platform
