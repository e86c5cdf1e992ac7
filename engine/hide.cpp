#include <cmath>
#include <cstdio>

#include "engine/app_key.h"
#include "engine/capacity.h"
#include "engine/embedding.h"
#include "engine/operations.h"
#include "engine/payload.h"
#include "engine/revealed_name.h"
#include "image/image.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "runtime/printable.h"

namespace stegdrop {
namespace {

// "Image file at least N.0 KB to hide your data": N is the need in KiB,
// rounded up, plus one, written with a trailing ".0".
std::string carrierTooSmallText(std::uint64_t need) {
    double kib = std::ceil(static_cast<double>(need) * 0.0009765625) + 1;
    char number[64];
    std::snprintf(number, sizeof number, "%.1f", kib);
    return "Image file at least " + std::string(number) + " KB to hide your data";
}

}  // namespace

bool hideFile(const std::string& carrierPath, const std::string& secretPath, std::string_view key,
              const Reporter& report) {
    return hideFile(carrierPath, secretPath, key, report, std::nullopt);
}

bool hideFile(const std::string& carrierPath, const std::string& secretPath, std::string_view key,
              const Reporter& report, std::optional<LoadedCarrier> loaded, const Progress& progress) {
    const bool enciphered = !isDefaultKey(key);
    std::string secretName(lastComponent(secretPath));
    std::string outputName = "out-" + std::string(lastComponent(carrierPath));
    std::string outputPath = siblingPath(carrierPath, outputName);

    // A secret whose name the reveal would refuse or could not write would
    // never come back: refuse it before anything is read or written.
    switch (revealedName(secretName).problem) {
    case NameProblem::Unsafe:
        report("Unsafe file name: " + printable(secretName));
        return false;
    case NameProblem::TooLong:
        report("File name too long: " + printable(secretName));
        return false;
    case NameProblem::None:
        break;
    }

    // A secret too large for the carrier's file is refused from the two
    // sizes alone, before a byte of it is read: a secret of hundreds of
    // megabytes must not be read and copied into a payload only to be
    // refused. Sizes that cannot be read are left to the steps below.
    try {
        std::uint64_t secretBytes = fileSize(secretPath);
        std::uint64_t need = carrierFileSizeNeeded(payloadLength(secretName.size(), secretBytes, enciphered));
        if (secretBytes > 0 && fileSize(carrierPath) < need) {
            report(carrierTooSmallText(need));
            return false;
        }
    } catch (const OSError&) {
    }

    std::string content;
    try {
        content = readFile(secretPath);
    } catch (const IOError& e) {
        report(e.message());
        return false;
    }
    if (content.empty()) {
        report("Empty file: " + secretName);
        return false;
    }

    // The capacity rule looks at the carrier's file size, not its pixels; a
    // size that cannot be read escapes (the dispatcher read it a moment ago).
    // The payload's length is known before it is built, so a secret far too
    // large for the carrier is refused without building it.
    std::uint64_t need = carrierFileSizeNeeded(payloadLength(secretName.size(), content.size(), enciphered));
    if (fileSize(carrierPath) < need) {
        report(carrierTooSmallText(need));
        return false;
    }

    std::string payload = buildPayload(secretName, content, key);
    content.clear();
    content.shrink_to_fit();

    // The image decoded earlier, or its failure, serves only while the file
    // is unchanged; otherwise it goes before the file is decoded again.
    Image image;
    double encodingFrom = 0.0;  // of the whole, when the carrier is decoded here
    if (loaded && loaded->stamp.settled && loaded->path == carrierPath && stampOfPath(carrierPath) == loaded->stamp) {
        if (loaded->failure) {
            report("file path can only be in English - el " + *loaded->failure);
            return false;
        }
        image = std::move(loaded->image);
        loaded.reset();
    } else {
        loaded.reset();
        encodingFrom = kDecodingShare;
        try {
            FileStamp stamp;
            image = load(carrierPath, stamp, rowsAsShare(progress, 0.0, encodingFrom));
        } catch (const Error& e) {
            report("file path can only be in English - el " + e.message());
            return false;
        }
    }

    // A small image in a large file passes the size rule; refuse it here
    // rather than fail halfway through the pixels.
    std::uint64_t pixels = image.data.size() / 4;
    if (pixels < pixelsNeeded(payload.size())) {
        report("Image too small to hide your data: " + std::to_string(pixelsNeeded(payload.size())) + " pixels needed");
        return false;
    }
    embedPayload(image, payload);

    // Encoding tells its progress a block of rows at a time, and a small
    // image is only a block or two: say where it starts.
    if (progress) progress(encodingFrom);
    try {
        save(image, outputPath, rowsAsShare(progress, encodingFrom, 1.0));
    } catch (const Error& e) {
        report("save: " + e.message());
        return false;
    }
    if (!fileExists(outputPath)) {
        report("Writing out file failed: " + outputPath);
        return false;
    }
    report("Result: " + outputName);
    return true;
}

}  // namespace stegdrop
