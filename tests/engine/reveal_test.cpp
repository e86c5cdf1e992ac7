/*
 * Exercises revealFile end to end: it loads a stego image, parses its payload under a key and
 * writes the hidden file beside the image as "out-" plus the stored name, reporting exactly one
 * line of text. The RevealFile fixture makes images either through hideFile or by embedding a
 * chosen payload straight into noise, so malformed and hostile payloads can be tried. The tests
 * cover the key outcomes, refused names, an output that would replace its own image, failed writes
 * and non-ASCII paths. Most of them count the folder's entries to show that nothing extra was
 * written. Malformed payloads escape as ValueError and are not reported.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/app_key.h"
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

class RevealFile : public ::testing::Test {
protected:
    // A stego image whose pixels carry exactly `payload`, as the hide
    // operation would have written it.
    std::string stegoImage(const std::string& name, std::string_view payload) {
        Image image = testing::noiseImage(64, 64);
        embedPayload(image, payload);
        return testing::savePng(image, dir / name);
    }

    // Runs revealFile under key and expects exactly one reported line. It returns that line, or an
    // empty string when none came, so a missing report fails the test without a crash.
    std::string reveal(const std::string& image, bool expectSuccess, std::string_view key = kDefaultKey) {
        ReportLog log;
        EXPECT_EQ(revealFile(image, key, log.reporter()), expectSuccess);
        EXPECT_EQ(log.texts.size(), 1u);
        return log.texts.empty() ? "" : log.texts.back();
    }

    TempDir dir;
};

TEST_F(RevealFile, GivesBackTheHiddenFileByteForByte) {
    std::string carrier = testing::savePng(testing::noiseImage(64, 64), dir / "photo.png");
    std::string content("\0\x01\x02 notes \xff\r\n", 13);
    // The secret sits in its own folder, yet the revealed file lands beside the image and the
    // report names it from the stored name alone.
    std::filesystem::create_directory(dir / "from");
    std::string secret = dir / "from/notes.txt";
    writeFile(secret, content);
    // hideFile writes its result as out-photo.png beside the carrier.
    ASSERT_TRUE(hideFile(carrier, secret, kDefaultKey, [](std::string_view) {}));

    EXPECT_EQ(reveal(dir / "out-photo.png", true), "Result: out-notes.txt");
    EXPECT_EQ(readFile(dir / "out-notes.txt"), content);

    // Again: the earlier output is replaced without a question.
    writeFile(dir / "out-notes.txt", "stale");
    EXPECT_EQ(reveal(dir / "out-photo.png", true), "Result: out-notes.txt");
    EXPECT_EQ(readFile(dir / "out-notes.txt"), content);
}

struct KeyCase {
    const char* name;
    const char* hideKey;
    const char* revealKey;
    const char* result;
    friend std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }
};

class RevealKeys : public RevealFile, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RevealKeys, DecideWhetherTheFileComesBack) {
    const KeyCase& c = GetParam();
    std::string carrier = testing::savePng(testing::noiseImage(64, 64), dir / "c.png");
    ASSERT_TRUE(hideFile(carrier, dir.write("s.txt", "hidden"), c.hideKey, [](std::string_view) {}));

    // A reveal counts as a success exactly when the expected text starts with "Result: ".
    bool success = std::string(c.result).rfind("Result: ", 0) == 0;
    EXPECT_EQ(reveal(dir / "out-c.png", success, c.revealKey), c.result);
    EXPECT_EQ(fileExists(dir / "out-s.txt"), success);
    // The stego test sees a payload whatever the key.
    EXPECT_TRUE(isStegoImage(dir / "out-c.png", [](std::string_view) {}));
}

// Webbzes_Fjnrwtleqgrlb is the default key here. An enciphered file read under it asks for the key
// with one question mark; read under another wrong key, it asks with two.
INSTANTIATE_TEST_SUITE_P(
    Keys, RevealKeys,
    ::testing::Values(KeyCase{"PlainUnderDefault", "Webbzes_Fjnrwtleqgrlb", "Webbzes_Fjnrwtleqgrlb",
                              "Result: out-s.txt"},
                      KeyCase{"PlainUnderAnyKey", "Webbzes_Fjnrwtleqgrlb", "Other", "Result: out-s.txt"},
                      KeyCase{"EncipheredUnderItsKey", "Secret", "Secret", "Result: out-s.txt"},
                      KeyCase{"EncipheredUnderDefault", "Secret", "Webbzes_Fjnrwtleqgrlb", "Did you forget your key?"},
                      KeyCase{"EncipheredUnderAnotherKey", "Secret", "Secreu", "Did you forget your key??"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RevealFile, ImageWithoutPayloadIsNotAStegoImage) {
    std::string plain = testing::savePng(testing::noiseImage(16, 16), dir / "plain.png");
    // Without a payload the reveal fails and names only the file, not its folder; the single entry
    // counted afterwards is the image itself.
    EXPECT_EQ(reveal(plain, false), "Not a encrypted image: plain.png");
    EXPECT_FALSE(isStegoImage(plain, [](std::string_view) {}));
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST_F(RevealFile, UnloadableImageReportsTheLoadFailure) {
    std::string fake = dir.write("fake.png", "not a png at all");
    std::string text = reveal(fake, false);
    // The reveal puts "dl " before the load error, while the stego test reports the same kind of
    // failure without it.
    EXPECT_EQ(text.rfind("Path and file name can only be in English - dl ", 0), 0u) << text;

    ReportLog log;
    EXPECT_FALSE(isStegoImage(fake, log.reporter()));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].rfind("Path and file name can only be in English - ", 0), 0u);
    EXPECT_EQ(log.texts[0].rfind("Path and file name can only be in English - dl", 0), std::string::npos);
}

TEST_F(RevealFile, MissingImageNamesThePath) {
    // A missing image reports the loader's "cannot open" text with the full path, after the
    // English-path prefix.
    EXPECT_EQ(reveal(dir / "gone.png", false),
              "Path and file name can only be in English - dl cannot open: " + (dir / "gone.png"));
}

TEST_F(RevealFile, EmptyStoredNameWritesOutDash) {
    // An empty stored name, which a plain payload allows, yields a file called out-.
    std::string image = stegoImage("s.png", "start_stegazezodad_separdata" + std::string(kEndMarker));
    EXPECT_EQ(reveal(image, true), "Result: out-");
    EXPECT_EQ(readFile(dir / "out-"), "data");
}

// A stored name is joined to the image's folder; one that could leave that
// folder, or name a folder, is refused and nothing is written. So is one with
// control characters, which would reach a terminal or cut the status bar
// short; the refusal shows them escaped.
struct UnsafeName {
    std::string stored;
    std::string shown;  // in the refusal text
};

// gtest prints each case by its escaped form, so control characters never reach the test log raw.
void PrintTo(const UnsafeName& name, std::ostream* out) { *out << name.shown; }

class UnsafeNames : public RevealFile, public ::testing::WithParamInterface<UnsafeName> {};

TEST_P(UnsafeNames, AreRefused) {
    std::string name = GetParam().stored;
    std::filesystem::create_directory(dir / "out-a");  // lets "a/../x" resolve if joined
    std::string image = stegoImage("s.png", buildPayload(name, "payload", kDefaultKey));
    auto entriesBefore = dir.entryCount();
    EXPECT_EQ(reveal(image, false), "Unsafe hidden file name: " + GetParam().shown);
    EXPECT_EQ(dir.entryCount(), entriesBefore);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out-a"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "evil.txt"));
}

UnsafeName same(std::string name) { return {name, name}; }

// The cases are both slash kinds, drive prefixes with and without a backslash, the names . and ..,
// and control bytes including NUL, ESC, CR, LF, TAB and DEL. The refusal shows each control byte
// as \x with two uppercase hex digits.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeNames,
    ::testing::Values(same("../evil.txt"), same("a/../../evil.txt"), same("a\\..\\evil.txt"), same("a/b.txt"),
                      same("C:evil.txt"), same("z:\\evil.txt"), same("."), same(".."),
                      UnsafeName{std::string("evil\0.txt", 9), "evil\\x00.txt"},
                      UnsafeName{"\x1B]0;owned\x07\x1B[2Jx.txt", "\\x1B]0;owned\\x07\\x1B[2Jx.txt"},
                      UnsafeName{"line\nbreak\r.txt", "line\\x0Abreak\\x0D.txt"},
                      UnsafeName{"tab\t.txt", "tab\\x09.txt"}, UnsafeName{"del\x7F.txt", "del\\x7F.txt"}));

TEST_F(RevealFile, NamesThatOnlyLookOddAreWritten) {
    std::string image = stegoImage("s.png", buildPayload("..hidden...txt", "x", kDefaultKey));
    // Dots at the start, in runs, or next to the extension are kept as written.
    EXPECT_EQ(reveal(image, true), "Result: out-..hidden...txt");
}

TEST_F(RevealFile, StoredNameTooLongForAFileNameIsRefused) {
    // 252 bytes plus the 4-byte "out-" prefix make 256, one past the 255-byte limit; afterwards
    // only s.png is in the folder.
    std::string image = stegoImage("s.png", buildPayload(std::string(252, 'n'), "x", kDefaultKey));
    EXPECT_EQ(reveal(image, false), "Hidden file name too long: " + std::string(252, 'n'));
    EXPECT_EQ(dir.entryCount(), 1u);
}

// x/out-b.png holding a file named b.png would write x/out-b.png: the image
// being read is kept, however its path is spelled; another file is replaced.
TEST_F(RevealFile, NeverReplacesTheImageBeingRead) {
    std::filesystem::create_directory(dir / "x");
    // The stored name b.png inside an image named out-b.png makes the output name the image's own
    // name.
    const std::string image = stegoImage("x/out-b.png", buildPayload("b.png", "hidden", kDefaultKey));
    const std::string before = readFile(image);
    // Three spellings of the same path, plain, with ./ and with ../x/, must all be recognised as
    // the image.
    for (const std::string& spelled : {image, (dir / "x/./out-b.png"), (dir / "x/../x/out-b.png")}) {
        EXPECT_EQ(reveal(spelled, false), "Hidden file would replace its image: out-b.png");
        EXPECT_EQ(readFile(image), before);
    }
    // A hard link to the image is the image too.
    std::filesystem::create_directory(dir / "y");
    // The hard link has a different path but is the same file, so the check cannot go by the
    // spelling of the path alone.
    std::filesystem::create_hard_link(image, dir / "y/out-b.png");
    EXPECT_EQ(reveal(dir / "y/out-b.png", false), "Hidden file would replace its image: out-b.png");
    EXPECT_EQ(readFile(image), before);

    // The same image under another name writes out-b.png beside it, replacing
    // an earlier file of that name.
    std::filesystem::rename(dir / "y/out-b.png", dir / "y/stego.png");
    writeFile(dir / "y/out-b.png", "earlier");
    EXPECT_EQ(reveal(dir / "y/stego.png", true), "Result: out-b.png");
    EXPECT_EQ(readFile(dir / "y/out-b.png"), "hidden");
}

TEST_F(RevealFile, FailedWriteReportsAndKeepsWhatWasThere) {
    std::string image = stegoImage("s.png", buildPayload("n.txt", "new", kDefaultKey));
    // A folder with the output's name makes the write fail, and the message carries the system's
    // reason.
    std::filesystem::create_directories(dir / "out-n.txt/inside");  // a folder in the way
    EXPECT_EQ(reveal(image, false),
              "Writing out file failed - cannot write: " + (dir / "out-n.txt") + ": Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out-n.txt/inside"));
    // The two entries are s.png and the out-n.txt folder.
    EXPECT_EQ(dir.entryCount(), 2u);  // no temporary file left behind
}

TEST_F(RevealFile, NonAsciiNamesComeBack) {
    // Non-ASCII folder, image and secret names must survive both the hide and the reveal.
    std::filesystem::create_directory(dir / "写真 été");
    std::string image = testing::savePng(testing::noiseImage(64, 64), dir / "写真 été/🎨.png");
    writeFile(dir / "秘密.txt", "naïve");
    ASSERT_TRUE(hideFile(image, dir / "秘密.txt", kDefaultKey, [](std::string_view) {}));
    EXPECT_EQ(reveal(dir / "写真 été/out-🎨.png", true), "Result: out-秘密.txt");
    EXPECT_EQ(readFile(dir / "写真 été/out-秘密.txt"), "naïve");
}

struct MalformedCase {
    const char* name;
    std::string payload;
    const char* key;
    friend std::ostream& operator<<(std::ostream& os, const MalformedCase& c) { return os << c.name; }
};

class MalformedPayloads : public RevealFile, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedPayloads, EscapeWithoutAResultOrAFile) {
    std::string image = stegoImage("s.png", GetParam().payload + std::string(kEndMarker));
    ReportLog log;
    // A malformed payload is not reported: the ValueError from parsing escapes revealFile, with no
    // text and nothing written beside s.png.
    EXPECT_THROW(revealFile(image, GetParam().key, log.reporter()), ValueError);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(dir.entryCount(), 1u);
}

// "start" is shorter than the 11-byte marker, the plain body has no separator, and XYZW is not
// hex.
INSTANTIATE_TEST_SUITE_P(Payloads, MalformedPayloads,
                         ::testing::Values(MalformedCase{"ShorterThanMarker", "start", "Webbzes_Fjnrwtleqgrlb"},
                                           MalformedCase{"PlainWithoutSeparator", "start_stegano separator here",
                                                         "Webbzes_Fjnrwtleqgrlb"},
                                           MalformedCase{"BadHex", "start_encryXYZW", "Secret"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace stegdrop
