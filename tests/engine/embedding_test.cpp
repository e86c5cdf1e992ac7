#include "engine/embedding.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "engine/app_key.h"
#include "engine/payload.h"
#include "runtime/errors.h"

namespace stegdrop {
namespace {

// An image of `pixels` pixels in one row, filled with random bytes so that
// every bit of every channel is exercised.
Image noiseImage(std::size_t pixels, unsigned seed = 7) {
    Image image;
    image.width = static_cast<std::int32_t>(pixels);
    image.height = 1;
    image.channels = 4;
    image.data.resize(pixels * 4);
    std::mt19937 random(seed);
    for (auto& byte : image.data) byte = static_cast<std::uint8_t>(random());
    return image;
}

// An image whose pixels carry exactly `stream` in their low bits.
Image imageCarrying(std::string_view stream) {
    Image image = noiseImage(stream.size());
    for (std::size_t i = 0; i < stream.size(); ++i) {
        auto byte = static_cast<std::uint8_t>(stream[i]);
        for (int k = 0; k < 4; ++k)
            image.data[4 * i + k] = static_cast<std::uint8_t>((image.data[4 * i + k] & 0xFC) | ((byte >> (2 * k)) & 3));
    }
    return image;
}

const std::string kEnd(kEndMarker);

TEST(Embedding, SpreadsEachByteOverRgbaLowBits) {
    Image image = noiseImage(2);
    Image before = image;
    // 0xE4 = 11 10 01 00: R gets 00, G 01, B 10, A 11.
    embedPayload(image, "\xE4");
    EXPECT_EQ(image.data[0] & 3, 0);
    EXPECT_EQ(image.data[1] & 3, 1);
    EXPECT_EQ(image.data[2] & 3, 2);
    EXPECT_EQ(image.data[3] & 3, 3);
    for (std::size_t b = 0; b < image.data.size(); ++b)
        EXPECT_EQ(image.data[b] & 0xFC, before.data[b] & 0xFC) << "upper bits of byte " << b;
}

TEST(Embedding, WritesAZeroByteAfterThePayload) {
    Image image = noiseImage(4);
    Image before = image;
    embedPayload(image, "ab");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(image.data[8 + k] & 3, 0) << "channel " << k;
    // Pixels after that are untouched.
    EXPECT_TRUE(std::equal(image.data.begin() + 12, image.data.end(), before.data.begin() + 12));
}

TEST(Embedding, FitsExactlyLPlusOnePixelsAndRefusesLWithoutChangingThem) {
    std::string payload = buildPayload("a.txt", "0123456789", kDefaultKey);
    Image exact = noiseImage(payload.size() + 1);
    EXPECT_NO_THROW(embedPayload(exact, payload));
    EXPECT_EQ(extractPayload(exact, kEndMarker), payload.substr(0, payload.size() - kEndMarker.size()));

    Image tooSmall = noiseImage(payload.size());
    Image before = tooSmall;
    EXPECT_THROW(embedPayload(tooSmall, payload), IndexError);
    EXPECT_EQ(tooSmall.data, before.data);
}

TEST(Embedding, OpaqueAlphaStaysWithinTheTopFourValues) {
    Image image = noiseImage(64);
    for (std::size_t i = 3; i < image.data.size(); i += 4) image.data[i] = 255;
    embedPayload(image, std::string(63, '\xC0'));
    for (std::size_t i = 3; i < image.data.size(); i += 4) EXPECT_GE(image.data[i], 252);
}

struct StreamCase {
    const char* name;
    std::string stream;    // the bytes carried by the pixels
    std::string expected;  // what extraction returns
    friend std::ostream& operator<<(std::ostream& os, const StreamCase& c) { return os << c.name; }
};

class Extraction : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Extraction, ReturnsWhatPrecedesTheFirstEndMarker) {
    EXPECT_EQ(extractPayload(imageCarrying(GetParam().stream), kEndMarker), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, Extraction,
                         ::testing::Values(StreamCase{"Payload", "hello" + kEnd + "junk", "hello"},
                                           StreamCase{"FirstOfTwoMarkers", "ab" + kEnd + "cd" + kEnd, "ab"},
                                           StreamCase{"MarkerAtIndexZero", kEnd + "hello" + kEnd, ""},
                                           StreamCase{"NoMarker", "hello world", ""},
                                           StreamCase{"MarkerCutOffByTheEnd", "hello" + kEnd.substr(0, 6), ""},
                                           StreamCase{"MarkerAtIndexOneByChance", "x" + kEnd, "x"},
                                           StreamCase{"PartialMarkerBeforeRealOne",
                                                      "a\x07\x05\x04" + std::string("b") + kEnd,
                                                      "a\x07\x05\x04"
                                                      "b"},
                                           StreamCase{"Empty", "", ""}),
                         [](const auto& info) { return info.param.name; });

// The reader fed a row at a time agrees with extraction from the whole image,
// whatever the row width (markers straddle rows at every offset) and whether
// it keeps the bytes or only looks for the marker.
TEST_P(Extraction, ReaderFedInRowsAgreesWithTheWholeImage) {
    const Image image = imageCarrying(GetParam().stream);
    const std::size_t pixels = image.data.size() / 4;
    for (std::size_t width :
         {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(11), pixels + 1}) {
        PayloadReader keeping(kEndMarker, true), finding(kEndMarker, false);
        for (std::size_t at = 0; at < pixels; at += width) {
            std::size_t count = std::min(width, pixels - at);
            keeping.addPixels(image.data.data() + at * 4, count);
            finding.addPixels(image.data.data() + at * 4, count);
        }
        EXPECT_EQ(finding.holdsPayload(), !GetParam().expected.empty()) << "rows of " << width;
        EXPECT_EQ(keeping.takePayload(), GetParam().expected) << "rows of " << width;
    }
}

TEST(Extraction, IgnoresATrailingPartialPixelAndTinyBuffers) {
    Image image = imageCarrying("ab" + kEnd);
    image.data.push_back(0xFF);
    image.data.push_back(0xFF);
    EXPECT_EQ(extractPayload(image, kEndMarker), "ab");

    Image tiny;
    tiny.data = {1, 2, 3};
    EXPECT_EQ(extractPayload(tiny, kEndMarker), "");
}

TEST(Extraction, DoesNotChangeTheImage) {
    Image image = imageCarrying("ab" + kEnd);
    Image before = image;
    extractPayload(image, kEndMarker);
    EXPECT_EQ(image.data, before.data);
}

TEST(Embedding, RoundTripsAcrossRowsOfANarrowImage) {
    Image image = noiseImage(300);
    image.width = 7;  // 300 is not a multiple: the payload wraps along the rows
    image.height = 300 / 7;
    image.data.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    std::string content(200, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 37);
    std::string payload = buildPayload("n", content, kDefaultKey);
    embedPayload(image, payload);
    std::string stream = extractPayload(image, kEndMarker);
    ParsedPayload parsed = parsePayload(stream, kDefaultKey);
    EXPECT_EQ(parsed.content, content);
}

TEST(Embedding, PlainContentHoldingTheEndMarkerIsCutThere) {
    std::string content = "before" + kEnd + "after";
    Image image = noiseImage(128);
    embedPayload(image, buildPayload("f.bin", content, kDefaultKey));
    ParsedPayload parsed = parsePayload(extractPayload(image, kEndMarker), kDefaultKey);
    EXPECT_EQ(parsed.content, "before");

    // Enciphered as hex, the same content survives whole.
    Image other = noiseImage(256);
    embedPayload(other, buildPayload("f.bin", content, "Secret"));
    EXPECT_EQ(parsePayload(extractPayload(other, kEndMarker), "Secret").content, content);
}

}  // namespace
}  // namespace stegdrop
