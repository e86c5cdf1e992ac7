#include "runtime/utf16.h"

#include <random>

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

// Each way: valid UTF-8 to its code points, and every byte that is no part of
// a valid sequence to U+DC80 + byte; and back to the same bytes.
TEST_P(Utf8ToUtf16, MapsAndMapsBack) {
    EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(KeepingBytes, Utf8ToUtf16,
                         ::testing::Values(DecodeCase{"Empty", "", u""}, DecodeCase{"Ascii", "photo.png", u"photo.png"},
                                           DecodeCase{"TwoByte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                                           DecodeCase{"ThreeByte", "\xE5\x86\x99\xE7\x9C\x9F", u"\u5199\u771F"},
                                           DecodeCase{"FourByteBecomesPair", "\xF0\x9F\x8E\x89", u"\xD83C\xDF89"},
                                           DecodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                                           // A Latin-1 folder name, legal on Linux.
                                           DecodeCase{"Latin1", "D\xE9p\xF4t", u"D\xDCE9p\xDCF4t"},
                                           // A lead byte without its continuation is a byte of its own.
                                           DecodeCase{"UncheckedContinuation", "\xC3\x41", u"\xDCC3\x41"},
                                           DecodeCase{"StrayContinuation", "a\x80z", u"a\xDC80z"},
                                           DecodeCase{"InvalidLeads", "\xF8\xFF", u"\xDCF8\xDCFF"},
                                           DecodeCase{"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
                                           DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                                           DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
                                           DecodeCase{"Truncated", "ab\xE5\x86", u"ab\xDCE5\xDC86"}),
                         [](const auto& info) { return info.param.name; });

TEST(Utf16ToUtf8, AnyBytesComeBackByteForByte) {
    std::mt19937 random(20);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        ASSERT_EQ(utf16ToUtf8(utf8ToUtf16(bytes)), bytes);
    }
}

TEST(Utf16ToUtf8, LoneSurrogatesThatStandForNoByteBecomeReplacementCharacters) {
    EXPECT_EQ(utf16ToUtf8(u"a\xD800"
                          u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf16ToUtf8(u"\xDC00\xDC7F\xDD00"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD83C))), "\xEF\xBF\xBD");
}

// Text shown or handed on as Unicode is valid UTF-8 whatever it held.
TEST(Utf16ToValidUtf8, EveryLoneSurrogateBecomesAReplacementCharacter) {
    EXPECT_EQ(utf16ToValidUtf8(u"D\xDCE9p\xDCF4t \u00E9 \xD83C\xDF89"),
              "D\xEF\xBF\xBDp\xEF\xBF\xBDt \xC3\xA9 \xF0\x9F\x8E\x89");
}

}  // namespace
}  // namespace stegdrop
