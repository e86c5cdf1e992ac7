#pragma once
// What a reveal writes for a stored file name, in one place: the reveal
// follows it, and the hide refuses a secret whose name could never be
// written back, before anything is written. The stored name is untrusted
// data joined to the image's folder, so it must name a file in that folder.

#include <cstddef>
#include <string>
#include <string_view>

namespace stegdrop {

enum class NameProblem {
    None,
    Unsafe,   // a separator, a drive ("C:x"), "." or "..", or a control character
    TooLong,  // "out-" + the name is longer than a file name may be
};

struct RevealedName {
    NameProblem problem = NameProblem::None;
    std::string fileName;  // the name the reveal writes: "out-" + stored name, as this system can hold it
};

// The longest file name, in the system's own units: 255 bytes on Linux
// (ext4, xfs, btrfs, tmpfs), 255 UTF-16 units on Windows.
inline constexpr std::size_t kLongestFileName = 255;

RevealedName revealedName(std::string_view storedName);

// A name as Windows can hold it: each character it refuses in a file name
// (< > : " / \ | ? * and the control characters) becomes "_", so that a ":"
// never names an alternate data stream; a trailing dot or blank becomes "_"
// (Windows would drop it); a reserved device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, with any extension) gets a "_" in front. The Windows build's
// reveal writes this name; here it is an ordinary function.
std::string windowsFileName(std::string_view name);

}  // namespace stegdrop
