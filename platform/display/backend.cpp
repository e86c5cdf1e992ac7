// The display backend in use. Without a display of its own the layer runs on
// the headless backend, as SDL falls back to its dummy video driver.

#include "platform/display/backend.h"

#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

std::unique_ptr<DisplayBackend>& current() {
    static std::unique_ptr<DisplayBackend> backend;
    return backend;
}

}  // namespace

DisplayBackend& displayBackend() {
    if (!current()) current() = std::make_unique<headless::HeadlessBackend>();
    return *current();
}

void setDisplayBackend(std::unique_ptr<DisplayBackend> backend) { current() = std::move(backend); }

}  // namespace platform
