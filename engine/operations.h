#pragma once
// The two jobs of the program, from paths to files. Each reports exactly one
// result text through the reporter it is given (the dispatcher passes the
// status bar's `report`; the command-line tool prints) and returns true only
// when its output file was written. Malformed situations that the program
// never produces itself (a stream too short for a marker, bad hexadecimal, a
// vanished carrier) are not reported: they escape as exceptions.

#include <functional>
#include <string>
#include <string_view>

namespace stegdrop {

using Reporter = std::function<void(std::string_view text)>;

// Hides the secret file in the carrier image and writes the stego image
// "out-" + carrier name beside the carrier. Result "Result: out-<name>".
bool hideFile(const std::string& carrierPath, const std::string& secretPath, const Reporter& report);

// Writes the file hidden in the image as "out-" + its stored name beside the
// image. Result "Result: out-<stored name>".
bool revealFile(const std::string& imagePath, const Reporter& report);

// True when the image already holds a payload, plain or enciphered, whatever
// the key. A load failure is reported and answers false, so the hide
// operation that follows reports the failure in its own words.
bool isStegoImage(const std::string& imagePath, const Reporter& report);

}  // namespace stegdrop
