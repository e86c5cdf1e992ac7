#pragma once
// The payload hidden in the pixels:
//
//   "start_stega" + name + "zezodad_separ" + content              (plain)
//   "start_encry" + encryptHex(name + "zezodad_separ" + content)  (enciphered)
//
// followed by the end marker 07 05 04 03 02 01 00. No length field and no
// checksum: the end marker alone delimits it.

#include <string>
#include <string_view>

namespace stegdrop {

inline constexpr std::string_view kPlainMarker = "start_stega";
inline constexpr std::string_view kCipherMarker = "start_encry";
inline constexpr std::size_t kMarkerLength = 11;
inline constexpr std::string_view kSeparator = "zezodad_separ";
inline constexpr std::string_view kEndMarker{"\x07\x05\x04\x03\x02\x01\x00", 7};

// Builds the whole payload, end marker included. Plain under the default key,
// enciphered under any other.
std::string buildPayload(std::string_view fileName, std::string_view content, std::string_view key);

enum class PayloadOutcome {
    FileFound,   // fileName and content hold the hidden file
    KeyMissing,  // enciphered payload read under the default key
    WrongKey,    // enciphered payload that does not decipher to name + separator
};

struct ParsedPayload {
    PayloadOutcome outcome = PayloadOutcome::FileFound;
    std::string fileName;
    std::string content;
};

// Parses what extractPayload returned (non-empty, end marker removed).
// Throws ValueError for streams the writer never produces: shorter than the
// marker, a plain body without separator, malformed hexadecimal text.
ParsedPayload parsePayload(std::string_view stream, std::string_view key);

}  // namespace stegdrop
