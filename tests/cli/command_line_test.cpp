/*
 * Drives the command-line front end two ways: in-process through runCommandLine with string
 * streams, and as the built program through a shell or posix_spawn where the real process's
 * streams, exit code or encoding matter. The CommandLine fixture gives each test a fresh TempDir,
 * and carrier() writes a 32x32 noise PNG into it. A hide writes "out-" plus the carrier's name
 * beside the carrier, and later steps in the same test reveal or check that file. The tests pin
 * exit codes of 0 on success, 1 when an operation refuses or finds nothing, 2 for usage errors and
 * unreadable inputs, and 3 for escaping errors and unwritable output.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app_key.h"
#include "engine/capacity.h"
#include "engine/embedding.h"
#include "engine/payload.h"
#include "runtime/files.h"
#include "runtime/printable.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

// What one run leaves behind: the return value and everything written to each of the two streams.
struct CliRun {
    int exit;
    std::string out;
    std::string err;
};

class CommandLine : public ::testing::Test {
protected:
    // Calls runCommandLine in-process with fresh string streams, so nothing reaches the real
    // standard output and the exit code is simply the return value.
    CliRun run(std::vector<std::string> args) {
        std::ostringstream out, err;
        int exit = runCommandLine(args, out, err);
        return {exit, out.str(), err.str()};
    }

    // Returns the path that savePng gives, which tests pass on as an operand; the 32x32 size is
    // what the capacity test's "32 x 32 pixels" expects.
    std::string carrier(const std::string& name) { return testing::savePng(testing::noiseImage(32, 32), dir / name); }

    // Each test gets its own folder, so an output such as out-c.png from one test never meets
    // another.
    TempDir dir;
};

TEST_F(CommandLine, HideAndRevealPrintTheResultAndExitZero) {
    std::string image = carrier("c.png");
    std::string secret = dir.write("s.txt", "hidden");
    CliRun hidden = run({"hide", image, secret});
    EXPECT_EQ(hidden.exit, 0);
    // The result line names only the output file: "out-" plus the carrier's base name, written
    // beside the carrier.
    EXPECT_EQ(hidden.out, "Result: out-c.png\n");

    // Reveal is given only the stego image, yet it writes out-s.txt, so the secret's original name
    // must travel inside the payload.
    CliRun revealed = run({"reveal", dir / "out-c.png"});
    EXPECT_EQ(revealed.exit, 0);
    EXPECT_EQ(revealed.out, "Result: out-s.txt\n");
    EXPECT_EQ(readFile(dir / "out-s.txt"), "hidden");
}

// --progress draws a bar on standard error when it is a terminal, over one
// line that it clears before the result; elsewhere it draws nothing. The
// results are the same either way.
TEST_F(CommandLine, ProgressDrawsABarOnATerminalOnly) {
    const std::string image = carrier("c.png");
    const std::string secret = dir.write("s.txt", "hidden");
    // A carriage return, 79 spaces and another carriage return is what the bar must end with, so
    // that the result line which follows starts on a blank line.
    const std::string cleared = "\r" + std::string(79, ' ') + "\r";
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string task;
    };
    // Each case pairs its arguments with the start of standard output and the task text the bar
    // shows; drop counts as a reveal here because its one operand is a stego image, and its line
    // ends in a time, so only its start is compared.
    const Case cases[] = {
        {{"hide", "--progress", image, secret}, "Result: out-c.png\n", "Hiding s.txt in c.png"},
        {{"check", "--progress", dir / "out-c.png"}, "payload\n", "Checking out-c.png"},
        {{"reveal", "--progress", dir / "out-c.png"}, "Result: out-s.txt\n", "Revealing out-c.png"},
        {{"drop", "--progress", dir / "out-c.png"}, " Result: out-s.txt - ", "Revealing out-c.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::ostringstream out, err;
        // The fourth argument says whether standard error is a terminal: true for this run, false
        // for the second run of the same case below.
        EXPECT_EQ(runCommandLine(c.args, out, err, true), 0);
        EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        const std::string bar = err.str();
        // The bar starts with a carriage return and a bracket, so each redraw goes back to the
        // start of the same line.
        EXPECT_EQ(bar.rfind("\r[", 0), 0u) << bar;
        EXPECT_NE(bar.find("% " + c.task), std::string::npos) << bar;
        // Guards the substr below against a bar shorter than the cleared tail.
        ASSERT_GE(bar.size(), cleared.size());
        EXPECT_EQ(bar.substr(bar.size() - cleared.size()), cleared) << "cleared at the end";
        EXPECT_EQ(bar.find('\n'), std::string::npos) << "one line, drawn over";

        std::ostringstream plainOut, plainErr;
        // Cases run in order, so the check, reveal and drop cases read the out-c.png that the
        // first hide case wrote; the plain hide run simply overwrites it.
        EXPECT_EQ(runCommandLine(c.args, plainOut, plainErr, false), 0);
        EXPECT_EQ(plainOut.str().substr(0, c.out.size()), c.out);
        EXPECT_EQ(plainErr.str(), "") << "not a terminal: no bar";
    }
}

TEST_F(CommandLine, HideKeepsTheRolesItIsGiven) {
    // No swap by size: the text file is the carrier and cannot be loaded.
    std::string image = carrier("c.png");
    // The secret is listed first and the image second, so the 20000-byte text file is taken as the
    // carrier; the result is exit 1 with a message, not an exchange of roles.
    CliRun swapped = run({"hide", dir.write("s.txt", std::string(20000, 's')), image});
    EXPECT_EQ(swapped.exit, 1);
    EXPECT_EQ(swapped.out.rfind("file path can only be in English - el ", 0), 0u) << swapped.out;
}

TEST_F(CommandLine, KeyEnciphersAndOnlyTheSameKeyReveals) {
    std::string image = carrier("c.png");
    EXPECT_EQ(run({"hide", "--key", "Secret", image, dir.write("s.txt", "k")}).exit, 0);
    // No key and a wrong key both fail, with messages that differ by one question mark; only the
    // same key exits 0.
    CliRun noKey = run({"reveal", dir / "out-c.png"});
    EXPECT_EQ(noKey.exit, 1);
    EXPECT_EQ(noKey.out, "Did you forget your key?\n");
    // The --key=VALUE form is accepted as well as --key VALUE, and options may follow the operand.
    CliRun otherKey = run({"reveal", dir / "out-c.png", "--key=Secreu"});
    EXPECT_EQ(otherKey.out, "Did you forget your key??\n");
    EXPECT_EQ(run({"reveal", dir / "out-c.png", "--key", "Secret"}).exit, 0);
}

TEST_F(CommandLine, CheckSaysPayloadOrNoPayload) {
    std::string image = carrier("c.png");
    CliRun plain = run({"check", image});
    // check exits 1 on a carrier with no payload, so a script can branch on the exit code alone.
    EXPECT_EQ(plain.exit, 1);
    EXPECT_EQ(plain.out, "no payload\n");
    run({"hide", image, dir.write("s.txt", "x")});
    CliRun stego = run({"check", dir / "out-c.png"});
    EXPECT_EQ(stego.exit, 0);
    EXPECT_EQ(stego.out, "payload\n");

    // This file has a PNG name but not PNG content: the error line comes first, then "no payload",
    // whose 11 characters end the output, and the exit stays 1.
    CliRun broken = run({"check", dir.write("bad.png", "nope")});
    EXPECT_EQ(broken.exit, 1);
    EXPECT_EQ(broken.out.rfind("Path and file name can only be in English - ", 0), 0u);
    EXPECT_EQ(broken.out.substr(broken.out.size() - 11), "no payload\n");
}

TEST_F(CommandLine, DropPrintsResultLinesAndExitsOnTheLastOne) {
    std::string image = carrier("c.png");
    CliRun hidden = run({"drop", dir.write("s.txt", "x"), image});
    EXPECT_EQ(hidden.exit, 0);
    // Drop's line starts with a space and ends with a time; the size check allows any
    // eight-character time, such as 00:00:00, without pinning its value.
    EXPECT_EQ(hidden.out.rfind(" Result: out-c.png - ", 0), 0u) << hidden.out;
    EXPECT_EQ(hidden.out.size(), std::string(" Result: out-c.png - 00:00:00\n").size());

    // Three files are more than drop takes, and its message counts what it accepts in each
    // direction.
    CliRun refused = run({"drop", dir.write("a", "a"), dir.write("b", "b"), dir.write("c", "c")});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.out.rfind(" Too many files, 2 files for encoding, 1 file for decoding - ", 0), 0u);
}

TEST_F(CommandLine, EscapingErrorsPrintAsTheErrorBoxWouldAndExitThree) {
    Image image = testing::noiseImage(32, 32);
    // A payload built by hand that ends in kEndMarker, revealed with a key, raises an error the
    // command line does not handle itself; it is reported on standard error in the error box's
    // form, with the exception's type in brackets, and the exit is 3.
    embedPayload(image, "start_encryXYZ" + std::string(kEndMarker));
    std::string stego = testing::savePng(image, dir / "bad.png");
    CliRun crashed = run({"reveal", stego, "--key", "Secret"});
    EXPECT_EQ(crashed.exit, 3);
    EXPECT_EQ(crashed.err.rfind("Error: unhandled exception: ", 0), 0u) << crashed.err;
    EXPECT_NE(crashed.err.find(" [ValueError]\n"), std::string::npos) << crashed.err;
    EXPECT_EQ(crashed.out, "");
}

// operator<< and the name generator below give each instance a readable test name instead of a
// dump of the struct's bytes.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    friend std::ostream& operator<<(std::ostream& os, const UsageCase& c) { return os << c.name; }
};

// Reuses CommandLine's run and folder for every parameter.
class CommandLineUsage : public CommandLine, public ::testing::WithParamInterface<UsageCase> {};

// One line saying what is wrong, with a hint; not the whole help text.
TEST_P(CommandLineUsage, IsRefusedWithExitTwo) {
    CliRun usage = run(GetParam().args);
    EXPECT_EQ(usage.exit, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err.rfind("stegdrop: ", 0), 0u) << usage.err;
    // The only newline is the last character, so the refusal is exactly one line.
    EXPECT_EQ(usage.err.find('\n'), usage.err.size() - 1) << usage.err;
    EXPECT_NE(usage.err.find("(see 'stegdrop --help')"), std::string::npos) << usage.err;
}

// The operands name files the fixture never writes; the lambda turns each case's name into its
// test name.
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
    // STEGDROP_VERSION comes from the build, so the expected line follows whatever version the
    // build defines.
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
    // Replaces only the first "{dir}" in a string, which is enough because each argument holds at
    // most one.
    std::string placed(std::string text) {
        if (auto at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, dir.path());
        return text;
    }
};

TEST_P(UnreadableInputs, AreNamedOnOneLineWithExitTwo) {
    // Both inputs exist, so each case fails only on the path it names.
    carrier("c.png");
    dir.write("s.txt", "x");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(placed(arg));
    CliRun refused = run(args);
    EXPECT_EQ(refused.exit, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "stegdrop: " + placed(GetParam().path) + ": " + GetParam().problem + "\n");
    // A missing output file shows the refusal came before the operation wrote anything.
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
    // 255 is the name length the report assumes when no --name is given, as its text says; the
    // expected numbers come from carrierCapacity rather than being fixed.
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
    // notes.txt is 9 bytes, so the figures are for a 9-byte name; because the image is a stego
    // image, the report also says it already holds hidden data.
    CliRun named = run({"capacity", dir / "out-c.png", "--name", "notes.txt"});
    EXPECT_EQ(named.exit, 0);
    EXPECT_NE(named.out.find("largest secret named notes.txt (9 bytes):\n  plain:      " +
                             std::to_string(carrierCapacity(dir / "out-c.png", 9).plain.largest()) + " bytes"),
              std::string::npos)
        << named.out;
    EXPECT_NE(named.out.find("already holds hidden data"), std::string::npos);

    // A GIF header under a .png name gives exit 1, an empty standard output and the reason on
    // standard error.
    CliRun notPng = run({"capacity", dir.write("fake.png", "GIF89a")});
    EXPECT_EQ(notPng.exit, 1);
    EXPECT_EQ(notPng.out, "");
    EXPECT_EQ(notPng.err.rfind("stegdrop: " + (dir / "fake.png") + ": not a PNG file", 0), 0u) << notPng.err;
}

TEST_F(CommandLine, DoubleDashAllowsPathsThatLookLikeOptions) {
    // The carrier's name starts with a dash; after "--" it is read as an operand, not an option.
    std::string image = carrier("-c.png");
    CliRun result = run({"check", "--", image});
    EXPECT_EQ(result.out, "no payload\n");
}

// Runs a shell command and returns its standard output and exit status.
std::pair<std::string, int> shell(const std::string& command) {
    // popen runs the command through the shell, which is why callers wrap paths in single quotes;
    // if it fails, the exit reported is -1.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pclose(pipe);
    // pclose returns a wait status; WEXITSTATUS takes the exit code from it.
    return {out, WEXITSTATUS(status)};
}

TEST_F(CommandLine, TheProgramKeepsCodecMessagesOffStandardOutput) {
    std::string fake = dir.write("fake.png", "GIF89a");
    // Standard error goes to /dev/null, so out holds only what the real program writes to standard
    // output; exactly one line there means codec messages went elsewhere.
    auto [out, exit] = shell(std::string("'") + STEGDROP_PROGRAM + "' reveal '" + fake + "' 2>/dev/null");
    EXPECT_EQ(exit, 1);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // exactly one line
    EXPECT_EQ(out.rfind("Path and file name can only be in English - dl ", 0), 0u) << out;
}

TEST_F(CommandLine, TheProgramItselfRunsAsAScriptWouldUseIt) {
    // Names with an emoji and CJK characters check that the real program passes UTF-8 paths on as
    // given; the && runs reveal only if hide exits 0.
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

// A stranger's file name reaches every message of the tool, but never the
// terminal's control: control characters are shown as \xHH, whichever
// message carries them, on standard output and standard error alike.
TEST_F(CommandLine, ControlCharactersInNamesAreShownEscaped) {
    // Each control byte in hostile, including the newline, 0x7F and both bytes of the sequence at
    // the end, appears in shown as \xHH, while printable bytes stay as they are.
    const std::string hostile = "x\x1B]0;owned\x07\x1B[2J\n\x7F\xC2\x9B";
    const std::string shown = "x\\x1B]0;owned\\x07\\x1B[2J\\x0A\\x7F\\xC2\\x9B";
    const std::string image = carrier("c" + hostile + ".png");
    const std::string secret = dir.write("s.txt", "x");
    const std::string text = dir.write("t" + hostile + ".txt", "text");
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
    };
    // The cases cover result, refusal and error lines on both streams; where a line goes on past
    // the name, only its start is compared.
    const Case cases[] = {
        {{"hide", image, secret}, "Result: out-c" + shown + ".png\n", ""},
        {{"hide", image, dir.write("e.txt", "")}, "Empty file: e.txt\n", ""},
        {{"drop", text}, " Invalid image format: " + (dir / "t") + shown + ".txt - ", ""},
        {{"reveal", dir / ("gone" + hostile + ".png")},
         "",
         "stegdrop: " + (dir / "gone") + shown + ".png: No such file or directory\n"},
        {{"capacity", text}, "", "stegdrop: " + (dir / "t") + shown + ".txt: "},
        {{"capacity", image}, (dir / "c") + shown + ".png: 32 x 32 pixels", ""},
        {{"hide", image, dir.write("u" + hostile, "x")}, "Unsafe file name: u" + shown + "\n", ""},
        {{"frob" + hostile}, "", "stegdrop: unknown command: frob" + shown + " (see 'stegdrop --help')\n"},
    };
    for (const Case& c : cases) {
        CliRun result = run(c.args);
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << c.args[0];
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << c.args[0];
        // Beyond the expected start, no byte of either stream may be a control byte other than
        // newline.
        for (const std::string* stream : {&result.out, &result.err})
            for (char ch : *stream) EXPECT_TRUE(ch == '\n' || !isControlByte(ch)) << c.args[0] << ": " << *stream;
    }
}

// A damaged carrier: the codec's reason is said once, in the tool's own line.
TEST_F(CommandLine, ADamagedImageIsReportedOnce) {
    // Keeping half of a valid PNG's bytes gives a file whose header is right but whose data ends
    // early.
    std::string damaged = readFile(carrier("whole.png"));
    damaged.resize(damaged.size() / 2);
    const std::string path = dir.write("damaged.png", damaged);
    const std::string secret = dir.write("s.txt", "x");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"capacity", path}, {"hide", path, secret}, {"reveal", path}, {"check", path}, {"drop", path}}) {
        CliRun result = run(args);
        const std::string all = result.out + result.err;
        std::size_t lines = 0;
        for (char ch : all) lines += ch == '\n';
        // Each command prints one line in all, except check, which prints two: its reason, then
        // "no payload", as in the broken file case above.
        EXPECT_EQ(lines, args[0] == "check" ? 2u : 1u) << all;
    }
}

// A stream that takes nothing, as standard output on a full disk does.
class FullDisk : public std::streambuf {
protected:
    // overflow and xsputn are the two ways a std::ostream hands characters to its streambuf; both
    // refuse and set errno, as a write to a full disk would.
    int_type overflow(int_type) override {
        errno = ENOSPC;
        return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = ENOSPC;
        return 0;
    }
};

TEST_F(CommandLine, OutputThatCannotBeWrittenIsAnErrorWithExitThree) {
    const std::string image = carrier("c.png");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"--version"}, {"capacity", image}, {"check", image}, {"drop", image}, {"reveal", image}}) {
        FullDisk full;
        std::ostream out(&full);
        std::ostringstream err;
        // Even --help and --version, whose only job is to write, exit 3; the reason text is the
        // one for ENOSPC, the errno the stream set.
        EXPECT_EQ(runCommandLine(args, out, err), 3) << args[0];
        EXPECT_EQ(err.str(), "stegdrop: cannot write to standard output: No space left on device\n") << args[0];
    }
}

// The program with its standard output on `fd` (-1: closed); exit code and
// standard error.
std::pair<int, std::string> runProgramWithOutput(const std::vector<std::string>& args, int fd, const TempDir& dir) {
    // Standard error goes to a file in the test's folder so that it can be read after the child
    // ends.
    const std::string errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With -1, descriptor 1 is closed in the child, so the program starts with no standard output
    // at all.
    if (fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd, 1);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{STEGDROP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn takes mutable char pointers; each one points into all, which lives until the
    // call returns.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, STEGDROP_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // A child killed by a signal is reported as 128 plus the signal number, as a shell reports it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFile(errPath)};
}

TEST_F(CommandLine, TheProgramSaysWhenItsOutputCannotBeWritten) {
    const std::string image = carrier("c.png");
    // /dev/full refuses every write with ENOSPC.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    int closedPipe[2];
    ASSERT_EQ(pipe(closedPipe), 0);
    // Closing the read end makes writes to the other end fail with EPIPE; the expected exit of 3
    // means the program must report "Broken pipe" rather than die of SIGPIPE, which would show
    // here as 128 plus the signal.
    close(closedPipe[0]);
    struct Case {
        const char* name;
        int fd;
        const char* reason;
    };
    for (const Case& c :
         {Case{"/dev/full", full, "No space left on device"}, Case{"closed pipe", closedPipe[1], "Broken pipe"},
          Case{"closed", -1, "Bad file descriptor"}}) {
        // s.txt is rewritten for each hide run; every child gets the same descriptor through dup2,
        // and the parent keeps its copy open until the end.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"capacity", image}, {"--help"}, {"drop", image}, {"hide", image, dir.write("s.txt", "x")}}) {
            auto [exit, err] = runProgramWithOutput(args, c.fd, dir);
            EXPECT_EQ(exit, 3) << c.name << " " << args[0];
            EXPECT_EQ(err, std::string("stegdrop: cannot write to standard output: ") + c.reason + "\n")
                << c.name << " " << args[0];
        }
    }
    close(full);
    close(closedPipe[1]);
}

}  // namespace
}  // namespace stegdrop
