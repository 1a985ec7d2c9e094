// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "testsupport/System.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Path.h"
#include "win/Text.h"

using testsupport::ScopedEnv;

// A relative path written with '/', in the platform's separators, as the tool builds paths.
inline String Delimited(String path) {
    for (char16_t& unit : path) {
        if (unit == u'/') unit = win::PathDelim[0];
    }
    return path;
}

// The file a path text names, as the product's file routines reach it.
inline std::filesystem::path NativeOf(const String& text) {
    std::filesystem::path native;
    EXPECT_EQ(win::ToNativePath(text, native), win::kErrorSuccess);
    return native;
}

class TempFolder {
  public:
    // Named by the process and a random number, so that parallel test processes never meet.
    TempFolder() {
        std::random_device random;
        const std::string stem = "brambleway-" + std::to_string(testsupport::ProcessId()) + "-";
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / (stem + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
        }
        EXPECT_FALSE(path_.empty());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder as the tool's texts hold it, ending in the path separator.
    String Text() const { return testsupport::PathText(path_) + win::PathDelim; }
    String Text(const std::string& name) const { return testsupport::PathText(path_ / name); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path path_;
};
