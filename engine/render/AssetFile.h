// Opens the game's bundled files (fonts, images) through SDL's file abstraction, so the
// same code reads from a folder on the desktop and from the package on a phone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

// True for a relative name made of plain path segments: no "..", no leading "/" or "\",
// no drive letter. Asset names come from content files, so anything else is refused.
bool isSafeAssetName(const std::string& name);

// The folder searched first: $RAGDOLL_BRAWL_ASSETS, else "assets" beside the executable,
// else the installed ../share/ragdoll-brawl/assets from the executable's folder, else the
// source tree's assets folder of this build. Empty on platforms that read from
// the package.
std::string assetDirectory();

// Opens an asset for reading; nullptr (with `error` set) when the name is unsafe or the
// file is missing. The caller closes the stream (or hands it to an SDL loader that does).
SDL_RWops* openAsset(const std::string& name, std::string& error);

// Every byte left in `rw`, which is closed.
std::vector<unsigned char> readAndClose(SDL_RWops* rw);

// An asset's bytes for as long as this lives: mapped from its file where there is one (so
// only the parts read are ever loaded, as with a font of which a few glyphs are drawn),
// else read whole through openAsset.
class AssetBytes {
public:
    AssetBytes() = default;
    ~AssetBytes();
    AssetBytes(const AssetBytes&) = delete;
    AssetBytes& operator=(const AssetBytes&) = delete;

    // False (with `error` set) as openAsset would be, or for an empty file. What an earlier
    // open held is let go first.
    bool open(const std::string& name, std::string& error);
    const unsigned char* data() const { return mapped_ ? mapped_ : read_.data(); }
    std::size_t size() const { return mapped_ ? mappedSize_ : read_.size(); }
    bool empty() const { return size() == 0; }

private:
    void release();

    const unsigned char* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::vector<unsigned char> read_;
};

} // namespace engine
