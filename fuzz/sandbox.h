#pragma once
// A private folder for fuzz targets that write files: made once per process,
// emptied between inputs, removed at exit. Paths from the input are kept
// inside it (no root, no ".."), so a fuzz run never writes anywhere else.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace stegdrop::fuzzing {

class Sandbox {
public:
    Sandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stegdrop-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        mRoot = pattern;
    }
    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return mRoot; }

    // Removes every entry whose name is not in `keep`.
    template <typename Names>
    void clearExcept(const Names& keep) const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(mRoot)) {
            std::string name = entry.path().filename().string();
            bool kept = false;
            for (std::string_view k : keep) kept = kept || k == name;
            if (!kept) std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    // An input path placed inside the folder: leading separators dropped and
    // every ".." turned into "__" so it cannot climb out.
    std::string confine(std::string_view path) const {
        std::string inside(path);
        for (std::size_t at; (at = inside.find("..")) != std::string::npos;) inside.replace(at, 2, "__");
        return mRoot + "/" + inside;
    }

private:
    std::string mRoot;
};

}  // namespace stegdrop::fuzzing
