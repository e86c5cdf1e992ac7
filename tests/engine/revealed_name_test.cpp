// The one rule for what a reveal writes, and the name the Windows build
// writes for a stored name that Windows cannot hold.

#include <gtest/gtest.h>

#include "engine/revealed_name.h"

namespace stegdrop {
namespace {

struct NameCase {
    std::string stored;
    NameProblem problem;
};

TEST(RevealedName, RefusesWhatCouldLeaveTheFolderOrNotBeWritten) {
    // A name is Unsafe if it has either slash, a letter-and-colon drive prefix, is . or .., or
    // holds a control byte. It is TooLong once out- plus the name passes 255 bytes, so 251 bytes
    // is the longest accepted name.
    const NameCase cases[] = {
        {"notes.txt", NameProblem::None},
        {"..hidden...txt", NameProblem::None},
        {"", NameProblem::None},  // "out-"
        {"a\\b.txt", NameProblem::Unsafe},
        {"a/b.txt", NameProblem::Unsafe},
        {"C:x", NameProblem::Unsafe},
        {"z:\\x", NameProblem::Unsafe},
        {".", NameProblem::Unsafe},
        {"..", NameProblem::Unsafe},
        {"new\nline", NameProblem::Unsafe},
        {"tab\t", NameProblem::Unsafe},
        {"del\x7F", NameProblem::Unsafe},
        {std::string("nul\0", 4), NameProblem::Unsafe},
        {std::string(251, 'n'), NameProblem::None},  // "out-" makes 255
        {std::string(252, 'n'), NameProblem::TooLong},
        {std::string(255, 'n'), NameProblem::TooLong},
        {"1:x", NameProblem::None},  // not a drive letter
    };
    for (const NameCase& c : cases) {
        const RevealedName revealed = revealedName(c.stored);
        EXPECT_EQ(revealed.problem, c.problem) << c.stored;
#ifndef _WIN32
        // Off Windows the written name is out- plus the stored name for every case, refused ones
        // included; the check is skipped on Windows.
        EXPECT_EQ(revealed.fileName, "out-" + c.stored);
#endif
    }
}

TEST(WindowsFileName, ReplacesWhatWindowsCannotHold) {
    // Colons and ?*<>|" become underscores, and so do trailing dots and spaces. A reserved device
    // name, matched in any case and with or without an extension, gets a leading underscore.
    // COM10, CONSOLE and out-CON are not reserved.
    const std::pair<std::string, std::string> cases[] = {
        {"out-notes.txt", "out-notes.txt"},
        {"out-notes.txt:hidden", "out-notes.txt_hidden"},  // never an alternate data stream
        {"out-a?b*c<d>e|f\"g.txt", "out-a_b_c_d_e_f_g.txt"},
        {"out-x.", "out-x_"},
        {"out-x . ", "out-x___"},
        {"out-é:ü.txt", "out-é_ü.txt"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"Com7.log", "_Com7.log"},
        {"LPT1", "_LPT1"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"out-CON", "out-CON"},
    };
    for (const auto& [name, mapped] : cases) EXPECT_EQ(windowsFileName(name), mapped) << name;
}

}  // namespace
}  // namespace stegdrop
