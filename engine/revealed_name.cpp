/*
 * Turns a stored file name into the name a reveal writes, together with the problem that blocks
 * it. revealedName puts "out-" in front, maps the result through windowsFileName on Windows
 * builds, then judges the stored name with isSafe and the final name's length with nameLength
 * against kLongestFileName.
 */
#include "engine/revealed_name.h"

#include <array>

#include "runtime/ascii.h"
#include "runtime/printable.h"
#include "runtime/utf16.h"

namespace stegdrop {
namespace {

bool isSafe(std::string_view name) {
    if (name == "." || name == "..") return false;
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    for (char c : name)
        if (isControlByte(c)) return false;
    // A name such as "C:x" is refused because Windows would read it as relative to drive C rather
    // than to the image's folder.
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return !drive;
}

// Length in the units the system's file names are counted in.
std::size_t nameLength(std::string_view name) {
#ifdef _WIN32
    return utf8ToUtf16(name).size();
#else
    return name.size();
#endif
}

bool isReservedDeviceName(std::string_view name) {
    // The part before the first dot, without trailing blanks, decides.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string lower = asciiLower(base);
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    for (std::string_view device : kPlain)
        if (lower == device) return true;
    // COM1 to COM9 and LPT1 to LPT9 only: exactly four characters ending in 1 to 9, so "com0" and
    // "com10" pass.
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
           lower[3] <= '9';
}

}  // namespace

std::string windowsFileName(std::string_view name) {
    std::string mapped(name);
    for (char& c : mapped)
        if (isControlByte(c) || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
    // Walks back from the end over the trailing run of dots and blanks only: "a. ." becomes
    // "a___".
    for (std::size_t i = mapped.size(); i-- > 0 && (mapped[i] == '.' || mapped[i] == ' ');) mapped[i] = '_';
    // Checked on the mapped name: "con.txt" has base "con" and becomes "_con.txt".
    if (isReservedDeviceName(mapped)) mapped.insert(mapped.begin(), '_');
    return mapped;
}

RevealedName revealedName(std::string_view storedName) {
    RevealedName revealed;
    revealed.fileName = "out-" + std::string(storedName);
#ifdef _WIN32
    revealed.fileName = windowsFileName(revealed.fileName);
#endif
    // Safety is judged on the stored name and length on the final name, "out-" included: a
    // 251-byte name gives 255 and passes, a 252-byte one gives 256 and is TooLong. Unsafe wins
    // when both apply.
    if (!isSafe(storedName))
        revealed.problem = NameProblem::Unsafe;
    else if (nameLength(revealed.fileName) > kLongestFileName)
        revealed.problem = NameProblem::TooLong;
    return revealed;
}

}  // namespace stegdrop
