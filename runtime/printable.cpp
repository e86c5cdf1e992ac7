/*
 * Copies text byte by byte for display: C0 controls and DEL become \xHH, a UTF-8 C1 control (C2
 * then 80 to 9F) becomes two escapes, and every other byte is copied unchanged.
 */
#include "runtime/printable.h"

#include <cstdio>

namespace stegdrop {
namespace {

void appendEscaped(std::string& out, char c) {
    char escaped[8];
    // Four characters plus the terminator fit in 8 bytes; 0x1B gives "\x1B".
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
}

bool isC1Continuation(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0x9F;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isControlByte(text[i])) {
            appendEscaped(shown, text[i]);
        } else if (static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
                   isC1Continuation(text[i + 1])) {
            appendEscaped(shown, text[i]);
            // Both bytes are escaped and i skips the second, so C2 85 shows as \xC2\x85, while C2
            // followed by any other byte is copied.
            appendEscaped(shown, text[++i]);
        } else {
            shown += text[i];
        }
    }
    return shown;
}

}  // namespace stegdrop
