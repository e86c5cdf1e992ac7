/*
 * Carries out the reveal and the stego test. revealFile streams decoded rows through a
 * PayloadReader that keeps bytes, parses the stream, checks the stored name with revealedName and
 * writes out-NAME beside the image, reporting one text and returning false at the first failure.
 * The first isStegoImage streams rows through a reader that only looks for the end marker. The
 * second decodes the whole image so that, when no payload is found or the file opened but failed
 * to decode, it can pass the image or the failure to the hide through LoadedCarrier.
 */
#include "engine/embedding.h"
#include "engine/operations.h"
#include "engine/payload.h"
#include "engine/revealed_name.h"
#include "image/image.h"
#include "runtime/errors.h"
#include "runtime/file_stamp.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "runtime/printable.h"

namespace stegdrop {
bool revealFile(const std::string& imagePath, std::string_view key, const Reporter& report, const Progress& progress) {
    std::string imageName(lastComponent(imagePath));

    // The pixels are read once, in order, as they are decoded: only the
    // payload's bytes are kept, never the whole image.
    PayloadReader reader(kEndMarker, true);
    try {
        loadRows(
            imagePath, [&](const std::uint8_t* rgba, std::uint32_t width) { reader.addPixels(rgba, width); },
            rowsAsShare(progress));
    } catch (const Error& e) {
        report("Path and file name can only be in English - dl " + e.message());
        return false;
    }

    // Empty both when no end marker was found and when the marker begins at pixel 0, so both count
    // as not a stego image.
    std::string stream = reader.takePayload();
    if (stream.empty()) {
        report("Not a encrypted image: " + imageName);
        return false;
    }

    // A malformed stream makes parsePayload throw ValueError, which is not caught here and escapes
    // to the caller.
    ParsedPayload parsed = parsePayload(stream, key);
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

    const RevealedName revealed = revealedName(parsed.fileName);
    switch (revealed.problem) {
    case NameProblem::Unsafe:
        report("Unsafe hidden file name: " + printable(parsed.fileName));
        return false;
    case NameProblem::TooLong:
        report("Hidden file name too long: " + printable(parsed.fileName));
        return false;
    case NameProblem::None:
        break;
    }
    const std::string& outputName = revealed.fileName;
    std::string outputPath = siblingPath(imagePath, outputName);
    // An earlier out-NAME is replaced, but never the image being read
    // (x/out-b.png whose hidden file is b.png).
    if (sameFile(outputPath, imagePath)) {
        report("Hidden file would replace its image: " + printable(outputName));
        return false;
    }
    try {
        writeFile(outputPath, parsed.content);
    } catch (const IOError& e) {
        report("Writing out file failed - " + e.message());
        return false;
    }
    // Checked again after writing, so that a write that throws nothing yet leaves no file still
    // reports a failure.
    if (!fileExists(outputPath)) {
        report("Writing out file failed: " + outputName);
        return false;
    }
    report("Result: " + outputName);
    return true;
}

bool isStegoImage(const std::string& imagePath, const Reporter& report, const Progress& progress) {
    PayloadReader finder(kEndMarker, false);
    try {
        loadRows(
            imagePath, [&](const std::uint8_t* rgba, std::uint32_t width) { finder.addPixels(rgba, width); },
            rowsAsShare(progress));
    } catch (const Error& e) {
        report("Path and file name can only be in English - " + e.message());
        return false;
    }
    // True only when the marker begins after at least one byte, the same test that makes
    // revealFile's stream non-empty.
    return finder.holdsPayload();
}

bool isStegoImage(const std::string& imagePath, const Reporter& report, std::optional<LoadedCarrier>& carrier,
                  const Progress& progress) {
    // Cleared first, so that a carrier left from an earlier call never reaches the hide when this
    // call fails to open the file or finds a payload.
    carrier.reset();
    LoadedCarrier loaded;
    try {
        loaded.image = load(imagePath, loaded.stamp, rowsAsShare(progress));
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
    // A stego image answers true with carrier left empty; only an image that loaded and holds no
    // payload is kept.
    if (!extractPayload(loaded.image, kEndMarker).empty()) return true;
    // The path is set only on the two kept outcomes; the hide compares it with its carrier path
    // before using the image.
    loaded.path = imagePath;
    carrier = std::move(loaded);
    return false;
}

}  // namespace stegdrop
