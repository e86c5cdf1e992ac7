/*
 * Maps any exception to a type name: ours by the name they carry, standard ones by dynamic_cast,
 * anything else as "Exception". describeError builds "message [TypeName]" from it.
 */
#include "runtime/errors.h"

#include <new>

namespace stegdrop {

std::string errorTypeName(const std::exception& error) {
    if (auto* ours = dynamic_cast<const Error*>(&error)) return ours->typeName();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "OutOfMemError";
    if (dynamic_cast<const std::out_of_range*>(&error)) return "IndexError";
    if (dynamic_cast<const std::invalid_argument*>(&error)) return "ValueError";
    return "Exception";
}

std::string describeError(const std::exception& error) {
    return std::string(error.what()) + " [" + errorTypeName(error) + "]";
}

}  // namespace stegdrop
