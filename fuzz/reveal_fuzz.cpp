// A whole reveal of arbitrary bytes: the input is embedded in the pixels of
// a PNG (as the hide operation would place a payload), the image is saved
// and revealed under the default key and under a fixed key. A reveal that
// says it succeeded must have written exactly the hidden content beside the
// image, under a name inside the folder; only stegdrop Errors may escape.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/app_key.h"
#include "engine/embedding.h"
#include "engine/operations.h"
#include "engine/payload.h"
#include "fuzz/sandbox.h"
#include "image/image.h"
#include "runtime/diagnostics.h"
#include "runtime/files.h"

using namespace stegdrop;

namespace {

void revealUnder(const fuzzing::Sandbox& box, const std::string& imagePath, std::string_view bytes, std::string key) {
    std::string result;
    bool ok = false;
    try {
        ok = revealFile(imagePath, key, [&](std::string_view text) { result = text; });
    } catch (const Error&) {
        return;
    }
    if (result.empty()) std::abort();
    std::size_t outputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(box.root()))
        if (entry.path().filename() != "in.png") ++outputs;
    if (!ok) {
        if (outputs != 0) std::abort();  // a failed reveal leaves nothing behind
        return;
    }
    // The stream the reveal read: the pixels' bytes (the input and the zero
    // written after it) up to the end marker.
    std::string pixels = std::string(bytes) + '\0';
    ParsedPayload parsed = parsePayload(std::string_view(pixels).substr(0, pixels.find(kEndMarker)), key);
    const std::string prefix = "Result: ";
    if (outputs != 1 || result.compare(0, prefix.size(), prefix) != 0) std::abort();
    std::string written = readFile(box.root() + "/" + result.substr(prefix.size()));
    if (written != parsed.content) std::abort();
    box.clearExcept(std::array<std::string_view, 1>{"in.png"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Sandbox box;
    static std::FILE* quiet = std::fopen("/dev/null", "w");
    setDiagnosticStream(quiet);

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Image image;
    image.width = static_cast<std::int32_t>(pixelsNeeded(size));
    image.height = 1;
    image.channels = 4;
    image.data.assign(std::size_t(image.width) * 4, 0x80);
    embedPayload(image, bytes);
    const std::string imagePath = box.root() + "/in.png";
    save(image, imagePath);

    revealUnder(box, imagePath, bytes, std::string(kDefaultKey));
    revealUnder(box, imagePath, bytes, "Hunter2");
    box.clearExcept(std::array<std::string_view, 0>{});
    return 0;
}
