#pragma once
// What the file helpers ask of the system they run on; files_posix.cpp and
// files_windows.cpp each give it, files.cpp builds the rest on it. Not for
// use outside runtime/.

#include <cstdint>
#include <string>

#include "runtime/files.h"

namespace stegdrop {

// Opens path for reading ("rb") if it names a regular file, with its size at
// that moment. Anything else is refused before a byte is read: returns null
// with a short phrase for what is wrong in `problem` ("No such file or
// directory", "is a folder", "is not a regular file", ...).
FilePtr openRegularFile(const std::string& path, std::uint64_t& size, std::string& problem);

}  // namespace stegdrop
