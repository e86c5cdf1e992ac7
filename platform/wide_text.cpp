/*
 * Converts text between UTF-8 and UTF-16 for the API layer. widen decodes UTF-8 here, one code
 * point at a time, and emits a surrogate pair for each code point above U+FFFF. narrow and the two
 * path functions pass straight through to runtime/utf16.h.
 */
#include "platform/wide_text.h"

#include "runtime/utf16.h"

namespace platform {

std::u16string_view wideView(LPCWSTR text) {
    // A null pointer gives an empty view, so callers pass API arguments through without testing
    // them first.
    if (text == nullptr) return {};
    return std::u16string_view(text);
}

std::u16string widen(std::string_view utf8, bool* valid) {
    std::u16string out;
    // The output never has more code units than the input has bytes: 1, 2 or 3 bytes give one
    // unit, 4 bytes give two, and each bad run gives one unit for at least one byte.
    out.reserve(utf8.size());
    bool clean = true;
    std::size_t pos = 0;
    auto byteAt = [&](std::size_t index) { return static_cast<unsigned char>(utf8[index]); };
    while (pos < utf8.size()) {
        unsigned char lead = byteAt(pos);
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++pos;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // 0xC0 and 0xC1 fall through with length 0, since they could only start overlong
            // forms.
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        }
        // Take continuation bytes while they are continuation bytes; a short
        // or overlong sequence, a surrogate or a value past U+10FFFF is one
        // replacement for the bytes consumed.
        std::size_t taken = 1;
        // Stops at the first byte that is not a continuation byte, so that byte starts the next
        // sequence: E2 82 41 gives one replacement, then 'A'.
        while (length != 0 && taken < length && pos + taken < utf8.size() && (byteAt(pos + taken) & 0xC0) == 0x80) {
            cp = (cp << 6) | (byteAt(pos + taken) & 0x3F);
            ++taken;
        }
        if (length == 0 || taken < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += stegdrop::kReplacementCharacter;
            clean = false;
            // taken is at least 1, so the loop always advances.
            pos += taken;
            continue;
        }
        pos += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600: 0xF600 >> 10 = 0x3D gives D83D; 0xF600 & 0x3FF = 0x200 gives DE00.
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    if (valid != nullptr) *valid = clean;
    return out;
}

std::string narrow(std::u16string_view wide) { return stegdrop::utf16ToValidUtf8(wide); }

std::u16string widenPath(std::string_view path) { return stegdrop::utf8ToUtf16(path); }

std::string narrowPath(std::u16string_view path) { return stegdrop::utf16ToUtf8(path); }

}  // namespace platform
