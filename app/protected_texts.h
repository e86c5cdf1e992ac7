#pragma once
// The window title and the two links' texts and targets are kept in the
// program enciphered (RC4 under a key of their own, as uppercase hexadecimal)
// and deciphered at start-up, so that they cannot be changed by editing
// plain text in the program file.

#include <string>

namespace stegdrop {

// The key the protected texts are enciphered under. It has nothing to do
// with the program's own key (appKey).
inline constexpr const char* kProtectedTextKey = "sd-window-texts";

struct ProtectedTexts {
    std::string title;
    std::string homeLinkText;
    std::string homeLinkUrl;
    std::string supportLinkText;
    std::string supportLinkUrl;
};

// The five texts, deciphered afresh on every call.
ProtectedTexts decipherProtectedTexts();

}  // namespace stegdrop
