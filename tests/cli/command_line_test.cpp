#include "cli/command_line.h"

#include <cstdio>
#include <sstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "engine/app_key.h"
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
    void TearDown() override { setAppKey(std::string(kDefaultKey)); }

    CliRun run(std::vector<std::string> args) {
        std::ostringstream out, err;
        int exit = runCommandLine(args, out, err);
        return {exit, out.str(), err.str()};
    }

    std::string carrier(const std::string& name) {
        return testing::savePng(testing::noiseImage(32, 32), dir / name);
    }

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

    CliRun refused = run({"drop", "a", "b", "c"});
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

TEST_P(CommandLineUsage, IsRefusedWithExitTwo) {
    CliRun usage = run(GetParam().args);
    EXPECT_EQ(usage.exit, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_NE(usage.err.find("usage: stegdrop"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CommandLineUsage,
    ::testing::Values(UsageCase{"NoCommand", {}},
                      UsageCase{"UnknownCommand", {"encode", "a", "b"}},
                      UsageCase{"HideOneOperand", {"hide", "a.png"}},
                      UsageCase{"RevealTwoOperands", {"reveal", "a.png", "b.png"}},
                      UsageCase{"DropNothing", {"drop"}},
                      UsageCase{"EmptyKey", {"hide", "a.png", "b", "--key", ""}},
                      UsageCase{"EmptyKeyEquals", {"reveal", "a.png", "--key="}},
                      UsageCase{"KeyWithoutValue", {"reveal", "a.png", "--key"}},
                      UsageCase{"UnknownOption", {"reveal", "--force", "a.png"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CommandLine, HelpPrintsUsage) {
    CliRun help = run({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("usage: stegdrop"), std::string::npos);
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
