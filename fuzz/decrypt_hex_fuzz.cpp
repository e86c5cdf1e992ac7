// decryptHex over any text: either a ValueError, or bytes that encipher back
// to the same text (in upper case).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/cipher.h"
#include "runtime/errors.h"

using namespace stegdrop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the key's length, the next bytes the key.
    if (size == 0) return 0;
    std::size_t keyLength = std::min<std::size_t>(data[0] % 32, size - 1);
    std::string_view key(reinterpret_cast<const char*>(data + 1), keyLength);
    std::string_view hex(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);

    std::string plain;
    try {
        plain = decryptHex(key, hex);
    } catch (const ValueError&) {
        return 0;
    }
    if (plain.size() * 2 != hex.size()) std::abort();
    std::string upper(hex);
    for (char& c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (encryptHex(key, plain) != upper) std::abort();
    return 0;
}
