/*
 * Checks the payload that carries a hidden file, built by buildPayload and read back by
 * parsePayload. A payload is an 11-byte marker, the stored name, a separator, the content and an
 * end marker. Under kDefaultKey the body stays plain; under the other keys tried here, name,
 * separator and content are enciphered to uppercase hex. parsePayload takes the stream without its
 * end marker and gives FileFound, KeyMissing or WrongKey, or throws ValueError on a malformed
 * stream. keyFromProgramPath derives the key from the program's file name.
 */
#include "engine/payload.h"

#include <gtest/gtest.h>

#include "engine/app_key.h"
#include "engine/cipher.h"
#include "runtime/errors.h"

namespace stegdrop {
namespace {

const std::string kOtherKey = "Secret";

TEST(PayloadWriter, PlainPayloadIsMarkerNameSeparatorContentEndMarker) {
    std::string payload = buildPayload("a.txt", "0123456789", kDefaultKey);
    // 46 bytes are the 11-byte "start_stega" marker, 5 of name, the 13-byte separator, 10 of
    // content and a 7-byte end marker.
    EXPECT_EQ(payload, std::string("start_stegaa.txtzezodad_separ0123456789") + std::string(kEndMarker));
    EXPECT_EQ(payload.size(), 46u);
}

TEST(PayloadWriter, EncipheredPayloadCarriesTheBodyAsUppercaseHex) {
    std::string payload = buildPayload("a.txt", "0123456789", kOtherKey);
    // 74 = 11 marker + 56 hex + 7 end marker: the 28 bytes of name, separator and content come
    // back as two hex digits each, so the cipher keeps their length.
    EXPECT_EQ(payload.size(), 74u);
    EXPECT_EQ(payload.substr(0, 11), "start_encry");
    std::string hex = payload.substr(11, 56);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(decryptHex(kOtherKey, hex), "a.txtzezodad_separ0123456789");
    EXPECT_EQ(payload.substr(67), kEndMarker);
}

// What extractPayload hands the reader: the payload without its end marker.
std::string streamOf(const std::string& payload) { return payload.substr(0, payload.size() - kEndMarker.size()); }

// One row of the key table: the outcome expected when a payload built under writeKey is parsed
// under readKey; name also serves as the printed test name.
struct ReadCase {
    const char* name;
    std::string writeKey;  // key the payload was built under
    std::string readKey;   // key in force when it is read
    PayloadOutcome outcome;
    friend std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }
};

class PayloadKeys : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PayloadKeys, GiveTheExpectedOutcome) {
    const ReadCase& c = GetParam();
    // 16 bytes with a NUL and 0xFF inside, so the content must survive as raw bytes, not as a C
    // string.
    std::string content("binary\0\xff content", 16);
    ParsedPayload parsed = parsePayload(streamOf(buildPayload("notes.txt", content, c.writeKey)), c.readKey);
    EXPECT_EQ(parsed.outcome, c.outcome);
    if (c.outcome == PayloadOutcome::FileFound) {
        EXPECT_EQ(parsed.fileName, "notes.txt");
        EXPECT_EQ(parsed.content, content);
    }
}

// A plain payload is found under any read key. An enciphered one is found only under its own key,
// gives KeyMissing while the default key is in force, and gives WrongKey under another key.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PayloadKeys,
    ::testing::Values(
        ReadCase{"PlainUnderDefault", std::string(kDefaultKey), std::string(kDefaultKey), PayloadOutcome::FileFound},
        ReadCase{"PlainUnderAnyKey", std::string(kDefaultKey), "Anything", PayloadOutcome::FileFound},
        ReadCase{"EncipheredUnderItsKey", kOtherKey, kOtherKey, PayloadOutcome::FileFound},
        ReadCase{"EncipheredUnderDefault", kOtherKey, std::string(kDefaultKey), PayloadOutcome::KeyMissing},
        ReadCase{"EncipheredUnderWrongKey", kOtherKey, "Secreu", PayloadOutcome::WrongKey},
        // The default key compares byte for byte: another case is another key.
        ReadCase{"KeyDiffersOnlyInCase", "webbzes_fjnrwtleqgrlb", std::string(kDefaultKey),
                 PayloadOutcome::KeyMissing}),
    [](const auto& info) { return info.param.name; });

// Parsing splits at the first separator, so a name holding the separator does not survive: the
// rest of the name moves into the content.
TEST(PayloadReader, NameHoldingTheSeparatorIsSplitAtItsFirstOccurrence) {
    std::string stream = streamOf(buildPayload("azezodad_separb.txt", "xyz", kDefaultKey));
    ParsedPayload parsed = parsePayload(stream, kDefaultKey);
    EXPECT_EQ(parsed.fileName, "a");
    EXPECT_EQ(parsed.content, "b.txtzezodad_separxyz");
}

TEST(PayloadReader, EmptyNameIsAcceptedPlainButRefusedEnciphered) {
    ParsedPayload plain = parsePayload("start_stegazezodad_separdata", kOtherKey);
    EXPECT_EQ(plain.outcome, PayloadOutcome::FileFound);
    EXPECT_EQ(plain.fileName, "");
    EXPECT_EQ(plain.content, "data");

    std::string enciphered = "start_encry" + encryptHex(kOtherKey, "zezodad_separdata");
    // The same empty name, once enciphered, deciphers under the right key yet comes back as
    // WrongKey, not as a file.
    EXPECT_EQ(parsePayload(enciphered, kOtherKey).outcome, PayloadOutcome::WrongKey);
}

TEST(PayloadReader, BodyEndingAtTheSeparatorGivesEmptyContent) {
    ParsedPayload parsed = parsePayload("start_steganame.binzezodad_separ", kDefaultKey);
    EXPECT_EQ(parsed.fileName, "name.bin");
    EXPECT_EQ(parsed.content, "");
}

// The reader skips the first 11 bytes whatever they hold and reads the rest as a plain body, so
// eleven X's act like the plain marker.
TEST(PayloadReader, UnknownMarkerIsReadAsPlain) {
    ParsedPayload parsed = parsePayload("XXXXXXXXXXXnzezodad_separc", kOtherKey);
    EXPECT_EQ(parsed.outcome, PayloadOutcome::FileFound);
    EXPECT_EQ(parsed.fileName, "n");
    EXPECT_EQ(parsed.content, "c");
}

struct Malformed {
    const char* name;
    std::string stream;
    std::string key;
    friend std::ostream& operator<<(std::ostream& os, const Malformed& m) { return os << m.name; }
};

class PayloadReaderRejects : public ::testing::TestWithParam<Malformed> {};

TEST_P(PayloadReaderRejects, WithValueError) {
    EXPECT_THROW(parsePayload(GetParam().stream, GetParam().key), ValueError);
}

// Rejected are 10 bytes, one short of the marker; a plain body with no separator; three hex
// digits, which cannot make whole bytes; and digits outside hex.
INSTANTIATE_TEST_SUITE_P(Malformed, PayloadReaderRejects,
                         ::testing::Values(Malformed{"ShorterThanMarker", "start_steg", std::string(kDefaultKey)},
                                           Malformed{"PlainWithoutSeparator", "start_steganame and content",
                                                     std::string(kDefaultKey)},
                                           Malformed{"OddHex", "start_encryABC", kOtherKey},
                                           Malformed{"NotHex", "start_encryZZ", kOtherKey}),
                         [](const auto& info) { return info.param.name; });

TEST(PayloadReader, ExactlyElevenBytesIsAPlainBodyWithoutSeparator) {
    EXPECT_THROW(parsePayload("start_stega", kDefaultKey), ValueError);
    // The enciphered marker with nothing after it deciphers to nothing.
    EXPECT_EQ(parsePayload("start_encry", kOtherKey).outcome, PayloadOutcome::WrongKey);
}

TEST(AppKey, ComesFromTheProgramFileName) {
    // The key is the program's file name without its folders and without its last extension only;
    // case is kept.
    EXPECT_EQ(keyFromProgramPath("/opt/tools/Secret.exe"), "Secret");
    EXPECT_EQ(keyFromProgramPath("/usr/bin/Webbzes_Fjnrwtleqgrlb"), "Webbzes_Fjnrwtleqgrlb");
    EXPECT_EQ(keyFromProgramPath("/opt/my.tool.exe"), "my.tool");
}

}  // namespace
}  // namespace stegdrop
