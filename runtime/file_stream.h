#pragma once
// Opening a C stream on a UTF-8 path. On Windows the path goes to _wfopen as
// UTF-16, so names in any script open; elsewhere fopen takes it unchanged.

#include <cstdio>
#include <string>

namespace stegdrop {

// fopen's contract: the stream, or nullptr when the file cannot be opened.
std::FILE* openFileStream(const std::string& path, const char* mode);

}  // namespace stegdrop
