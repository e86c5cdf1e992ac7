// The display backend in use, chosen from a table as SDL chooses its video
// driver: the first backend that can start, unless STEGDROP_DISPLAY_BACKEND
// names one. Without a display the layer runs on the headless backend, as
// SDL falls back to its dummy driver, and says so when it had to fall back.

#include "platform/display/backend.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/headless/headless_backend.h"
#include "platform/x11/x11_backend.h"

namespace platform {
namespace {

struct BackendEntry {
    const char* name;
    // Null when the backend cannot start here; `why` then says why.
    std::unique_ptr<DisplayBackend> (*start)(std::string& why);
};

std::unique_ptr<DisplayBackend> startHeadless(std::string&) { return std::make_unique<headless::HeadlessBackend>(); }

const BackendEntry kBackends[] = {
    {"x11", x11::startX11Backend},
    {"headless", startHeadless},
};

}  // namespace

std::unique_ptr<DisplayBackend> chooseDisplayBackend() {
    const char* forced = std::getenv("STEGDROP_DISPLAY_BACKEND");
    if (forced && *forced) {
        for (const BackendEntry& entry : kBackends) {
            if (std::strcmp(entry.name, forced) != 0) continue;
            std::string why;
            if (auto backend = entry.start(why)) return backend;
            std::cerr << "stegdrop: the " << forced << " display backend cannot start (" << why
                      << "); using the headless backend\n";
            return startHeadless(why);
        }
        std::cerr << "stegdrop: no display backend is called \"" << forced << "\"; choosing one\n";
    }
    std::string reasons;
    for (const BackendEntry& entry : kBackends) {
        std::string why;
        if (auto backend = entry.start(why)) {
            if (!reasons.empty() && std::strcmp(entry.name, "headless") == 0)
                std::cerr << "stegdrop: no desktop display (" << reasons
                          << "); running headless, where no window can be seen\n";
            return backend;
        }
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    return startHeadless(reasons);
}

namespace {

std::unique_ptr<DisplayBackend>& current() {
    static std::unique_ptr<DisplayBackend> backend;
    return backend;
}

}  // namespace

FontMetrics DisplayBackend::fontMetrics(const LOGFONTW& font) const {
    const int height = lineHeight(font);
    const int ascent = height * 4 / 5;
    return FontMetrics{ascent, height - ascent, measureLine(font, u"x").width, measureLine(font, u"W").width};
}

DisplayBackend& displayBackend() {
    if (!current()) current() = chooseDisplayBackend();
    return *current();
}

void setDisplayBackend(std::unique_ptr<DisplayBackend> backend) { current() = std::move(backend); }

DisplayBackend* installedDisplayBackend() { return current().get(); }

}  // namespace platform
