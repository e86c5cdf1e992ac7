#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "runtime/files.h"

namespace stegdrop::testing {

class TempDir {
public:
    TempDir() {
        std::random_device seed;
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() / ("stegdrop-test-" + std::to_string(seed()));
            if (std::filesystem::create_directory(candidate)) {
                mPath = candidate.string();
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }

    // The path of `name` inside the folder.
    std::string operator/(std::string_view name) const { return mPath + "/" + std::string(name); }

    // Writes a file inside the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const {
        std::string file = *this / name;
        writeFile(file, bytes);
        return file;
    }

    // Number of entries in the folder (to prove nothing stray was left).
    std::size_t entryCount() const {
        std::size_t count = 0;
        for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(mPath)) ++count;
        return count;
    }

private:
    std::string mPath;
};

}  // namespace stegdrop::testing
