#pragma once
// UTF-8 <-> UTF-16 conversion for text that crosses into the Windows API.
//
// UTF-8 to UTF-16 follows the toolkit's own decoder, which is lenient on
// purpose: a lead byte 0xxxxxxx is one code point; 110xxxxx, 1110xxxx and
// 11110xxx start sequences of two, three and four bytes whose continuation
// bytes are taken as they come, without checking their top bits; any other
// lead byte gives U+FFFD and advances one byte. A sequence cut off by the end
// of the text gives one U+FFFD. Code points 0x10000-0x10FFFF become surrogate
// pairs; 0x110000 and above, and lone surrogate values, become U+FFFD.
//
// UTF-16 to UTF-8 is strict: a lone surrogate becomes U+FFFD.

#include <string>
#include <string_view>

namespace stegdrop {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace stegdrop
