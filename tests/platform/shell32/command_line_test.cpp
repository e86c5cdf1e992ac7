// The command line: CommandLineToArgvW splits it by the C run-time's rules,
// GetCommandLineW writes this process's arguments so that it splits them
// back, and the result is one LocalAlloc block.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "platform/shell32/shell32.h"
#include "platform/wide_text.h"

namespace {

using Arguments = std::vector<std::u16string>;

// Copies the split arguments into owned strings, then checks the array's layout: count pointers
// followed by a null, all in one block that LocalFree releases by returning null. On failure it
// records the failure and returns an empty list.
Arguments split(const char16_t* line) {
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    if (argv == nullptr) {
        ADD_FAILURE() << "CommandLineToArgvW failed";
        return {};
    }
    Arguments arguments(argv, argv + count);
    EXPECT_EQ(argv[count], nullptr) << "the pointers end with a null one";
    EXPECT_EQ(LocalFree(argv), nullptr) << "one LocalAlloc block";
    return arguments;
}

struct SplitCase {
    const char16_t* line;
    Arguments arguments;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

// Worked case: in `C:\tools\a.exe "C:\My Files\"`, the program name ends at the first blank. The
// single backslash before the last quote makes that quote literal, and the still-open quote runs
// to the end, giving `C:\My Files"`.
TEST_P(CommandLineSplit, GivesTheArgumentsTheRuntimeWould) { EXPECT_EQ(split(GetParam().line), GetParam().arguments); }

// The examples of the C run-time's documentation, then the program's own
// rule: quotes group, backslashes are plain, the first blank ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(SplitCase{uR"(p "a b c" d e)", {u"p", u"a b c", u"d", u"e"}},
                      SplitCase{uR"(p "ab\"c" "\\" d)", {u"p", uR"(ab"c)", uR"(\)", u"d"}},
                      SplitCase{uR"(p a\\\b d"e f"g h)", {u"p", uR"(a\\\b)", u"de fg", u"h"}},
                      SplitCase{uR"(p a\\\"b c d)", {u"p", uR"(a\"b)", u"c", u"d"}},
                      SplitCase{uR"(p a\\\\"b c" d e)", {u"p", uR"(a\\b c)", u"d", u"e"}},
                      SplitCase{uR"(p a"b"" c d)", {u"p", uR"(ab" c d)"}},
                      SplitCase{u"p \t x\t\"\"  ", {u"p", u"x", u""}},
                      SplitCase{uR"(p "unclosed  quote)", {u"p", u"unclosed  quote"}},
                      SplitCase{uR"("C:\Program Files\a\"b.exe x)", {uR"(C:\Program Files\a\b.exe)", u"x"}},
                      SplitCase{uR"(C:\tools\a.exe "C:\My Files\")", {uR"(C:\tools\a.exe)", uR"(C:\My Files")"}},
                      SplitCase{u"p Grüße.txt 😀.png", {u"p", u"Grüße.txt", u"😀.png"}}));

// An empty line yields the module's path as the only argument. SetLastError(0) comes before the
// null-count call so that ERROR_INVALID_PARAMETER is known to be that call's.
TEST(CommandLine, EmptyLineGivesTheProgramAndNoCountIsRefused) {
    WCHAR program[4096];
    const DWORD length = GetModuleFileNameW(nullptr, program, 4096);
    EXPECT_EQ(split(u""), Arguments{std::u16string(program, length)});
    int count = 0;
    SetLastError(0);
    EXPECT_EQ(CommandLineToArgvW(u"p a", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    LPWSTR* argv = CommandLineToArgvW(u"p a", &count);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(count, 2);
    LocalFree(argv);
}

// Whatever the arguments, the line written for them splits back into them.
TEST(CommandLine, LineOfArgumentsSplitsBackIntoThem) {
    // The cases cover empty and blank arguments, tabs, embedded quotes, backslashes before a quote
    // commandLineOf must add, a trailing backslash and an empty program name.
    const Arguments cases[] = {
        {u"/usr/bin/stegdrop-window", u"/tmp/box.png", u"/tmp/secret.txt"},
        {u"/opt/My Tools/x", u"", u" ", u"a b", u"tab\there", uR"(say "hi")", uR"(")", uR"("")"},
        {u"x", uR"(trailing\)", uR"(C:\My Files\)", uR"(\\server\share)", uR"(a\\"b)", uR"(\")", u"\\\\"},
        {u"", u"Grüße und Küsse.txt", u"-", u"--key"},
    };
    // Round trip: commandLineOf must quote and escape so that CommandLineToArgvW gives back
    // exactly the same list.
    for (const Arguments& arguments : cases) EXPECT_EQ(split(platform::commandLineOf(arguments).c_str()), arguments);
    // A quote cannot be written in the program's own name: it is left out.
    EXPECT_EQ(split(platform::commandLineOf({uR"(a"b c)", u"d"}).c_str()), (Arguments{u"ab c", u"d"}));
}

TEST(CommandLine, ThisProcessesLineSplitsIntoItsArguments) {
    // /proc/self/cmdline holds argv with a nul after each argument. For "a\0b\0", the loop takes
    // "a" (start 0, end 1), then "b" (start 2, end 3), and stops at start 4.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Arguments expected;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        expected.push_back(platform::widen(bytes.substr(start, end - start)));
        start = end + 1;
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(split(GetCommandLineW()), expected);
    // Pointer equality: every call returns the same process-wide buffer.
    EXPECT_EQ(GetCommandLineW(), GetCommandLineW()) << "one text for the whole process";
}

// A second LocalFree returns the handle and sets ERROR_INVALID_HANDLE, and moveable allocations
// are refused with null.
TEST(LocalMemory, FixedBlocksOnlyAndFreedOnce) {
    HLOCAL block = LocalAlloc(LPTR, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<const BYTE*>(block)[15], 0) << "LPTR zeroes the block";
    EXPECT_EQ(LocalFree(block), nullptr);
    SetLastError(0);
    EXPECT_EQ(LocalFree(block), block) << "a freed block is refused";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LocalAlloc(0x0002 /* LMEM_MOVEABLE */, 16), nullptr);
}

}  // namespace
