#pragma once
// Text helpers of the layer: NUL-terminated UTF-16 from API callers, and the
// strict UTF-8 decoding that MultiByteToWideChar and file names use (each
// byte that cannot start or continue a valid sequence becomes U+FFFD).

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

// ASCII-only lower case, for library and resource names.
using stegdrop::asciiLower;

}  // namespace platform
