// PNG load from bytes: any input must give an image whose buffer matches its
// size, or a stegdrop Error; never a crash, a leak or a hang.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/sandbox.h"
#include "image/image.h"
#include "runtime/diagnostics.h"
#include "runtime/files.h"

using namespace stegdrop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Sandbox sandbox;
    static std::FILE* quiet = [] {
        std::FILE* devNull = std::fopen("/dev/null", "w");
        setDiagnosticStream(devNull);
        return devNull;
    }();
    (void)quiet;

    const std::string path = sandbox.root() + "/input.png";
    writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        Image image = load(path);
        const std::uint64_t expected = std::uint64_t(image.width) * std::uint64_t(image.height) * 4;
        if (image.width <= 0 || image.height <= 0 || image.channels != 4 || image.data.size() != expected) std::abort();
    } catch (const Error&) {
    }
    return 0;
}
