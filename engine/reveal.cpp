#include <cstdio>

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

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A stored name is untrusted data joined to the image's folder as it is, so
// it must name a file in that folder: no separators, no drive ("C:x"), no "."
// or "..". Nor may it hold control characters: a NUL would cut the path and
// the status bar short, and escape sequences would reach a terminal.
bool isSafeFileName(std::string_view name) {
    if (name == "." || name == "..") return false;
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    for (char c : name)
        if (isControl(c)) return false;
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return !drive;
}

// The name as it may be shown: control characters as \xHH.
std::string printableName(std::string_view name) {
    std::string shown;
    for (char c : name) {
        if (isControl(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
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
        report("Unsafe hidden file name: " + printableName(parsed.fileName));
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
        // A file that opened but did not decode fails the same way for the
        // hide that follows, while it stays unchanged.
        if (loaded.stamp.settled) {
            loaded.path = imagePath;
            loaded.failure = e.message();
            carrier = std::move(loaded);
        }
        return false;
    }
    if (!extractPayload(loaded.image, kEndMarker).empty()) return true;
    loaded.path = imagePath;
    carrier = std::move(loaded);
    return false;
}

}  // namespace stegdrop
