#pragma once
// RC4 (ARC4) over hexadecimal text: the payload body under a non-default key
// is enciphered and carried as two uppercase hex digits per byte. Standard
// RC4, no IV, no discarded keystream; every call starts a fresh keystream.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace stegdrop {

struct Rc4State {
    std::array<std::uint8_t, 256> s{};
    std::uint8_t i = 0;
    std::uint8_t j = 0;
};

// The standard key schedule. Throws ValueError for an empty key.
Rc4State rc4KeySchedule(std::string_view key);

// RC4 of data under key, as uppercase hexadecimal text (2 characters a byte).
std::string encryptHex(std::string_view key, std::string_view data);

// The inverse: hexadecimal text (either case) deciphered under key. Throws
// ValueError for an empty key, an odd length, or a pair that is not two
// hexadecimal digits.
std::string decryptHex(std::string_view key, std::string_view hex);

}  // namespace stegdrop
