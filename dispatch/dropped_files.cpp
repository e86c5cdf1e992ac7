#include "dispatch/dropped_files.h"

#include "dispatch/result_line.h"
#include "engine/operations.h"
#include "runtime/ascii.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "runtime/printable.h"

namespace stegdrop {
namespace {

// Each accepted extension, lower case with its dot, between vertical bars.
constexpr std::string_view kAcceptedExtensions = "|.png|";

// The operation's progress as the drop's, for one task.
Progress taskProgress(const DropProgress& progress, const std::string& task, double from = 0.0, double to = 1.0) {
    if (!progress) return {};
    return [&progress, task, from, to](double done) { progress(task, from + (to - from) * done); };
}

void handleOne(const std::string& path, std::string_view key, const DropProgress& progress) {
    if (isPngPath(path))
        revealFile(path, key, report, taskProgress(progress, "Revealing " + printable(lastComponent(path))));
    else
        report("Invalid image format: " + path);
}

void handleTwo(const std::string& first, const std::string& second, std::string_view key,
               const DropProgress& progress) {
    std::uint64_t firstSize = 0;
    std::uint64_t secondSize = 0;
    try {
        firstSize = fileSize(first);
        secondSize = fileSize(second);
    } catch (const OSError& e) {
        report(e.message());
        return;
    }
    // The larger file carries the smaller; on a tie the second path carries.
    const std::string& carrier = firstSize > secondSize ? first : second;
    const std::string& secret = firstSize > secondSize ? second : first;

    if (!isPngPath(carrier)) {
        report("Please provide a valid image to hide data");
        return;
    }
    // The stego test's image goes on to the hide, which uses it only while
    // the carrier's file is unchanged: one decode per drop.
    const std::string task = "Hiding " + printable(lastComponent(secret)) + " in " + printable(lastComponent(carrier));
    std::optional<LoadedCarrier> loaded;
    if (isStegoImage(carrier, report, loaded, taskProgress(progress, task, 0.0, kDecodingShare))) {
        report("Don't use a encoded image: " + std::string(lastComponent(carrier)));
        return;
    }
    hideFile(carrier, secret, key, report, std::move(loaded), taskProgress(progress, task, kDecodingShare, 1.0));
}

}  // namespace

bool isPngPath(std::string_view path) {
    std::string needle = asciiLower(extensionOf(path));
    needle.insert(needle.begin(), '|');
    needle.push_back('|');
    return kAcceptedExtensions.find(needle) != std::string_view::npos;
}

void handleDroppedFiles(const std::vector<std::string>& paths, std::string_view key, const DropProgress& progress) {
    switch (paths.size()) {
    case 0:
        return;  // a drop of text, not files
    case 1:
        handleOne(paths[0], key, progress);
        return;
    case 2:
        handleTwo(paths[0], paths[1], key, progress);
        return;
    default:
        report("Too many files, 2 files for encoding, 1 file for decoding");
    }
}

}  // namespace stegdrop
