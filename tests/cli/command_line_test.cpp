#include "cli/command_line.h"

#include <cstdio>
#include <sstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "engine/app_key.h"
#include "engine/capacity.h"
#include "engine/embedding.h"
#include "engine/payload.h"
#include "runtime/files.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

struct CliRun {
    int exit;
    std::string out;
    std::string err;
};

class CommandLine : public ::testing::Test {
protected:
    CliRun run(std::vector<std::string> args) {
        std::ostringstream out, err;
        int exit = runCommandLine(args, out, err);
        return {exit, out.str(), err.str()};
    }

    std::string carrier(const std::string& name) { return testing::savePng(testing::noiseImage(32, 32), dir / name); }

    TempDir dir;
};

TEST_F(CommandLine, HideAndRevealPrintTheResultAndExitZero) {
    std::string image = carrier("c.png");
    std::string secret = dir.write("s.txt", "hidden");
    CliRun hidden = run({"hide", image, secret});
    EXPECT_EQ(hidden.exit, 0);
    EXPECT_EQ(hidden.out, "Result: out-c.png\n");

    CliRun revealed = run({"reveal", dir / "out-c.png"});
    EXPECT_EQ(revealed.exit, 0);
    EXPECT_EQ(revealed.out, "Result: out-s.txt\n");
    EXPECT_EQ(readFile(dir / "out-s.txt"), "hidden");
}

TEST_F(CommandLine, HideKeepsTheRolesItIsGiven) {
    // No swap by size: the text file is the carrier and cannot be loaded.
    std::string image = carrier("c.png");
    CliRun swapped = run({"hide", dir.write("s.txt", std::string(20000, 's')), image});
    EXPECT_EQ(swapped.exit, 1);
    EXPECT_EQ(swapped.out.rfind("file path can only be in English - el ", 0), 0u) << swapped.out;
}

TEST_F(CommandLine, KeyEnciphersAndOnlyTheSameKeyReveals) {
    std::string image = carrier("c.png");
    EXPECT_EQ(run({"hide", "--key", "Secret", image, dir.write("s.txt", "k")}).exit, 0);
    CliRun noKey = run({"reveal", dir / "out-c.png"});
    EXPECT_EQ(noKey.exit, 1);
    EXPECT_EQ(noKey.out, "Did you forget your key?\n");
    CliRun otherKey = run({"reveal", dir / "out-c.png", "--key=Secreu"});
    EXPECT_EQ(otherKey.out, "Did you forget your key??\n");
    EXPECT_EQ(run({"reveal", dir / "out-c.png", "--key", "Secret"}).exit, 0);
}

TEST_F(CommandLine, CheckSaysPayloadOrNoPayload) {
    std::string image = carrier("c.png");
    CliRun plain = run({"check", image});
    EXPECT_EQ(plain.exit, 1);
    EXPECT_EQ(plain.out, "no payload\n");
    run({"hide", image, dir.write("s.txt", "x")});
    CliRun stego = run({"check", dir / "out-c.png"});
    EXPECT_EQ(stego.exit, 0);
    EXPECT_EQ(stego.out, "payload\n");

    CliRun broken = run({"check", dir.write("bad.png", "nope")});
    EXPECT_EQ(broken.exit, 1);
    EXPECT_EQ(broken.out.rfind("Path and file name can only be in English - ", 0), 0u);
    EXPECT_EQ(broken.out.substr(broken.out.size() - 11), "no payload\n");
}

TEST_F(CommandLine, DropPrintsResultLinesAndExitsOnTheLastOne) {
    std::string image = carrier("c.png");
    CliRun hidden = run({"drop", dir.write("s.txt", "x"), image});
    EXPECT_EQ(hidden.exit, 0);
    EXPECT_EQ(hidden.out.rfind(" Result: out-c.png - ", 0), 0u) << hidden.out;
    EXPECT_EQ(hidden.out.size(), std::string(" Result: out-c.png - 00:00:00\n").size());

    CliRun refused = run({"drop", dir.write("a", "a"), dir.write("b", "b"), dir.write("c", "c")});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.out.rfind(" Too many files, 2 files for encoding, 1 file for decoding - ", 0), 0u);
}

TEST_F(CommandLine, EscapingErrorsPrintAsTheErrorBoxWouldAndExitThree) {
    Image image = testing::noiseImage(32, 32);
    embedPayload(image, "start_encryXYZ" + std::string(kEndMarker));
    std::string stego = testing::savePng(image, dir / "bad.png");
    CliRun crashed = run({"reveal", stego, "--key", "Secret"});
    EXPECT_EQ(crashed.exit, 3);
    EXPECT_EQ(crashed.err.rfind("Error: unhandled exception: ", 0), 0u) << crashed.err;
    EXPECT_NE(crashed.err.find(" [ValueError]\n"), std::string::npos) << crashed.err;
    EXPECT_EQ(crashed.out, "");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    friend std::ostream& operator<<(std::ostream& os, const UsageCase& c) { return os << c.name; }
};

class CommandLineUsage : public CommandLine, public ::testing::WithParamInterface<UsageCase> {};

// One line saying what is wrong, with a hint; not the whole help text.
TEST_P(CommandLineUsage, IsRefusedWithExitTwo) {
    CliRun usage = run(GetParam().args);
    EXPECT_EQ(usage.exit, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err.rfind("stegdrop: ", 0), 0u) << usage.err;
    EXPECT_EQ(usage.err.find('\n'), usage.err.size() - 1) << usage.err;
    EXPECT_NE(usage.err.find("(see 'stegdrop --help')"), std::string::npos) << usage.err;
}

INSTANTIATE_TEST_SUITE_P(Errors, CommandLineUsage,
                         ::testing::Values(UsageCase{"NoCommand", {}},
                                           UsageCase{"UnknownCommand", {"encode", "a", "b"}},
                                           UsageCase{"HideOneOperand", {"hide", "a.png"}},
                                           UsageCase{"RevealTwoOperands", {"reveal", "a.png", "b.png"}},
                                           UsageCase{"DropNothing", {"drop"}},
                                           UsageCase{"EmptyKey", {"hide", "a.png", "b", "--key", ""}},
                                           UsageCase{"EmptyKeyEquals", {"reveal", "a.png", "--key="}},
                                           UsageCase{"KeyWithoutValue", {"reveal", "a.png", "--key"}},
                                           UsageCase{"UnknownOption", {"reveal", "--force", "a.png"}},
                                           UsageCase{"CapacityNoImage", {"capacity"}},
                                           UsageCase{"EmptyName", {"capacity", "a.png", "--name="}},
                                           UsageCase{"NameWithoutCapacity", {"check", "a.png", "--name", "x.txt"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CommandLine, HelpPrintsUsageAndVersionTheVersion) {
    CliRun help = run({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("usage: stegdrop"), std::string::npos);
    EXPECT_NE(help.out.find("capacity IMAGE"), std::string::npos);
    CliRun version = run({"--version"});
    EXPECT_EQ(version.exit, 0);
    EXPECT_EQ(version.out, std::string("stegdrop ") + STEGDROP_VERSION + "\n");
}

// A typo in a file name is the user's error, not a crash: one line naming the
// file and what is wrong, exit 2, before any operation runs.
struct InputCase {
    const char* name;
    std::vector<std::string> args;  // "{dir}" stands for the test's folder
    std::string path;               // the path named, "{dir}" likewise
    const char* problem;
    friend std::ostream& operator<<(std::ostream& os, const InputCase& c) { return os << c.name; }
};

class UnreadableInputs : public CommandLine, public ::testing::WithParamInterface<InputCase> {
protected:
    std::string placed(std::string text) {
        if (auto at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, dir.path());
        return text;
    }
};

TEST_P(UnreadableInputs, AreNamedOnOneLineWithExitTwo) {
    carrier("c.png");
    dir.write("s.txt", "x");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(placed(arg));
    CliRun refused = run(args);
    EXPECT_EQ(refused.exit, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "stegdrop: " + placed(GetParam().path) + ": " + GetParam().problem + "\n");
    EXPECT_FALSE(fileExists(dir / "out-c.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnreadableInputs,
    ::testing::Values(
        InputCase{
            "HideMissingCarrier", {"hide", "nothere.png", "{dir}/s.txt"}, "nothere.png", "No such file or directory"},
        InputCase{"HideMissingSecret",
                  {"hide", "{dir}/c.png", "{dir}/gone.txt"},
                  "{dir}/gone.txt",
                  "No such file or directory"},
        InputCase{"HideFolderSecret", {"hide", "{dir}/c.png", "{dir}"}, "{dir}", "is a folder"},
        InputCase{"RevealMissing", {"reveal", "{dir}/gone.png"}, "{dir}/gone.png", "No such file or directory"},
        InputCase{"CheckDevice", {"check", "/dev/zero"}, "/dev/zero", "is not a regular file"},
        InputCase{"CapacityMissing", {"capacity", "{dir}/gone.png"}, "{dir}/gone.png", "No such file or directory"},
        InputCase{
            "DropMissing", {"drop", "{dir}/s.txt", "{dir}/gone.png"}, "{dir}/gone.png", "No such file or directory"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CommandLine, CapacityTellsBothRulesPlainAndEnciphered) {
    std::string image = carrier("c.png");
    CarrierCapacity expected = carrierCapacity(image, 255);
    CliRun told = run({"capacity", image});
    EXPECT_EQ(told.exit, 0);
    EXPECT_EQ(told.out, image + ": 32 x 32 pixels, " + std::to_string(fileSize(image)) + " bytes\n" +
                            "largest secret, with a name of 255 bytes:\n" +
                            "  plain:      " + std::to_string(expected.plain.largest()) + " bytes (file size allows " +
                            std::to_string(expected.plain.byFileSize) + ", pixels allow " +
                            std::to_string(expected.plain.byPixels) + ")\n" +
                            "  enciphered: " + std::to_string(expected.enciphered.largest()) +
                            " bytes (file size allows " + std::to_string(expected.enciphered.byFileSize) +
                            ", pixels allow " + std::to_string(expected.enciphered.byPixels) + ")\n");

    // A shorter name leaves room for more content; a stego image says so.
    run({"hide", image, dir.write("s.txt", "x")});
    CliRun named = run({"capacity", dir / "out-c.png", "--name", "notes.txt"});
    EXPECT_EQ(named.exit, 0);
    EXPECT_NE(named.out.find("largest secret named notes.txt (9 bytes):\n  plain:      " +
                             std::to_string(carrierCapacity(dir / "out-c.png", 9).plain.largest()) + " bytes"),
              std::string::npos)
        << named.out;
    EXPECT_NE(named.out.find("already holds hidden data"), std::string::npos);

    CliRun notPng = run({"capacity", dir.write("fake.png", "GIF89a")});
    EXPECT_EQ(notPng.exit, 1);
    EXPECT_EQ(notPng.out, "");
    EXPECT_EQ(notPng.err.rfind("stegdrop: " + (dir / "fake.png") + ": not a PNG file", 0), 0u) << notPng.err;
}

TEST_F(CommandLine, DoubleDashAllowsPathsThatLookLikeOptions) {
    std::string image = carrier("-c.png");
    CliRun result = run({"check", "--", image});
    EXPECT_EQ(result.out, "no payload\n");
}

// Runs a shell command and returns its standard output and exit status.
std::pair<std::string, int> shell(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pclose(pipe);
    return {out, WEXITSTATUS(status)};
}

TEST_F(CommandLine, TheProgramKeepsCodecMessagesOffStandardOutput) {
    std::string fake = dir.write("fake.png", "GIF89a");
    auto [out, exit] = shell(std::string("'") + STEGDROP_PROGRAM + "' reveal '" + fake + "' 2>/dev/null");
    EXPECT_EQ(exit, 1);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // exactly one line
    EXPECT_EQ(out.rfind("Path and file name can only be in English - dl ", 0), 0u) << out;
}

TEST_F(CommandLine, TheProgramItselfRunsAsAScriptWouldUseIt) {
    std::string image = carrier("photo 🎨.png");
    std::string secret = dir.write("秘密.txt", "from a script");
    std::string command = std::string("'") + STEGDROP_PROGRAM + "' hide '" + image + "' '" + secret +
                          "' --key Secret && '" + STEGDROP_PROGRAM + "' reveal '" + (dir / "out-photo 🎨.png") +
                          "' --key Secret";
    auto [out, exit] = shell(command);
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(out, "Result: out-photo 🎨.png\nResult: out-秘密.txt\n");
    EXPECT_EQ(readFile(dir / "out-秘密.txt"), "from a script");
}

}  // namespace
}  // namespace stegdrop
