// The game's three saved settings, "levelMax", "PersoAd" and "Eu", reached by every
// component through the engine: the run joins its durable settings store to the frame loop
// once, and each read or write goes straight to it (durable the moment it is written).
#pragma once

#include "engine/core/Engine.h"

#include <string_view>

namespace engine {
class SettingsStore;
}

namespace game {

class GameSettings : public engine::Subsystem {
public:
    static constexpr const char* LevelMax = "levelMax"; // highest unlocked level
    static constexpr const char* PersoAd = "PersoAd";   // 1: personalised ads allowed
    static constexpr const char* Eu = "Eu";             // 1: the consent question was answered

    // Joins `engine` until destroyed; both must outlive the components that read settings.
    GameSettings(engine::Engine& engine, engine::SettingsStore& store);
    ~GameSettings() override;

    engine::SettingsStore& store() { return store_; }
    static GameSettings* of(engine::Engine& engine);

    // The value a key reads as when it was never written: levelMax 1, PersoAd 1, Eu 0.
    static int defaultOf(std::string_view key);
    // Without a store in this run (a tool, a bare test scene) reads give `fallback` and
    // writes are said in the log and kept nowhere.
    static int get(engine::Engine& engine, std::string_view key, int fallback);
    static int get(engine::Engine& engine, std::string_view key) {
        return get(engine, key, defaultOf(key));
    }
    static void set(engine::Engine& engine, std::string_view key, int value);

private:
    engine::Engine& engine_;
    engine::SettingsStore& store_;
};

} // namespace game
