// Integer settings by key that survive restarts. Every write is durable the moment it
// returns: the whole store goes to a temporary file that is flushed and renamed over the
// old one. A damaged store reads as the defaults, says so once in the log, and is moved
// aside rather than overwritten.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
public:
    // Keeps its file in `directory` (created when missing).
    explicit SettingsStore(std::filesystem::path directory);

    // The per-user data folder: $XDG_DATA_HOME/ragdoll-brawl, else
    // ~/.local/share/ragdoll-brawl; RAGDOLL_BRAWL_SETTINGS_DIR overrides both.
    static std::filesystem::path defaultDirectory();
    static constexpr const char* kFileName = "settings.txt";

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    // Stores and makes durable. False when the key is not a valid name (empty, or with '=',
    // spaces or control characters) or when the disk write failed (said in the log; the
    // value is still kept for this run).
    bool setInt(std::string_view key, int value);
    bool deleteKey(std::string_view key);

    const std::filesystem::path& file() const { return file_; }
    // Where a damaged store was moved, empty when none was found.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }

    static bool validKey(std::string_view key);

private:
    void load();
    bool save();

    std::filesystem::path directory_;
    std::filesystem::path file_;
    std::filesystem::path damagedCopy_;
    std::map<std::string, int, std::less<>> values_;
    // Set when a damaged file could not be moved aside: it is then never written over.
    bool readOnly_ = false;
};

} // namespace engine
