#pragma once
// Text helpers of the layer: NUL-terminated UTF-16 from API callers; the
// strict UTF-8 decoding that MultiByteToWideChar uses (each byte that cannot
// start or continue a valid sequence becomes U+FFFD); and, for file names,
// the byte-keeping mapping of runtime/utf16.h, so that every name this system
// allows goes through the UTF-16 interface and comes back byte for byte.

#include <string>
#include <string_view>

#include "platform/win32_types.h"
#include "runtime/ascii.h"

namespace platform {

// The text of a NUL-terminated wide string; empty for a null pointer.
std::u16string_view wideView(LPCWSTR text);

// Strict UTF-8 to UTF-16. `valid`, when given, is set to false if any
// replacement had to be made.
std::u16string widen(std::string_view utf8, bool* valid = nullptr);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::u16string_view wide);

// A file name or path between this system's bytes and UTF-16, keeping bytes.
std::u16string widenPath(std::string_view path);
std::string narrowPath(std::u16string_view path);

// ASCII-only lower case, for library and resource names.
using stegdrop::asciiLower;

}  // namespace platform
