/*
 * Wraps RC4 in hexadecimal text. encryptHex and decryptHex each schedule a fresh state from the
 * key, so enciphering the same data twice gives the same text. decryptHex applies the keystream in
 * the same order to undo encryptHex.
 */
#include "engine/cipher.h"

#include "runtime/errors.h"

namespace stegdrop {
namespace {

// Value of a hexadecimal digit, or -1.
constexpr std::array<std::int8_t, 256> makeHexValues() {
    // Built at compile time, and every byte that is not a digit stays -1. This lets decryptHex
    // reject it with one table lookup.
    std::array<std::int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::int8_t>(d);
    for (int d = 0; d < 6; ++d) {
        values['A' + d] = static_cast<std::int8_t>(10 + d);
        values['a' + d] = static_cast<std::int8_t>(10 + d);
    }
    return values;
}
constexpr auto kHexValues = makeHexValues();

}  // namespace

Rc4State rc4KeySchedule(std::string_view key) {
    // rc4Schedule reads key[0] whatever the key's size, so an empty key must be refused first.
    if (key.empty()) throw ValueError("RC4 key is empty");
    return rc4Schedule(key);
}

std::string encryptHex(std::string_view key, std::string_view data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Rc4State state = rc4KeySchedule(key);
    std::string hex(data.size() * 2, '\0');
    char* out = hex.data();
    for (char d : data) {
        auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(d) ^ rc4Next(state));
        *out++ = kDigits[c >> 4];
        *out++ = kDigits[c & 15];
    }
    return hex;
}

std::string decryptHex(std::string_view key, std::string_view hex) {
    Rc4State state = rc4KeySchedule(key);
    // The key is scheduled before the length is checked, so an empty key is reported ahead of an
    // odd length.
    if (hex.size() % 2 != 0) throw ValueError("hexadecimal text has an odd length: " + std::to_string(hex.size()));
    std::string data(hex.size() / 2, '\0');
    for (std::size_t pos = 0; pos < hex.size(); pos += 2) {
        int high = kHexValues[static_cast<std::uint8_t>(hex[pos])];
        int low = kHexValues[static_cast<std::uint8_t>(hex[pos + 1])];
        if (high < 0 || low < 0) throw ValueError("not a hexadecimal pair at offset " + std::to_string(pos));
        // The pair '4','1' gives 0x41, which is then XORed with the next keystream byte.
        data[pos / 2] = static_cast<char>(((high << 4) | low) ^ rc4Next(state));
    }
    return data;
}

}  // namespace stegdrop
