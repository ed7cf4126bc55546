#include "engine/render/AssetFile.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#ifndef RB_ASSET_DIR
#define RB_ASSET_DIR ""
#endif
// The installed data folder as seen from the installed executable's folder.
#ifndef RB_DATA_FROM_BIN
#define RB_DATA_FROM_BIN "../share/ragdoll-brawl"
#endif

namespace engine {

bool isSafeAssetName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

std::string assetDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* env = std::getenv("RAGDOLL_BRAWL_ASSETS"); env && *env)
        return env;
    if (char* base = SDL_GetBasePath()) {
        std::string beside = std::string(base) + "assets";
        std::string installed = std::string(base) + RB_DATA_FROM_BIN "/assets";
        SDL_free(base);
        if (fs::is_directory(beside, ec))
            return beside;
        if (fs::is_directory(installed, ec))
            return fs::path(installed).lexically_normal().string();
    }
    if (fs::is_directory(RB_ASSET_DIR, ec))
        return RB_ASSET_DIR;
    return {};
}

SDL_RWops* openAsset(const std::string& name, std::string& error) {
    if (!isSafeAssetName(name)) {
        error = "asset name '" + name + "' is not a plain relative path";
        return nullptr;
    }
    static const std::string dir = assetDirectory();
    std::string path = dir.empty() ? name : dir + "/" + name;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        error = "cannot open asset '" + name + "' (" + path + "): " + SDL_GetError();
    return rw;
}

} // namespace engine
