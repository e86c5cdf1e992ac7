/*
 * Converts between UTF-8 bytes and UTF-16 so that arbitrary bytes survive the round trip.
 * utf8ToUtf16 walks the input with validSequence. It emits each decoded code point, or a surrogate
 * pair above U+FFFF, and escapes each byte that starts no valid sequence on its own. fromUtf16
 * reverses this, and its template flag decides whether escape units give back their byte or become
 * U+FFFD.
 */
#include "runtime/utf16.h"

namespace stegdrop {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // a byte b >= 0x80 that is not UTF-8 maps to U+DC00 + b

// The code point's range picks the byte count. For example, U+00E9 is below 0x800, so it gives
// 0xC0|(0xE9>>6) = 0xC3 and then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// The length of the valid UTF-8 sequence at text[pos] and its code point in
// `cp`; 0 when the bytes there are no valid sequence (shortest form only, no
// surrogates, nothing past U+10FFFF).
std::size_t validSequence(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so the caller escapes its lead byte
    // alone and retries at the next byte.
    if (pos + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byteAt(pos + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byteAt(pos + k) & 0x3F);
    }
    // Rejecting overlong forms keeps bytes intact: C0 80 decodes to 0, below the minimum 0x80, so
    // both bytes are escaped instead of collapsing into one NUL.
    if (cp < minimum || cp > 0x10FFFF || isSurrogate(cp)) return 0;
    return length;
}

template <bool keepBytes>
std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char32_t unit = text[pos];
        // A high surrogate joins only a directly following low one. For example, D83D DE00 gives
        // 0x10000 + (0x3D<<10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < text.size() && text[pos + 1] >= 0xDC00 &&
            text[pos + 1] <= 0xDFFF) {
            const char32_t low = text[++pos];
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (keepBytes && unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            out += static_cast<char>(unit - kEscapeBase);
        } else if (isSurrogate(unit)) {
            appendUtf8(out, kReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const std::size_t length = validSequence(text, pos, cp);
        if (length == 0) {
            // A stray byte 0xE9 becomes U+DCE9, which utf16ToUtf8 turns back into 0xE9.
            out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(text[pos]));
            ++pos;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            pos += length;
        } else {
            out += static_cast<char16_t>(cp);
            pos += length;
        }
    }
    return out;
}

// Escape units give back their original bytes, so the output may be invalid UTF-8.
std::string utf16ToUtf8(std::u16string_view text) { return fromUtf16<true>(text); }

std::string utf16ToValidUtf8(std::u16string_view text) { return fromUtf16<false>(text); }

}  // namespace stegdrop
