#pragma once
// RC4 (ARC4) over hexadecimal text: the payload body under a non-default key
// is enciphered and carried as two uppercase hex digits per byte. Standard
// RC4, no IV, no discarded keystream; every call starts a fresh keystream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace stegdrop {

struct Rc4State {
    std::array<std::uint8_t, 256> s{};
    std::uint8_t i = 0;
    std::uint8_t j = 0;
};

// The standard key schedule of a key that is not empty; the compiler can run
// it too.
constexpr Rc4State rc4Schedule(std::string_view key) {
    Rc4State state;
    for (int x = 0; x < 256; ++x) state.s[x] = static_cast<std::uint8_t>(x);
    std::uint8_t j = 0;
    std::size_t k = 0;
    for (int x = 0; x < 256; ++x) {
        j = static_cast<std::uint8_t>(j + state.s[x] + static_cast<std::uint8_t>(key[k]));
        std::swap(state.s[x], state.s[j]);
        if (++k == key.size()) k = 0;
    }
    return state;
}

// The next byte of the keystream.
constexpr std::uint8_t rc4Next(Rc4State& state) {
    state.i = static_cast<std::uint8_t>(state.i + 1);
    state.j = static_cast<std::uint8_t>(state.j + state.s[state.i]);
    std::swap(state.s[state.i], state.s[state.j]);
    return state.s[static_cast<std::uint8_t>(state.s[state.i] + state.s[state.j])];
}

// The standard key schedule. Throws ValueError for an empty key.
Rc4State rc4KeySchedule(std::string_view key);

// RC4 of data under key, as uppercase hexadecimal text (2 characters a byte).
std::string encryptHex(std::string_view key, std::string_view data);

// encryptHex of a text fixed in the program's source, worked out by the
// compiler, so that only the hexadecimal text reaches the program file.
template <std::size_t N>
struct BuiltHex {
    std::array<char, 2 * (N - 1)> digits{};
    constexpr std::string_view view() const { return {digits.data(), digits.size()}; }
};

template <std::size_t N>
consteval BuiltHex<N> encryptHexWhenBuilt(std::string_view key, const char (&text)[N]) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    if (key.empty()) throw "RC4 key is empty";  // a compile error
    Rc4State state = rc4Schedule(key);
    BuiltHex<N> hex;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ rc4Next(state));
        hex.digits[2 * i] = kDigits[c >> 4];
        hex.digits[2 * i + 1] = kDigits[c & 15];
    }
    return hex;
}

// The inverse: hexadecimal text (either case) deciphered under key. Throws
// ValueError for an empty key, an odd length, or a pair that is not two
// hexadecimal digits.
std::string decryptHex(std::string_view key, std::string_view hex);

}  // namespace stegdrop
