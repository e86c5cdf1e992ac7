#pragma once
// The toolkit's text conversions at the Windows API boundary: UTF-8 text in,
// NUL-terminated UTF-16 out, and back. WCHAR is 16 bits on every platform
// this toolkit binds, so std::u16string's c_str() is what a W function takes.
// The mapping lives in runtime/utf16.h, shared with the platform layer: it
// keeps bytes, so that a path that is not valid UTF-8 (legal on Linux) comes
// back from the UTF-16 interface byte for byte.

#include <string>
#include <string_view>

#include "runtime/utf16.h"

namespace winstr {

// UTF-8 to UTF-16; c_str() of the result is a NUL-terminated wide string.
inline std::u16string toWide(std::string_view text) { return stegdrop::utf8ToUtf16(text); }

// UTF-16 of `length` units to UTF-8; a lone surrogate U+DC80-U+DCFF gives
// back the byte it stands for, any other U+FFFD.
inline std::string toUtf8(const char16_t* text, std::size_t length) {
    return stegdrop::utf16ToUtf8(std::u16string_view(text, length));
}

// A NUL-terminated UTF-16 string to UTF-8; a null pointer gives "".
inline std::string toUtf8(const char16_t* text) {
    return text ? stegdrop::utf16ToUtf8(std::u16string_view(text)) : std::string();
}

}  // namespace winstr
