#pragma once
// The two jobs of the program, from paths to files. Each reports exactly one
// result text through the reporter it is given (the dispatcher passes the
// status bar's `report`; the command-line tool prints) and returns true only
// when its output file was written. Malformed situations that the program
// never produces itself (a stream too short for a marker, bad hexadecimal, a
// vanished carrier) are not reported: they escape as exceptions.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "image/image.h"
#include "runtime/file_stamp.h"

namespace stegdrop {

using Reporter = std::function<void(std::string_view text)>;

// How far an operation has come, 0 to 1, told as it decodes and encodes
// images (after each row, or each block of rows). It may throw Cancelled to
// stop the operation there: nothing is reported then, and nothing is left
// written. Empty: nobody listens, at no cost.
using Progress = std::function<void(double done)>;

// A hide that decodes its carrier spends about this share of its time
// decoding and the rest encoding the stego image (a 64-megapixel photo-like
// carrier: about 2 s decoding, 20 s encoding on the 2-core machine).
inline constexpr double kDecodingShare = 0.1;

// For the operations: the rows of one of their steps as the share from..to
// of their progress; empty when nobody listens.
inline RowProgress rowsAsShare(const Progress& progress, double from = 0.0, double to = 1.0) {
    if (!progress) return {};
    return [&progress, from, to](std::uint64_t done, std::uint64_t total) {
        progress(from + (to - from) * (total > 0 ? double(done) / double(total) : 1.0));
    };
}

// A carrier image decoded by the stego test and kept for the hide that
// follows it, so that a drop decodes the carrier once; or, when the decoding
// failed, the failure's message, which the hide reports in its own words.
struct LoadedCarrier {
    std::string path;
    Image image;
    FileStamp stamp;                     // the file as it was when opened to be decoded
    std::optional<std::string> failure;  // the load's error message; no image then
};

// Hides the secret file in the carrier image and writes the stego image
// "out-" + carrier name beside the carrier. Result "Result: out-<name>".
// Under the default key the payload is plain, under any other enciphered.
bool hideFile(const std::string& carrierPath, const std::string& secretPath, std::string_view key,
              const Reporter& report);

// hideFile with the carrier's image, or its failure to decode, taken from
// `loaded` instead of decoding the file again, when the path still names the
// very file that was decoded, provably unchanged (an equal stamp, and a
// settled one). Otherwise, or with nothing loaded, it decodes as above, so
// every result is the one the plain hideFile gives.
bool hideFile(const std::string& carrierPath, const std::string& secretPath, std::string_view key,
              const Reporter& report, std::optional<LoadedCarrier> loaded, const Progress& progress = {});

// Writes the file hidden in the image as "out-" + its stored name beside the
// image. Result "Result: out-<stored name>". The key deciphers an enciphered
// payload; a plain one reveals under any key.
bool revealFile(const std::string& imagePath, std::string_view key, const Reporter& report,
                const Progress& progress = {});

// True when the image already holds a payload, plain or enciphered, whatever
// the key. A load failure is reported and answers false, so the hide
// operation that follows reports the failure in its own words.
bool isStegoImage(const std::string& imagePath, const Reporter& report, const Progress& progress = {});

// isStegoImage that keeps the decoded image in `carrier` when it answers
// false after a successful load, and the load's failure when the file opened
// but could not be decoded; `carrier` is left empty otherwise.
bool isStegoImage(const std::string& imagePath, const Reporter& report, std::optional<LoadedCarrier>& carrier,
                  const Progress& progress = {});

}  // namespace stegdrop
