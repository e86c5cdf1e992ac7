#include "runtime/utf16.h"

#include <gtest/gtest.h>

namespace stegdrop {
namespace {

struct DecodeCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    friend std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }
};

class Utf8ToUtf16 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToUtf16, Decodes) { EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16); }

INSTANTIATE_TEST_SUITE_P(Lenient, Utf8ToUtf16,
                         ::testing::Values(DecodeCase{"Empty", "", u""}, DecodeCase{"Ascii", "photo.png", u"photo.png"},
                                           DecodeCase{"TwoByte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                                           DecodeCase{"ThreeByte", "\xE5\x86\x99\xE7\x9C\x9F", u"\u5199\u771F"},
                                           DecodeCase{"FourByteBecomesPair", "\xF0\x9F\x8E\x89", u"\xD83C\xDF89"},
                                           DecodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                                           // Continuation bytes are not tested: 0xC3 0x41 decodes its bits.
                                           DecodeCase{"UncheckedContinuation", "\xC3\x41", u"\u00C1"},
                                           // A stray continuation byte or 0xF8-0xFF as lead: U+FFFD, one byte.
                                           DecodeCase{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                                           DecodeCase{"InvalidLeads", "\xF8\xFF", u"\uFFFD\uFFFD"},
                                           // Encoded surrogates and code points past U+10FFFF are refused.
                                           DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD"},
                                           DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD"},
                                           DecodeCase{"MaxFourByteLead", "\xF7\xBF\xBF\xBF", u"\uFFFD"},
                                           // A sequence cut off by the end of the text.
                                           DecodeCase{"Truncated", "ab\xE5\x86", u"ab\uFFFD"}),
                         [](const auto& info) { return info.param.name; });

TEST(Utf16ToUtf8, RoundTripsEveryScript) {
    std::string text = "naïve 秘密 🔑 \xF4\x8F\xBF\xBF";
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
}

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16ToUtf8(u"a\xD800"
                          u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD83C))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace stegdrop
