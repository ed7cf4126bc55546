// Where the game reads its content from: the folder given with --content, else the data
// installed beside the executable (bin/../share/ragdoll-brawl/content), else the content
// folder of the source tree a developer build was made from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ContentSearch {
    std::filesystem::path folder;             // the folder to read (the first tried when none is)
    std::vector<std::filesystem::path> tried; // every place looked at, in order
    bool found = false;                       // `folder` is there and is a folder
};

// `given` (--content) wins and is taken as it stands, even when it is missing, so the
// loader names it in its error. Otherwise the installed data relative to `executableDir`
// (skipped when that is empty), then `sourceTree` (skipped when empty).
ContentSearch findContentFolder(const std::optional<std::string>& given,
                                const std::filesystem::path& executableDir,
                                const std::filesystem::path& sourceTree);

// The same search for this executable: its own folder, and the source tree it was built
// from.
ContentSearch findContentFolder(const std::optional<std::string>& given);

// "looked in A, B (give --content DIR)": the error for a search that found nothing.
std::string notFoundMessage(const ContentSearch& search);

// The folder of the running executable with symbolic links resolved, or empty when the
// platform cannot tell.
std::filesystem::path executableDirectory();

} // namespace app
