#include "engine/app_key.h"
#include "engine/embedding.h"
#include "engine/operations.h"
#include "engine/payload.h"
#include "image/image.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/paths.h"

namespace stegdrop {
namespace {

// A stored name is joined to the image's folder as it is, so it must name a
// file in that folder: no separators, no drive ("C:x"), no "." or "..", and
// no NUL, which would cut the path short.
bool isSafeFileName(std::string_view name) {
    if (name == "." || name == "..") return false;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return !drive;
}

}  // namespace

bool revealFile(const std::string& imagePath, const Reporter& report) {
    std::string imageName(lastComponent(imagePath));

    // The pixels are read once, in order, as they are decoded: only the
    // payload's bytes are kept, never the whole image.
    PayloadReader reader(kEndMarker, true);
    try {
        loadRows(imagePath, [&](const std::uint8_t* rgba, std::uint32_t width) { reader.addPixels(rgba, width); });
    } catch (const Error& e) {
        report("Path and file name can only be in English - dl " + e.message());
        return false;
    }

    std::string stream = reader.takePayload();
    if (stream.empty()) {
        report("Not a encrypted image: " + imageName);
        return false;
    }

    ParsedPayload parsed = parsePayload(stream, appKey());
    switch (parsed.outcome) {
    case PayloadOutcome::KeyMissing:
        report("Did you forget your key?");
        return false;
    case PayloadOutcome::WrongKey:
        report("Did you forget your key??");
        return false;
    case PayloadOutcome::FileFound:
        break;
    }

    if (!isSafeFileName(parsed.fileName)) {
        report("Unsafe hidden file name: " + parsed.fileName);
        return false;
    }
    std::string outputName = "out-" + parsed.fileName;
    std::string outputPath = siblingPath(imagePath, outputName);
    try {
        writeFile(outputPath, parsed.content);
    } catch (const IOError& e) {
        report("Writing out file failed - " + e.message());
        return false;
    }
    if (!fileExists(outputPath)) {
        report("Writing out file failed: " + outputName);
        return false;
    }
    report("Result: " + outputName);
    return true;
}

bool isStegoImage(const std::string& imagePath, const Reporter& report) {
    PayloadReader finder(kEndMarker, false);
    try {
        loadRows(imagePath, [&](const std::uint8_t* rgba, std::uint32_t width) { finder.addPixels(rgba, width); });
    } catch (const Error& e) {
        report("Path and file name can only be in English - " + e.message());
        return false;
    }
    return finder.holdsPayload();
}

bool isStegoImage(const std::string& imagePath, const Reporter& report, std::optional<LoadedCarrier>& carrier) {
    carrier.reset();
    LoadedCarrier loaded;
    try {
        loaded.image = load(imagePath, loaded.stamp);
    } catch (const Error& e) {
        report("Path and file name can only be in English - " + e.message());
        return false;
    }
    if (!extractPayload(loaded.image, kEndMarker).empty()) return true;
    loaded.path = imagePath;
    carrier = std::move(loaded);
    return false;
}

}  // namespace stegdrop
