/*
 * Turns the payload's size (framing plus name, separator and content, doubled when enciphered)
 * into carrier sizes and back. payloadLength goes forward from a secret to payload bytes, and
 * contentWithin goes back from an allowed payload size to the largest content. carrierCapacity
 * applies both carrier rules to a loaded image, for plain and enciphered payloads.
 */
#include "engine/capacity.h"

#include "engine/embedding.h"
#include "engine/payload.h"
#include "image/image.h"
#include "runtime/files.h"

namespace stegdrop {
namespace {

// Marker and end marker around the body.
constexpr std::uint64_t kFraming = kMarkerLength + kEndMarker.size();

// The largest content a payload of at most `limit` bytes can carry.
std::uint64_t contentWithin(std::uint64_t limit, std::uint64_t nameBytes, bool enciphered) {
    if (limit < kFraming) return 0;
    std::uint64_t body = limit - kFraming;
    // The name is carried as hex too, so the body is halved before the name is taken off: a
    // 40-byte body leaves 20 bytes for name, separator and content.
    if (enciphered) body /= 2;  // two hexadecimal digits per byte
    std::uint64_t fixed = nameBytes + kSeparator.size();
    return body > fixed ? body - fixed : 0;
}

}  // namespace

std::uint64_t payloadLength(std::uint64_t nameBytes, std::uint64_t contentBytes, bool enciphered) {
    std::uint64_t body = nameBytes + kSeparator.size() + contentBytes;
    return kFraming + (enciphered ? 2 * body : body);
}

SecretCapacity secretCapacity(std::uint64_t fileSize, std::uint64_t pixels, std::uint64_t nameBytes, bool enciphered) {
    SecretCapacity capacity;
    // This inverts carrierFileSizeNeeded. For a file of 431 bytes, (431 - 31) / 4 = 100 payload
    // bytes pass the file-size rule.
    if (fileSize >= carrierFileSizeNeeded(0))
        capacity.byFileSize = contentWithin((fileSize - carrierFileSizeNeeded(0)) / 4, nameBytes, enciphered);
    if (pixels >= pixelsNeeded(0)) capacity.byPixels = contentWithin(pixels - pixelsNeeded(0), nameBytes, enciphered);
    return capacity;
}

CarrierCapacity carrierCapacity(const std::string& path, std::uint64_t nameBytes) {
    Image image = load(path);
    CarrierCapacity carrier;
    carrier.width = image.width;
    carrier.height = image.height;
    carrier.fileSize = fileSize(path);
    carrier.holdsPayload = !extractPayload(image, kEndMarker).empty();
    // Each pixel is four bytes of RGBA.
    const std::uint64_t pixels = image.data.size() / 4;
    carrier.plain = secretCapacity(carrier.fileSize, pixels, nameBytes, false);
    carrier.enciphered = secretCapacity(carrier.fileSize, pixels, nameBytes, true);
    return carrier;
}

}  // namespace stegdrop
