// A fresh folder below the system temp folder that the object removes, and a test fixture holding one.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace TestSupport {

class TempDir {
public:
    // `tag` only makes a left-over folder easy to trace; mkdtemp makes the name unique.
    explicit TempDir(const std::string& tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("vantra-" + tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `content` as the bytes of `relative` (making its folders) and returns the file's path.
    std::string Write(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

    std::filesystem::path path;
};

// A fixture whose every test gets its own empty folder `dir`.
class TempDirTest : public ::testing::Test {
protected:
    std::string Write(const std::string& relative, const std::string& content) const {
        return tmp.Write(relative, content);
    }
    TempDir tmp;
    const std::filesystem::path dir = tmp.path;
};

}  // namespace TestSupport
