#pragma once
// The one place where a drop becomes work: one PNG path is revealed, two paths
// are a carrier (the larger file) and a secret to hide, anything else gets a
// message on the result line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stegdrop {

// How far a drop's work has come, told by the thread that does it: what it
// is doing ("Hiding secret.txt in photo.png", "Revealing out-photo.png") and
// the share done, 0 to 1, after each row or block of rows of the images it
// decodes and encodes. It may throw Cancelled to stop the work there: no
// result line follows, and nothing is left written. Drops that only give a
// message never call it.
using DropProgress = std::function<void(const std::string& task, double done)>;

// True when the path's extension, lower-cased (ASCII), is ".png".
bool isPngPath(std::string_view path);

// Decides what a drop of these paths (in the order the drop lists them) does
// and does it under `key`; every outcome is one or more lines through
// `report`. An empty list does nothing.
void handleDroppedFiles(const std::vector<std::string>& paths, std::string_view key, const DropProgress& progress = {});

}  // namespace stegdrop
