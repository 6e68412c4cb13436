// A folder of a test's own (mode 0700, the run's), in the temporary
// directory, removed with all it holds.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <string_view>

class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix = "colourpager-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string{prefix} + "-XXXXXX")).string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }
    // A name in the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
