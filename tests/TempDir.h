// A folder of the test's own under the system's temporary folder. mkdtemp makes its name
// unique, so test programs running side by side (ctest -j, several build trees at once)
// never share one; it is removed with everything in it at the end, unless kept.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "rb-test") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot make a temporary folder from " + tmpl);
        path_ = tmpl;
    }
    ~TempDir() {
        if (keep_)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Leaves the folder behind (for a failed test's files to be looked at).
    void keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};
