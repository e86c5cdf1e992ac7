// The dispatcher's decision over odd path lists: the input is a list of
// paths, one a line, inside a folder of fixtures (carriers, a stego image, a
// text, an empty file, a folder named like a PNG). Every drop of one or more
// paths must end in a result line, and only stegdrop Errors may escape.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/app_key.h"
#include "engine/embedding.h"
#include "engine/payload.h"
#include "fuzz/sandbox.h"
#include "image/image.h"
#include "runtime/diagnostics.h"
#include "runtime/files.h"

using namespace stegdrop;

namespace {

constexpr std::array<std::string_view, 7> kFixtures = {"photo.png", "small.PNG", "stego.png", "note.txt",
                                                       "empty.txt", "album.png", "noext"};

Image noise(int width, int height, std::uint32_t seed) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    image.data.resize(std::size_t(width) * height * 4);
    for (auto& byte : image.data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    return image;
}

void makeFixtures(const fuzzing::Sandbox& box) {
    Image photo = noise(48, 48, 1);
    save(photo, box.root() + "/photo.png");
    Image small = noise(8, 8, 2);
    save(small, box.root() + "/small.PNG");
    Image stego = noise(32, 32, 3);
    embedPayload(stego, buildPayload("secret.txt", "hidden words", kDefaultKey));
    save(stego, box.root() + "/stego.png");
    writeFile(box.root() + "/note.txt", "Meet me at noon.\n");
    writeFile(box.root() + "/empty.txt", "");
    mkdir((box.root() + "/album.png").c_str(), 0755);
    writeFile(box.root() + "/noext", std::string(300, 'x'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Sandbox box;
    static bool ready = [] {
        setDiagnosticStream(std::fopen("/dev/null", "w"));
        makeFixtures(box);
        return true;
    }();
    (void)ready;

    std::vector<std::string> paths;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && paths.size() < 16) {
        std::size_t end = text.find('\n');
        paths.push_back(box.confine(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }

    int lines = 0;
    setResultLineSink([&](const std::string& line) {
        if (line.size() < 2 || line[0] != ' ') std::abort();
        ++lines;
    });
    bool escaped = false;
    try {
        handleDroppedFiles(paths, kDefaultKey);
    } catch (const Error&) {
        escaped = true;
    }
    if (!paths.empty() && lines == 0 && !escaped) std::abort();
    setResultLineSink({});
    box.clearExcept(kFixtures);
    return 0;
}
