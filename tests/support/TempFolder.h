// A fresh folder under the system's temporary folder for one test, removed with everything in
// it when the test is done.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "engine/core/Files.h"

namespace gdtest {

class TempFolder {
public:
    TempFolder() {
        // create_directory makes the folder or reports that the name was taken, in one step.
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::filesystem::path candidate = base / ("gd_test_" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
        }
        if (path_.empty()) throw std::runtime_error("no new folder could be made in " + engine::Files::utf8(base));
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 name of the file NAME in the folder.
    std::string file(const std::string& name) const { return engine::Files::utf8(path_ / name); }

private:
    std::filesystem::path path_;
};

} // namespace gdtest
