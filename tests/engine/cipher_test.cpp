#include "engine/cipher.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"

namespace stegdrop {
namespace {

struct Vector {
    const char* name;
    std::string key;
    std::string plain;
    const char* hex;
    friend std::ostream& operator<<(std::ostream& os, const Vector& v) { return os << v.name; }
};

class PublishedVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(PublishedVectors, EncryptGivesUppercaseHexAndDecryptInverts) {
    const Vector& v = GetParam();
    EXPECT_EQ(encryptHex(v.key, v.plain), v.hex);
    EXPECT_EQ(decryptHex(v.key, v.hex), v.plain);
}

INSTANTIATE_TEST_SUITE_P(Rc4, PublishedVectors,
                         ::testing::Values(Vector{"Key", "Key", "Plaintext", "BBF316E8D940AF0AD3"},
                                           Vector{"Wiki", "Wiki", "pedia", "1021BF0420"},
                                           Vector{"Secret", "Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
                                           // The keystream of a 40-bit key, as zero bytes enciphered.
                                           Vector{"Key0102030405", std::string("\x01\x02\x03\x04\x05"),
                                                  std::string(16, '\0'), "B2396305F03DC027CCC3524A0A1118A8"}),
                         [](const auto& info) { return info.param.name; });

TEST(Cipher, OneByteKeyEqualsThatByteRepeated) {
    std::string data = "the key repeats cyclically in the schedule";
    EXPECT_EQ(encryptHex("k", data), encryptHex(std::string(256, 'k'), data));
    // Key bytes past the 256th never reach the state.
    EXPECT_EQ(encryptHex(std::string(256, 'k'), data), encryptHex(std::string(256, 'k') + "xyz", data));
}

TEST(Cipher, KeyBytesAreUnsigned) {
    std::string key = "\xff\x80\x01";
    std::string data(300, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i);
    EXPECT_EQ(decryptHex(key, encryptHex(key, data)), data);
    EXPECT_NE(encryptHex(key, data), encryptHex("\x7f\x80\x01", data));
}

TEST(Cipher, EveryCallStartsAFreshKeystream) { EXPECT_EQ(encryptHex("Key", "Plain"), encryptHex("Key", "Plain")); }

TEST(Cipher, LowerCaseHexGivesTheSameBytes) {
    EXPECT_EQ(decryptHex("Key", "bbf316e8d940af0ad3"), "Plaintext");
    EXPECT_EQ(decryptHex("Key", "BbF316e8D940aF0Ad3"), "Plaintext");
}

TEST(Cipher, EmptyInputsGiveEmptyOutputs) {
    EXPECT_EQ(encryptHex("Key", ""), "");
    EXPECT_EQ(decryptHex("Key", ""), "");
}

struct BadInput {
    const char* name;
    std::string key;
    std::string hex;
    friend std::ostream& operator<<(std::ostream& os, const BadInput& b) { return os << b.name; }
};

class DecryptRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(DecryptRejects, WithValueError) { EXPECT_THROW(decryptHex(GetParam().key, GetParam().hex), ValueError); }

INSTANTIATE_TEST_SUITE_P(Malformed, DecryptRejects,
                         ::testing::Values(BadInput{"EmptyKey", "", "00"}, BadInput{"LengthOne", "Key", "B"},
                                           BadInput{"OddLength", "Key", "BBF"}, BadInput{"NotHexHigh", "Key", "G0"},
                                           BadInput{"NotHexLow", "Key", "0g"}, BadInput{"SpaceInPair", "Key", "BB F3"},
                                           BadInput{"SignInPair", "Key", "+1"},
                                           BadInput{"NulInPair", "Key", std::string("0\0", 2)}),
                         [](const auto& info) { return info.param.name; });

TEST(Cipher, EmptyKeyCannotBeScheduled) {
    EXPECT_THROW(rc4KeySchedule(""), ValueError);
    EXPECT_THROW(encryptHex("", "data"), ValueError);
}

TEST(Cipher, KeyScheduleIsAPermutation) {
    Rc4State state = rc4KeySchedule("Key");
    std::array<int, 256> seen{};
    for (auto v : state.s) ++seen[v];
    for (int count : seen) EXPECT_EQ(count, 1);
    EXPECT_EQ(state.i, 0);
    EXPECT_EQ(state.j, 0);
}

}  // namespace
}  // namespace stegdrop
