/*
 * Builds and parses the payload laid out in payload.h. buildPayload joins name, separator and
 * content into one body, then puts the plain or cipher marker in front and the end marker after
 * it. parsePayload undoes this on the stream extractPayload returns, deciphering only when the
 * cipher marker leads.
 */
#include "engine/payload.h"

#include "engine/app_key.h"
#include "engine/cipher.h"
#include "runtime/errors.h"

namespace stegdrop {

std::string buildPayload(std::string_view fileName, std::string_view content, std::string_view key) {
    std::string body;
    body.reserve(fileName.size() + kSeparator.size() + content.size());
    body.append(fileName).append(kSeparator).append(content);

    std::string payload;
    if (isDefaultKey(key)) {
        // Reserving room for the marker, the body and the end marker at once lets the three
        // appends run without reallocating.
        payload.reserve(kMarkerLength + body.size() + kEndMarker.size());
        payload.append(kPlainMarker).append(body);
    } else {
        std::string hex = encryptHex(key, body);
        payload.reserve(kMarkerLength + hex.size() + kEndMarker.size());
        payload.append(kCipherMarker).append(hex);
    }
    payload.append(kEndMarker);
    return payload;
}

ParsedPayload parsePayload(std::string_view stream, std::string_view key) {
    if (stream.size() < kMarkerLength)
        throw ValueError("hidden data too short for a marker: " + std::to_string(stream.size()) + " bytes");
    std::string_view marker = stream.substr(0, kMarkerLength);
    std::string_view rest = stream.substr(kMarkerLength);

    ParsedPayload parsed;
    std::string deciphered;
    std::string_view body = rest;
    // Any marker but the cipher marker is read as a plain body, whatever the key.
    if (marker == kCipherMarker) {
        // The default key is never used to decipher, so an enciphered payload read under it is
        // KeyMissing and decryptHex is not called.
        if (isDefaultKey(key)) {
            parsed.outcome = PayloadOutcome::KeyMissing;
            return parsed;
        }
        deciphered = decryptHex(key, rest);
        body = deciphered;
        std::size_t separator = body.find(kSeparator);
        // A wrong key still yields bytes, so a missing separator or an empty name is reported as
        // WrongKey rather than thrown; a plain body without a separator throws below instead.
        if (separator == std::string_view::npos || separator == 0) {
            parsed.outcome = PayloadOutcome::WrongKey;
            return parsed;
        }
    }

    std::size_t separator = body.find(kSeparator);
    if (separator == std::string_view::npos) throw ValueError("hidden data has no file name separator");
    // Assigning from the view copies the bytes, so fileName and content outlive both deciphered
    // and the caller's stream.
    parsed.fileName = body.substr(0, separator);
    parsed.content = body.substr(separator + kSeparator.size());
    return parsed;
}

}  // namespace stegdrop
