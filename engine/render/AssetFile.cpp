/*
 * Turns an asset name into an open SDL stream or into bytes held in memory. Both routes check the
 * name first, then join it to a folder that is searched for once and kept for the rest of the run.
 * Bytes come from a memory mapping where one can be made; otherwise the same name goes through the
 * stream route and is read whole.
 */
#include "engine/render/AssetFile.h"

#include <SDL.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The bound includes size() so that a trailing separator is caught: for "a/" the second pass
    // starts at 2, finds an empty part and refuses the name.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    // The paths are opened through c_str(), which would stop at an embedded NUL and open a
    // different name from the one checked.
    return name.find('\0') == std::string::npos;
}

std::string assetDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Taken as given, without a check that the folder exists; an empty value counts as unset.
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

namespace {

const std::string& assetDir() {
    // Worked out on first use, so changing the environment variable after that has no effect.
    static const std::string dir = assetDirectory();
    return dir;
}

std::string assetPath(const std::string& name) {
    // With no folder the bare name is passed on, for SDL to resolve by its own rules.
    return assetDir().empty() ? name : assetDir() + "/" + name;
}

} // namespace

SDL_RWops* openAsset(const std::string& name, std::string& error) {
    if (!isSafeAssetName(name)) {
        error = "asset name '" + name + "' is not a plain relative path";
        return nullptr;
    }
    std::string path = assetPath(name);
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        error = "cannot open asset '" + name + "' (" + path + "): " + SDL_GetError();
    return rw;
}

std::vector<unsigned char> readAndClose(SDL_RWops* rw) {
    std::vector<unsigned char> bytes;
    unsigned char chunk[16384];
    for (std::size_t got; (got = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    SDL_RWclose(rw);
    return bytes;
}

AssetBytes::~AssetBytes() {
    release();
}

void AssetBytes::release() {
    if (mapped_)
        ::munmap(const_cast<unsigned char*>(mapped_), mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    read_.clear();
}

bool AssetBytes::open(const std::string& name, std::string& error) {
    release();
    if (!isSafeAssetName(name)) {
        error = "asset name '" + name + "' is not a plain relative path";
        return false;
    }
    if (!assetDir().empty()) {
        const std::string path = assetPath(name);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // mmap refuses a length of zero, so an empty file goes on to the stream route, which
        // reports the error.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto bytes = static_cast<std::size_t>(st.st_size);
            void* m = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                mapped_ = static_cast<const unsigned char*>(m);
                mappedSize_ = bytes;
            }
        }
        // The mapping stays valid after its descriptor is closed.
        if (fd >= 0)
            ::close(fd);
        if (mapped_)
            return true;
    }
    SDL_RWops* rw = openAsset(name, error);
    if (!rw)
        return false;
    read_ = readAndClose(rw);
    if (read_.empty()) {
        error = "cannot read the asset '" + name + "' (" + assetPath(name) + ")";
        return false;
    }
    return true;
}

} // namespace engine
