// The protected texts decipher to the values that name this project, and
// only under their own key.

#include <gtest/gtest.h>

#include "app/protected_texts.h"
#include "engine/cipher.h"

namespace stegdrop {
namespace {

TEST(ProtectedTexts, DecipherToTheProjectsOwnValues) {
    const ProtectedTexts texts = decipherProtectedTexts();
    EXPECT_EQ(texts.title, "stegdrop - hide a file in a PNG image (Ver 1.0)");
    EXPECT_EQ(texts.homeLinkText, "stegdrop.example  ");
    EXPECT_EQ(texts.homeLinkUrl, "https://stegdrop.example/");
    EXPECT_EQ(texts.supportLinkText, "support@stegdrop.example");
    EXPECT_EQ(texts.supportLinkUrl, "mailto:support@stegdrop.example");
}

TEST(ProtectedTexts, KeyIsFifteenAsciiCharactersApartFromTheProgramKey) {
    const std::string key = kProtectedTextKey;
    EXPECT_EQ(key.size(), 15u);
    for (char c : key) EXPECT_TRUE(c > 0x20 && c < 0x7F) << "character " << int(c);
}

TEST(ProtectedTexts, EveryCallStartsAFreshKeystream) {
    const ProtectedTexts first = decipherProtectedTexts();
    const ProtectedTexts second = decipherProtectedTexts();
    EXPECT_EQ(first.title, second.title);
    EXPECT_EQ(first.supportLinkUrl, second.supportLinkUrl);
}

TEST(ProtectedTexts, TargetsUseTheReservedExampleDomain) {
    const ProtectedTexts texts = decipherProtectedTexts();
    EXPECT_EQ(texts.homeLinkUrl.rfind("https://", 0), 0u);
    EXPECT_NE(texts.homeLinkUrl.find(".example/"), std::string::npos);
    EXPECT_EQ(texts.supportLinkUrl, "mailto:" + texts.supportLinkText);
}

}  // namespace
}  // namespace stegdrop
