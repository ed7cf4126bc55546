// Integer settings by key that survive restarts. Every write is durable the moment it
// returns: the whole store goes to a temporary file of this writer's own that is flushed
// and renamed over the old one, under a lock on the folder, so that two running copies of
// the game never trip over each other and each keeps the keys the other wrote.
//
// What is found where the store should be is handled without ever blocking or reading
// more than a settings file can hold. A damaged store reads as the defaults, says so once
// in the log and is moved aside rather than overwritten; a store that cannot be read (no
// permission, not a regular file) also reads as the defaults, says so once, and is left
// exactly where it is and never written over.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
public:
    // Keeps its file in `directory` (created when missing).
    explicit SettingsStore(std::filesystem::path directory);
    // Another store of the same kind in that folder, in its own file (with its own lock,
    // `fileName` + ".lock"), for values kept apart from the game's settings.
    SettingsStore(std::filesystem::path directory, const std::string& fileName);

    // The per-user data folder: $XDG_DATA_HOME/ragdoll-brawl, else
    // ~/.local/share/ragdoll-brawl; RAGDOLL_BRAWL_SETTINGS_DIR overrides both.
    static std::filesystem::path defaultDirectory();
    static constexpr const char* kFileName = "settings.txt";
    // Writers of one folder take turns on this file, which is never removed.
    static constexpr const char* kLockFileName = "settings.txt.lock";
    // Anything larger is not a settings file (a real one holds a few lines).
    static constexpr long kMaxFileBytes = 1 << 20;

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    // Stores and makes durable. False when the key is not a valid name (empty, or with '=',
    // spaces or control characters) or when the disk write failed (said in the log once
    // per kind of failure; the value is still kept for this run and goes with the next
    // write that succeeds).
    bool setInt(std::string_view key, int value);
    bool deleteKey(std::string_view key);

    const std::filesystem::path& file() const { return file_; }
    // Where a damaged store was moved, empty when none was found.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }
    // True when what holds the store's place could not be read: it is then never written.
    bool readOnly() const { return readOnly_; }

    static bool validKey(std::string_view key);

private:
    using Values = std::map<std::string, int, std::less<>>;
    void load();
    bool save();
    // Moves a damaged store aside under a name no other file has; false when it cannot.
    bool moveAside(const std::string& reason);
    void refuseToWrite(const std::string& why);
    void writeFailed(const std::string& why);

    std::filesystem::path directory_;
    std::filesystem::path file_;
    std::filesystem::path lockFile_;
    std::filesystem::path damagedCopy_;
    Values values_;
    // Keys set or deleted here since the last write: they win over the file on disk, every
    // other key is taken from it, as another copy of the game may have written it.
    std::set<std::string, std::less<>> changed_;
    bool readOnly_ = false;
    // The last write failure said in the log, so that a failing disk is reported once
    // rather than at every write.
    std::string lastWriteError_;
};

} // namespace engine
