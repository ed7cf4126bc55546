// The player's control options and key bindings for the run, kept in their own file beside
// the game's saved settings ("controls.txt" in the same folder), as durably: every change
// is written to a temporary file, flushed and renamed over the old one. A damaged file
// reads as the defaults and is kept aside; a value that is not one of its option's steps
// (a hand-edited file) reads as that option's default, said in the log.
#pragma once

#include "engine/core/Engine.h"
#include "engine/device/SettingsStore.h"
#include "engine/input/ControlOptions.h"
#include "engine/input/KeyBindings.h"

#include <filesystem>

namespace game {

class ControlSettings : public engine::Subsystem {
public:
    static constexpr const char* kFileName = "controls.txt";

    // Joins `engine` until destroyed, and hands the bindings to the engine's input (now,
    // and again whenever a scene loads, should the input come later).
    ControlSettings(engine::Engine& engine, const std::filesystem::path& directory);
    ~ControlSettings() override;
    ControlSettings(const ControlSettings&) = delete;
    ControlSettings& operator=(const ControlSettings&) = delete;

    static ControlSettings* of(engine::Engine& engine);
    // The options of this run, the defaults where there is no store.
    static engine::ControlOptions optionsOf(engine::Engine& engine);

    const engine::ControlOptions& options() const { return options_; }
    // Stores what changed.
    void setOptions(const engine::ControlOptions& o);
    engine::KeyBindings& bindings() { return bindings_; }
    const engine::KeyBindings& bindings() const { return bindings_; }
    // Options and bindings back to the defaults, stored.
    void resetToDefaults();

    const engine::SettingsStore& store() const { return store_; }
    void sceneLoaded() override;

private:
    void load();
    void saveOptions();
    void saveBindings();

    engine::Engine& engine_;
    engine::SettingsStore store_;
    engine::ControlOptions options_;
    engine::KeyBindings bindings_;
};

} // namespace game
