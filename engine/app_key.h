#pragma once
// The key: the program's own file name without folder and extension, set once
// at start-up and read by the hide and reveal operations. Under the default
// key payloads are stored plain; under any other they are enciphered.

#include <string>
#include <string_view>

namespace stegdrop {

inline constexpr std::string_view kDefaultKey = "Webbzes_Fjnrwtleqgrlb";

// The key in force; the default key until setAppKey is called.
const std::string& appKey();

// Sets the key. Called once at start-up (by the window program from its file
// name, by the command-line tool from --key).
void setAppKey(std::string key);

// The key a program file name gives: "/opt/tools/Secret.exe" -> "Secret".
std::string keyFromProgramPath(std::string_view programPath);

// Byte-for-byte equality with the default key (case-sensitive).
inline bool isDefaultKey(std::string_view key) { return key == kDefaultKey; }

}  // namespace stegdrop
