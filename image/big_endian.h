/*
 * Reads 32- and 16-bit unsigned values from a byte pointer most significant byte first, and writes
 * or appends 32-bit ones the same way: bytes 0x12 0x34 read by be16 give 0x1234.
 */
#pragma once
// PNG stores its numbers big-endian: the most significant byte first.

#include <cstdint>
#include <vector>

namespace stegdrop::png {

inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

inline void putBe32(std::uint8_t* out, std::uint32_t v) {
    out[0] = std::uint8_t(v >> 24);
    out[1] = std::uint8_t(v >> 16);
    out[2] = std::uint8_t(v >> 8);
    out[3] = std::uint8_t(v);
}

inline void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t bytes[4];
    putBe32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace stegdrop::png
