// The payload reader over any stream, plain (default key) and enciphered
// (a fixed key): a parsed file must rebuild into a payload the reader gives
// back unchanged; anything else is a ValueError.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/app_key.h"
#include "engine/payload.h"
#include "runtime/errors.h"

using namespace stegdrop;

namespace {

void check(std::string_view stream, std::string_view key) {
    ParsedPayload parsed;
    try {
        parsed = parsePayload(stream, key);
    } catch (const ValueError&) {
        return;
    }
    if (parsed.outcome != PayloadOutcome::FileFound) {
        if (!parsed.fileName.empty() || !parsed.content.empty()) std::abort();
        return;
    }
    // The name ends at the first separator, so a rebuilt payload reads back
    // as the same name and content. (An empty name is read from a plain
    // payload only: enciphered, it reads as a wrong key.)
    if (parsed.fileName.find(kSeparator) != std::string::npos) std::abort();
    if (parsed.fileName.empty() && !isDefaultKey(key)) return;
    std::string rebuilt = buildPayload(parsed.fileName, parsed.content, key);
    rebuilt.resize(rebuilt.size() - kEndMarker.size());
    ParsedPayload again = parsePayload(rebuilt, key);
    if (again.outcome != PayloadOutcome::FileFound || again.fileName != parsed.fileName ||
        again.content != parsed.content)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view stream(reinterpret_cast<const char*>(data), size);
    check(stream, kDefaultKey);
    check(stream, "Hunter2");
    return 0;
}
