/*
 * Builds a list of candidate folders and takes the first that is a directory. The one-argument
 * search supplies the places that belong to this executable, and the three-argument one probes
 * just the paths it is handed. A failed search still carries its tried list, which notFoundMessage
 * turns into text.
 */
#include "app/ContentFolder.h"

#include <SDL.h>

// Set by the build: the installed data folder relative to the installed executable's
// folder, and this source tree's content folder.
#ifndef RB_DATA_FROM_BIN
#define RB_DATA_FROM_BIN "../share/ragdoll-brawl"
#endif
#ifndef RB_SOURCE_CONTENT_DIR
#define RB_SOURCE_CONTENT_DIR ""
#endif

namespace app {

namespace fs = std::filesystem;

ContentSearch findContentFolder(const std::optional<std::string>& given,
                                const fs::path& executableDir, const fs::path& sourceTree) {
    ContentSearch s;
    if (given) {
        s.folder = *given;
        s.tried.push_back(s.folder);
        std::error_code ec;
        s.found = fs::is_directory(s.folder, ec);
        return s;
    }
    if (!executableDir.empty())
        s.tried.push_back((executableDir / RB_DATA_FROM_BIN / "content").lexically_normal());
    if (!sourceTree.empty())
        s.tried.push_back(sourceTree);
    for (const fs::path& p : s.tried) {
        // With an error_code, is_directory does not throw: a path that cannot be examined counts
        // as absent and the search moves on.
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            s.folder = p;
            s.found = true;
            return s;
        }
    }
    if (!s.tried.empty())
        s.folder = s.tried.front();
    return s;
}

ContentSearch findContentFolder(const std::optional<std::string>& given) {
    // SDL is not asked for the executable's folder when its answer could not matter.
    if (given)
        return findContentFolder(given, {}, {});
    return findContentFolder(given, executableDirectory(), RB_SOURCE_CONTENT_DIR);
}

std::string notFoundMessage(const ContentSearch& search) {
    std::string s = "no content folder: looked in ";
    for (std::size_t i = 0; i < search.tried.size(); ++i)
        s += (i ? ", '" : "'") + search.tried[i].string() + "'";
    if (search.tried.empty())
        s += "nowhere";
    return s + " (give --content DIR)";
}

fs::path executableDirectory() {
    char* base = SDL_GetBasePath();
    if (!base)
        return {};
    fs::path dir(base);
    // SDL allocated the string; dir has its own copy by now.
    SDL_free(base);
    return dir;
}

} // namespace app
