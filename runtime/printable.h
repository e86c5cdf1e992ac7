#pragma once
// Text from strangers (file names, stored names) shown to a person: control
// characters, which a terminal would act on or which would cut a line short,
// are shown as \xHH instead. Every other byte stays as it is.

#include <string>
#include <string_view>

namespace stegdrop {

// True for the C0 controls (0x00-0x1F) and DEL.
inline bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// text with each control character as \xHH (upper-case digits): the C0
// controls, DEL, and the C1 controls U+0080-U+009F, whose UTF-8 bytes
// (C2 80 to C2 9F) some terminals read as escape sequences.
std::string printable(std::string_view text);

}  // namespace stegdrop
