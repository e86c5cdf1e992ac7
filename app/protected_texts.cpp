#include "app/protected_texts.h"

#include "engine/cipher.h"

namespace stegdrop {
namespace {

// The title carries the program's version, which the build sets: the
// compiler enciphers it, and only its hexadecimal text is in the program.
constexpr auto kTitleHex =
    encryptHexWhenBuilt(kProtectedTextKey, "stegdrop - hide a file in a PNG image (Ver " STEGDROP_VERSION ")");

// encryptHex(kProtectedTextKey, value) of each link's value. To change one,
// encipher the new value the same way and replace its line.
constexpr const char* kHomeLinkTextHex = "34E1C57CA4D16CC311B39A118A934E24";
constexpr const char* kHomeLinkUrlHex = "2FE1D46BB3992C9C4CA2871783914D3123EFABE83E18195BBD";
constexpr const char* kSupportLinkTextHex = "34E0D06BAFD177F34CA2871783914D3123EFABE83E18195B";
constexpr const char* kSupportLinkUrlHex = "2AF4C977B4CC39C04AA6921F9597623279EFB4ED21070510F7DDDCFA29CEB3";

}  // namespace

ProtectedTexts decipherProtectedTexts() {
    return {
        decryptHex(kProtectedTextKey, kTitleHex.view()),   decryptHex(kProtectedTextKey, kHomeLinkTextHex),
        decryptHex(kProtectedTextKey, kHomeLinkUrlHex),    decryptHex(kProtectedTextKey, kSupportLinkTextHex),
        decryptHex(kProtectedTextKey, kSupportLinkUrlHex),
    };
}

}  // namespace stegdrop
