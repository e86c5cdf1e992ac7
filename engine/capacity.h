#pragma once
// How large a secret a carrier image can take. The hide operation has two
// rules: the carrier's file must hold at least 4 x (payload bytes) + 31 bytes,
// and its pixels must number at least one more than the payload's bytes.
// Under a key other than the default the body is carried as hexadecimal text,
// twice as long, so the same carrier takes about half as much.

#include <algorithm>
#include <cstdint>
#include <string>

namespace stegdrop {

// Bytes of the payload for a secret name and content of these sizes.
std::uint64_t payloadLength(std::uint64_t nameBytes, std::uint64_t contentBytes, bool enciphered);

// The smallest carrier file, in bytes, that passes the file-size rule.
inline std::uint64_t carrierFileSizeNeeded(std::uint64_t payloadLength) { return 4 * payloadLength + 31; }

// The largest secret content, in bytes, that each rule lets through (0 when
// not even one byte fits).
struct SecretCapacity {
    std::uint64_t byFileSize = 0;
    std::uint64_t byPixels = 0;
    std::uint64_t largest() const { return std::min(byFileSize, byPixels); }
};

SecretCapacity secretCapacity(std::uint64_t fileSize, std::uint64_t pixels, std::uint64_t nameBytes, bool enciphered);

// What a carrier image offers a secret whose name is nameBytes long.
struct CarrierCapacity {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t fileSize = 0;
    bool holdsPayload = false;  // a drop refuses such an image as a carrier
    SecretCapacity plain;
    SecretCapacity enciphered;
};

// Loads the image at path; throws the load's error when it cannot.
CarrierCapacity carrierCapacity(const std::string& path, std::uint64_t nameBytes);

}  // namespace stegdrop
