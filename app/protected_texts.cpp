#include "app/protected_texts.h"

#include "engine/cipher.h"

namespace stegdrop {
namespace {

// encryptHex(kProtectedTextKey, value) of each value. To change a value,
// encipher the new one the same way and replace its line.
constexpr const char* kTitleHex =
    "34E1C57CA4D16CC31FFBC2188E8747616CAAB5E03F0D5557FC85DCB709EC91F349FE44E31F2D1C9E56AE26B8A0A0F2";
constexpr const char* kHomeLinkTextHex = "34E1C57CA4D16CC311B39A118A934E242DAA";
constexpr const char* kHomeLinkUrlHex = "2FE1D46BB3992C9C4CA2871783914D3123EFABE83E18195BBD";
constexpr const char* kSupportLinkTextHex = "34E0D06BAFD177F34CA2871783914D3123EFABE83E18195B";
constexpr const char* kSupportLinkUrlHex = "2AF4C977B4CC39C04AA6921F9597623279EFB4ED21070510F7DDDCFA29CEB3";

}  // namespace

ProtectedTexts decipherProtectedTexts() {
    return {
        decryptHex(kProtectedTextKey, kTitleHex),          decryptHex(kProtectedTextKey, kHomeLinkTextHex),
        decryptHex(kProtectedTextKey, kHomeLinkUrlHex),    decryptHex(kProtectedTextKey, kSupportLinkTextHex),
        decryptHex(kProtectedTextKey, kSupportLinkUrlHex),
    };
}

}  // namespace stegdrop
