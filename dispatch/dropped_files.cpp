#include "dispatch/dropped_files.h"

#include "dispatch/result_line.h"
#include "engine/operations.h"
#include "runtime/ascii.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/paths.h"

namespace stegdrop {
namespace {

// Each accepted extension, lower case with its dot, between vertical bars.
constexpr std::string_view kAcceptedExtensions = "|.png|";

void handleOne(const std::string& path, std::string_view key) {
    if (isPngPath(path))
        revealFile(path, key, report);
    else
        report("Invalid image format: " + path);
}

void handleTwo(const std::string& first, const std::string& second, std::string_view key) {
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
    std::optional<LoadedCarrier> loaded;
    if (isStegoImage(carrier, report, loaded)) {
        report("Don't use a encoded image: " + std::string(lastComponent(carrier)));
        return;
    }
    hideFile(carrier, secret, key, report, std::move(loaded));
}

}  // namespace

bool isPngPath(std::string_view path) {
    std::string needle = asciiLower(extensionOf(path));
    needle.insert(needle.begin(), '|');
    needle.push_back('|');
    return kAcceptedExtensions.find(needle) != std::string_view::npos;
}

void handleDroppedFiles(const std::vector<std::string>& paths, std::string_view key) {
    switch (paths.size()) {
    case 0:
        return;  // a drop of text, not files
    case 1:
        handleOne(paths[0], key);
        return;
    case 2:
        handleTwo(paths[0], paths[1], key);
        return;
    default:
        report("Too many files, 2 files for encoding, 1 file for decoding");
    }
}

}  // namespace stegdrop
