/*
 * Keeps the key in force in one function-local string, which starts as the default key and is
 * replaced wholesale by setAppKey.
 */
#include "engine/app_key.h"

#include "runtime/paths.h"

namespace stegdrop {
namespace {

std::string& keyStorage() {
    static std::string key(kDefaultKey);
    return key;
}

}  // namespace

const std::string& appKey() { return keyStorage(); }

void setAppKey(std::string key) { keyStorage() = std::move(key); }

std::string keyFromProgramPath(std::string_view programPath) { return std::string(stemOf(programPath)); }

}  // namespace stegdrop
