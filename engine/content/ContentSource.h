// Where content files come from: a folder on disk, or files held in memory (tests, the
// fuzzer). Paths are relative to the content folder, with '/' between folders.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentSource {
public:
    virtual ~ContentSource() = default;
    // Every file of the content, sorted. Problems met while listing (a link that leaves
    // the folder, an unreadable folder) are described in `problems` as "path: reason".
    virtual std::vector<std::string> files(std::vector<std::string>& problems) const = 0;
    // The text of a file, or nullopt with the reason in `why`. Called from several threads
    // at once (the files are parsed in parallel).
    virtual std::optional<std::string> read(const std::string& path, std::string& why) const = 0;
};

// Checks a path written in content: relative to the content folder, '/' separated, no
// "." or ".." steps, no empty steps, no backslashes, no absolute paths. Returns "" when
// the path is fine, else what is wrong with it.
std::string checkContentPath(std::string_view path);

// The content folder on disk. Reads only regular files that lie inside the folder, also
// after following symbolic links.
class FolderSource : public ContentSource {
public:
    explicit FolderSource(std::filesystem::path root);
    ~FolderSource() override;
    const std::filesystem::path& root() const { return root_; }
    std::vector<std::string> files(std::vector<std::string>& problems) const override;
    std::optional<std::string> read(const std::string& path, std::string& why) const override;

    // Files larger than this are refused rather than read.
    static constexpr std::uintmax_t kMaxFileSize = 64u << 20;

private:
    // The root with its links followed, found at the first read: every file's own real path
    // is checked against it.
    const std::filesystem::path* canonicalRoot(std::error_code& ec) const;
    // The file read through one open beneath the root that follows only links staying
    // inside; nullopt whenever that does not simply succeed (the kernel cannot do it, a link
    // leaves or is absolute, no such file, not a regular file, too large), and the careful
    // reading decides and words the outcome.
    std::optional<std::string> readBeneath(const std::string& path) const;

    std::filesystem::path root_;
    mutable std::mutex rootMutex_; // readers on several threads find the root once
    mutable std::filesystem::path canonicalRoot_;
    mutable int rootFd_ = -1; // the root opened for readBeneath (-2: it cannot be)
};

class MemorySource : public ContentSource {
public:
    void add(std::string path, std::string text) { files_[std::move(path)] = std::move(text); }
    std::vector<std::string> files(std::vector<std::string>& problems) const override;
    std::optional<std::string> read(const std::string& path, std::string& why) const override;

private:
    std::map<std::string, std::string> files_;
};

} // namespace engine
