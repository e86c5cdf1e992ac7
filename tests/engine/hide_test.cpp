#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app_key.h"
#include "engine/capacity.h"
#include "engine/embedding.h"
#include "engine/operations.h"
#include "engine/payload.h"
#include "image/image.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::ReportLog;
using testing::TempDir;

class HideFile : public ::testing::Test {
protected:
    // Hides secret in carrier under `key` and returns the one text reported.
    std::string hide(const std::string& carrier, const std::string& secret, bool expectSuccess) {
        ReportLog log;
        EXPECT_EQ(hideFile(carrier, secret, key, log.reporter()), expectSuccess);
        EXPECT_EQ(log.texts.size(), 1u);
        return log.texts.empty() ? "" : log.texts.back();
    }

    std::string key{kDefaultKey};
    TempDir dir;
};

TEST_F(HideFile, WritesOutCarrierBesideItAndLeavesTheCarrierAlone) {
    std::string carrier = testing::savePng(testing::noiseImage(64, 64), dir / "photo.png");
    std::string before = readFile(carrier);
    std::string secret = dir.write("notes.txt", std::string("line one\r\nline two\0\xff", 21));

    EXPECT_EQ(hide(carrier, secret, true), "Result: out-photo.png");
    EXPECT_EQ(readFile(carrier), before);

    Image stego = load(dir / "out-photo.png");
    std::string stream = extractPayload(stego, kEndMarker);
    ParsedPayload parsed = parsePayload(stream, kDefaultKey);
    EXPECT_EQ(parsed.fileName, "notes.txt");
    EXPECT_EQ(parsed.content, readFile(secret));
    EXPECT_EQ(stream.substr(0, 11), "start_stega");
}

TEST_F(HideFile, EnciphersUnderAnotherKey) {
    key = "Secret";
    std::string carrier = testing::savePng(testing::noiseImage(64, 64), dir / "c.png");
    hide(carrier, dir.write("s.txt", "secret"), true);
    std::string stream = extractPayload(load(dir / "out-c.png"), kEndMarker);
    EXPECT_EQ(stream.substr(0, 11), "start_encry");
    EXPECT_EQ(parsePayload(stream, "Secret").content, "secret");
}

// The capacity rule for a 5-byte name and 10 bytes: the plain payload is 46
// bytes, so need = 4 * 46 + 31 = 215; enciphered it is 74, need = 327.
struct CapacityCase {
    const char* name;
    const char* key;
    std::size_t carrierFileSize;
    int side;  // the carrier is side x side pixels
    const char* result;
    friend std::ostream& operator<<(std::ostream& os, const CapacityCase& c) { return os << c.name; }
};

class HideCapacity : public HideFile, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(HideCapacity, ComparesTheCarrierFileSizeWithNeed) {
    const CapacityCase& c = GetParam();
    key = c.key;
    std::string carrier = testing::savePng(testing::flatImage(c.side, c.side), dir / "c.png");
    testing::padPngToSize(carrier, c.carrierFileSize);
    std::string secret = dir.write("a.txt", "0123456789");
    bool success = std::string(c.result).rfind("Result: ", 0) == 0;
    EXPECT_EQ(hide(carrier, secret, success), c.result);
    EXPECT_EQ(fileExists(dir / "out-c.png"), success);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, HideCapacity,
    ::testing::Values(CapacityCase{"PlainExactlyNeed", "Webbzes_Fjnrwtleqgrlb", 215, 8, "Result: out-c.png"},
                      CapacityCase{"PlainOneByteShort", "Webbzes_Fjnrwtleqgrlb", 214, 8,
                                   "Image file at least 2.0 KB to hide your data"},
                      CapacityCase{"EncipheredExactlyNeed", "Secret", 327, 10, "Result: out-c.png"},
                      CapacityCase{"EncipheredOneByteShort", "Secret", 326, 10,
                                   "Image file at least 2.0 KB to hide your data"},
                      // 8 x 8 = 64 pixels cannot hold the 74-byte payload and its zero byte.
                      CapacityCase{"FileLargeEnoughPixelsTooFew", "Secret", 400, 8,
                                   "Image too small to hide your data: 75 pixels needed"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HideFile, LargerNeedsGiveLargerKilobyteFigures) {
    std::string carrier = testing::savePng(testing::flatImage(8, 8), dir / "c.png");
    // 1000 bytes: payload 11 + 5 + 13 + 1000 + 7 = 1036, need 4175, N = 5 + 1.
    EXPECT_EQ(hide(carrier, dir.write("a.txt", std::string(1000, 'z')), false),
              "Image file at least 6.0 KB to hide your data");
}

TEST_F(HideFile, ReportsTheFirstProblemOnly) {
    std::string carrier = testing::savePng(testing::flatImage(2, 2), dir / "tiny.png");
    // An empty secret and a carrier far too small: only the secret is named.
    EXPECT_EQ(hide(carrier, dir.write("empty.txt", ""), false), "Empty file: empty.txt");
}

TEST_F(HideFile, UnreadableSecretReportsTheReadFailureAlone) {
    std::string carrier = testing::savePng(testing::noiseImage(16, 16), dir / "c.png");
    EXPECT_EQ(hide(carrier, dir / "missing.txt", false), "cannot open: " + (dir / "missing.txt"));
    EXPECT_EQ(hide(carrier, dir.path(), false), "cannot open: " + dir.path());
}

TEST_F(HideFile, CarrierThatIsNotAPngReportsTheLoadFailure) {
    std::string carrier = dir.write("fake.png", std::string(5000, 'j'));
    std::string text = hide(carrier, dir.write("s.txt", "x"), false);
    EXPECT_EQ(text.rfind("file path can only be in English - el ", 0), 0u) << text;
    EXPECT_FALSE(fileExists(dir / "out-fake.png"));
}

TEST_F(HideFile, FailedSaveReportsAndKeepsWhatWasThere) {
    std::string carrier = testing::savePng(testing::noiseImage(16, 16), dir / "c.png");
    std::filesystem::create_directory(dir / "out-c.png");  // a folder in the way
    std::filesystem::create_directory(dir / "out-c.png/inside");
    EXPECT_EQ(hide(carrier, dir.write("s.txt", "x"), false), "save: Failed to save Image: " + (dir / "out-c.png"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out-c.png/inside"));
    EXPECT_EQ(dir.entryCount(), 3u);  // c.png, s.txt, out-c.png: no temporary left
}

TEST_F(HideFile, OutputNamesPrefixAgainAndReplaceExistingFiles) {
    std::string carrier = testing::savePng(testing::noiseImage(16, 16), dir / "out-photo.png");
    dir.write("out-out-photo.png", "old");
    EXPECT_EQ(hide(carrier, dir.write("s.txt", "x"), true), "Result: out-out-photo.png");
    EXPECT_NO_THROW(load(dir / "out-out-photo.png"));
}

// "\\" is an ordinary character of a file name here: the stego image of a
// carrier named ..\evil.png lands beside it, not one folder up.
TEST_F(HideFile, BackslashesInTheCarrierNameSplitNothing) {
    std::filesystem::create_directory(dir / "sub");
    for (std::string name : {"..\\evil.png", "a\\b.png"}) {
        std::string carrier = testing::savePng(testing::noiseImage(16, 16), dir / ("sub/" + name));
        EXPECT_EQ(hide(carrier, dir.write("s.txt", "x"), true), "Result: out-" + name);
        EXPECT_TRUE(fileExists(dir / ("sub/out-" + name))) << name;
    }
    EXPECT_EQ(dir.entryCount(), 2u);  // sub and s.txt: nothing written beside sub
    EXPECT_FALSE(std::filesystem::exists(dir / "sub/a"));
}

TEST_F(HideFile, NamesInAnyScriptWork) {
    std::filesystem::create_directory(dir / "dossier été 写真 🎉");
    std::string folder = dir / "dossier été 写真 🎉";
    std::string carrier = testing::savePng(testing::noiseImage(32, 32), folder + "/photo 🎨.png");
    std::string secret = folder + "/秘密 naïve.txt";
    writeFile(secret, "bonjour 世界");
    EXPECT_EQ(hide(carrier, secret, true), "Result: out-photo 🎨.png");
    ParsedPayload parsed = parsePayload(extractPayload(load(folder + "/out-photo 🎨.png"), kEndMarker), kDefaultKey);
    EXPECT_EQ(parsed.fileName, "秘密 naïve.txt");
    EXPECT_EQ(parsed.content, "bonjour 世界");
}

// The capacity the command-line tool tells is exact: a secret of that size
// hides, one byte more does not, whichever rule binds and whatever the key.
struct RuleCase {
    const char* name;
    bool enciphered;
    bool pixelsBind;  // else the file size binds
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class HideCapacityTold : public HideFile, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(HideCapacityTold, IsTheLargestSecretThatHides) {
    const RuleCase& c = GetParam();
    if (c.enciphered) key = "Secret";
    std::string carrier;
    if (c.pixelsBind) {
        carrier = testing::savePng(testing::flatImage(16, 16), dir / "c.png");
        testing::padPngToSize(carrier, 50000);
    } else {
        carrier = testing::savePng(testing::noiseImage(32, 32), dir / "c.png");
    }
    CarrierCapacity told = carrierCapacity(carrier, 5);
    SecretCapacity capacity = c.enciphered ? told.enciphered : told.plain;
    EXPECT_EQ(capacity.largest(), c.pixelsBind ? capacity.byPixels : capacity.byFileSize);
    EXPECT_LT(capacity.largest(), c.pixelsBind ? capacity.byFileSize : capacity.byPixels);
    ASSERT_GT(capacity.largest(), 0u);

    EXPECT_EQ(hide(carrier, dir.write("s.txt", std::string(capacity.largest(), 'x')), true), "Result: out-c.png");
    EXPECT_EQ(payloadLength(5, capacity.largest(), c.enciphered),
              buildPayload("s.txt", std::string(capacity.largest(), 'x'), key).size());
    std::string refused = hide(carrier, dir.write("s.txt", std::string(capacity.largest() + 1, 'x')), false);
    EXPECT_NE(refused.find(c.pixelsBind ? "pixels needed" : "KB to hide your data"), std::string::npos) << refused;
}

INSTANTIATE_TEST_SUITE_P(Rules, HideCapacityTold,
                         ::testing::Values(RuleCase{"plain_file_size", false, false},
                                           RuleCase{"plain_pixels", false, true},
                                           RuleCase{"enciphered_file_size", true, false},
                                           RuleCase{"enciphered_pixels", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hide that reports success must be revealable: a secret whose name the
// reveal would refuse, or could not write, is refused before anything is
// written; every name the hide accepts comes back byte for byte.
struct SecretName {
    std::string name;
    std::string hideResult;  // "" for "Result: out-c.png"
};

void PrintTo(const SecretName& c, std::ostream* out) { *out << c.hideResult; }

class HideSecretNames : public HideFile, public ::testing::WithParamInterface<SecretName> {};

TEST_P(HideSecretNames, AreRefusedUnlessTheRevealCanWriteThemBack) {
    const SecretName& c = GetParam();
    std::filesystem::create_directory(dir / "from");
    const std::string secret = (dir / "from/") + c.name;
    writeFile(secret, "the secret");
    const std::string carrier = testing::savePng(testing::noiseImage(48, 48), dir / "c.png");
    const bool accepted = c.hideResult.empty();
    EXPECT_EQ(hide(carrier, secret, accepted), accepted ? "Result: out-c.png" : c.hideResult);
    if (!accepted) {
        EXPECT_EQ(dir.entryCount(), 2u);  // c.png and from/: nothing written
        return;
    }
    ReportLog log;
    EXPECT_TRUE(revealFile(dir / "out-c.png", key, log.reporter()));
    EXPECT_EQ(log.texts, std::vector<std::string>{"Result: out-" + c.name});
    EXPECT_EQ(readFile((dir / "out-") + c.name), "the secret");
}

INSTANTIATE_TEST_SUITE_P(
    Names, HideSecretNames,
    ::testing::Values(SecretName{"back\\slash.txt", "Unsafe file name: back\\slash.txt"},
                      SecretName{"C:x", "Unsafe file name: C:x"},
                      SecretName{"new\nline.txt", "Unsafe file name: new\\x0Aline.txt"},
                      SecretName{"tab\t.txt", "Unsafe file name: tab\\x09.txt"},
                      SecretName{"del\x7F.txt", "Unsafe file name: del\\x7F.txt"},
                      SecretName{"\x1B[2J.txt", "Unsafe file name: \\x1B[2J.txt"},
                      SecretName{std::string(252, 'n'), "File name too long: " + std::string(252, 'n')},
                      SecretName{std::string(255, 'n'), "File name too long: " + std::string(255, 'n')},
                      SecretName{std::string(251, 'n'), ""}, SecretName{"notes.txt:hidden", ""},
                      SecretName{"a?b*<c>|\"d.txt", ""}, SecretName{"trailing. ", ""}, SecretName{"CON", ""},
                      SecretName{"d\xE9p\xF4t.txt", ""}));

TEST_F(HideFile, VanishedCarrierEscapesAsAnError) {
    EXPECT_THROW(hideFile(dir / "gone.png", dir.write("s.txt", "x"), kDefaultKey, [](std::string_view) {}), OSError);
}

// A drop hands the stego test's image on to the hide. Whatever happens to
// the carrier between the two steps, the hide reports and writes exactly
// what a hide that decodes the carrier itself reports and writes.
struct BetweenSteps {
    const char* name;
    bool settle;  // carrier written well before the stego test
    std::function<void(const TempDir& dir, const std::string& carrier)> change;
    bool damaged = false;  // the carrier is cut short, so the stego test fails to decode it
};

void PrintTo(const BetweenSteps& c, std::ostream* out) { *out << c.name; }

class HideAfterStegoTest : public ::testing::TestWithParam<BetweenSteps> {};

// Overwrites the file's bytes in place: same file, and here the same size.
void overwriteInPlace(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST_P(HideAfterStegoTest, ReportsAndWritesWhatAHideOfItsOwnWould) {
    TempDir dir;
    const std::string carrier = testing::savePng(testing::noiseImage(64, 64, 3), dir / "c.png");
    if (GetParam().damaged) std::filesystem::resize_file(carrier, std::filesystem::file_size(carrier) * 2 / 3);
    const std::string secret = dir.write("s.txt", "hidden words");
    if (GetParam().settle) std::this_thread::sleep_for(std::chrono::milliseconds(120));

    std::optional<LoadedCarrier> loaded;
    ReportLog testLog;
    ASSERT_FALSE(isStegoImage(carrier, testLog.reporter(), loaded));
    ASSERT_TRUE(loaded.has_value());
    GetParam().change(dir, carrier);

    // The hide with the image handed on, then the same hide decoding itself.
    ReportLog handedOn, own;
    std::optional<bool> handedOnResult, ownResult;
    std::string handedOnError, ownError, handedOnFile, ownFile;
    try {
        handedOnResult = hideFile(carrier, secret, kDefaultKey, handedOn.reporter(), std::move(loaded));
    } catch (const Error& e) {
        handedOnError = e.typeName();
    }
    if (fileExists(dir / "out-c.png")) handedOnFile = readFile(dir / "out-c.png");
    std::filesystem::remove(dir / "out-c.png");
    try {
        ownResult = hideFile(carrier, secret, kDefaultKey, own.reporter());
    } catch (const Error& e) {
        ownError = e.typeName();
    }
    if (fileExists(dir / "out-c.png")) ownFile = readFile(dir / "out-c.png");

    EXPECT_EQ(handedOnResult, ownResult);
    EXPECT_EQ(handedOn.texts, own.texts);
    EXPECT_EQ(handedOnError, ownError);
    EXPECT_TRUE(handedOnFile == ownFile) << "the stego images differ";
}

INSTANTIATE_TEST_SUITE_P(
    Carrier, HideAfterStegoTest,
    ::testing::Values(BetweenSteps{"unchanged", true, [](const TempDir&, const std::string&) {}},
                      BetweenSteps{"unchanged_just_written", false, [](const TempDir&, const std::string&) {}},
                      BetweenSteps{"replaced_by_another_image", true,
                                   [](const TempDir& dir, const std::string& carrier) {
                                       testing::savePng(testing::noiseImage(64, 64, 4), dir / "other.png");
                                       std::filesystem::rename(dir / "other.png", carrier);
                                   }},
                      // Same file, same size, changed at once: the file times alone may not
                      // show it, so the image decoded before must not be trusted.
                      BetweenSteps{"rewritten_in_place_with_the_same_size", false,
                                   [](const TempDir& dir, const std::string& carrier) {
                                       std::string other =
                                           testing::savePng(testing::flatImage(64, 64), dir / "flat.png");
                                       testing::padPngToSize(other, std::filesystem::file_size(carrier));
                                       overwriteInPlace(carrier, readFile(other));
                                   }},
                      BetweenSteps{"replaced_by_a_non_png", true,
                                   [](const TempDir& dir, const std::string& carrier) {
                                       dir.write("c.png", std::string(std::filesystem::file_size(carrier), 'x'));
                                   }},
                      BetweenSteps{
                          "removed", true,
                          [](const TempDir&, const std::string& carrier) { std::filesystem::remove(carrier); }},
                      // The stego test's failure serves the hide while the file is unchanged.
                      BetweenSteps{"damaged_unchanged", true, [](const TempDir&, const std::string&) {}, true},
                      BetweenSteps{"damaged_then_replaced_by_a_good_image", true,
                                   [](const TempDir& dir, const std::string& carrier) {
                                       testing::savePng(testing::noiseImage(64, 64, 4), dir / "other.png");
                                       std::filesystem::rename(dir / "other.png", carrier);
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stegdrop
