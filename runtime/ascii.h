#pragma once
// ASCII-only case folding, for names compared without regard to case
// (extensions, library and resource names). Other characters are left as
// they are, whatever the locale.

#include <string>
#include <string_view>

namespace stegdrop {

inline std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

inline std::u16string asciiLower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

}  // namespace stegdrop
