#pragma once
// The one place where a drop becomes work: one PNG path is revealed, two paths
// are a carrier (the larger file) and a secret to hide, anything else gets a
// message on the result line.

#include <string>
#include <string_view>
#include <vector>

namespace stegdrop {

// True when the path's extension, lower-cased (ASCII), is ".png".
bool isPngPath(std::string_view path);

// Decides what a drop of these paths (in the order the drop lists them) does
// and does it under `key`; every outcome is one or more lines through
// `report`. An empty list does nothing.
void handleDroppedFiles(const std::vector<std::string>& paths, std::string_view key);

}  // namespace stegdrop
