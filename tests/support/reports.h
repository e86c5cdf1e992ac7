#pragma once
// Collects the texts an operation reports, for tests that compare them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/operations.h"

namespace stegdrop::testing {

struct ReportLog {
    std::vector<std::string> texts;

    Reporter reporter() {
        return [this](std::string_view text) { texts.emplace_back(text); };
    }
};

}  // namespace stegdrop::testing
