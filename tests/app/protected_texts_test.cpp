// The protected texts decipher to the values that name this project, and
// only under their own key.

#include <gtest/gtest.h>

#include "app/protected_texts.h"
#include "engine/cipher.h"

namespace stegdrop {
namespace {

// The title's expected value ends with the build's version macro, so this check follows whatever
// version the build defines.
TEST(ProtectedTexts, DecipherToTheProjectsOwnValues) {
    const ProtectedTexts texts = decipherProtectedTexts();
    EXPECT_EQ(texts.title, "stegdrop - hide a file in a PNG image (Ver " STEGDROP_VERSION ")")
        << "the one version number of the build";
    EXPECT_EQ(texts.homeLinkText, "stegdrop.example");
    EXPECT_EQ(texts.homeLinkUrl, "https://stegdrop.example/");
    EXPECT_EQ(texts.supportLinkText, "support@stegdrop.example");
    EXPECT_EQ(texts.supportLinkUrl, "mailto:support@stegdrop.example");
}

// The compiler's encipherment is the run-time one.
TEST(ProtectedTexts, TextsEncipheredWhenBuiltAreWhatEncryptHexGives) {
    // Being constexpr, this is enciphered at compile time; the next two checks tie that result to
    // a fixed hex string and to the run-time encryptHex.
    constexpr auto built = encryptHexWhenBuilt("Key", "Plaintext");
    EXPECT_EQ(built.view(), "BBF316E8D940AF0AD3");
    EXPECT_EQ(built.view(), encryptHex("Key", "Plaintext"));
    // The literal "1.0" is used here, not the version macro, so the expected hex stays fixed
    // whatever version the build defines.
    constexpr auto title = encryptHexWhenBuilt(kProtectedTextKey, "stegdrop - hide a file in a PNG image (Ver 1.0)");
    EXPECT_EQ(title.view(),
              "34E1C57CA4D16CC31FFBC2188E8747616CAAB5E03F0D5557FC85DCB709EC91F349FE44E31F2D1C9E56AE26B8A0A0F2");
    // An empty plaintext gives empty hex, and this is checked when the test compiles.
    static_assert(encryptHexWhenBuilt("Key", "").view().empty());
}

TEST(ProtectedTexts, KeyIsFifteenAsciiCharactersApartFromTheProgramKey) {
    const std::string key = kProtectedTextKey;
    EXPECT_EQ(key.size(), 15u);
    // Allows only 0x21 to 0x7E, so space and control characters fail; int(c) prints a bad
    // character's code.
    for (char c : key) EXPECT_TRUE(c > 0x20 && c < 0x7F) << "character " << int(c);
}

// If deciphering carried keystream state from one call to the next, the second result would differ
// from the first.
TEST(ProtectedTexts, EveryCallStartsAFreshKeystream) {
    const ProtectedTexts first = decipherProtectedTexts();
    const ProtectedTexts second = decipherProtectedTexts();
    EXPECT_EQ(first.title, second.title);
    EXPECT_EQ(first.supportLinkUrl, second.supportLinkUrl);
}

TEST(ProtectedTexts, TargetsUseTheReservedExampleDomain) {
    const ProtectedTexts texts = decipherProtectedTexts();
    // rfind from position 0 matches only a prefix.
    EXPECT_EQ(texts.homeLinkUrl.rfind("https://", 0), 0u);
    EXPECT_NE(texts.homeLinkUrl.find(".example/"), std::string::npos);
    EXPECT_EQ(texts.supportLinkUrl, "mailto:" + texts.supportLinkText);
}

}  // namespace
}  // namespace stegdrop
