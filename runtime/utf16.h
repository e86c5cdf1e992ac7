#pragma once
// UTF-8 <-> UTF-16 for everything that crosses into the Windows API: paths
// above all, and every text the toolkit hands over.
//
// The mapping keeps bytes, so that any file name this system allows comes
// back byte for byte from its trip through UTF-16 (a Latin-1 "D\xE9p\xF4t" is
// a legal folder name on Linux): each valid UTF-8 sequence becomes its code
// point (as a surrogate pair above U+FFFF), and each byte that is not part of
// one (a stray continuation, an overlong or cut-off sequence, an encoded
// surrogate, a value past U+10FFFF) becomes the lone surrogate U+DC80 + byte,
// as other systems do for file names. Back to UTF-8, such a lone surrogate
// gives its byte again; any other lone surrogate (only the system can make
// one) becomes U+FFFD.
//
// Text shown to a person, or handed on as Unicode (WideCharToMultiByte),
// must be valid UTF-8: utf16ToValidUtf8 makes every lone surrogate U+FFFD.

#include <string>
#include <string_view>

namespace stegdrop {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// Bytes to UTF-16, keeping every byte (see above).
std::u16string utf8ToUtf16(std::string_view text);

// The inverse of utf8ToUtf16: utf16ToUtf8(utf8ToUtf16(b)) == b for any bytes b.
std::string utf16ToUtf8(std::u16string_view text);

// UTF-16 to valid UTF-8: each lone surrogate becomes U+FFFD.
std::string utf16ToValidUtf8(std::u16string_view text);

}  // namespace stegdrop
