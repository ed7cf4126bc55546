/*
 * Gives components static access to the settings store by registering this object as an engine
 * subsystem, which get and set look up on each call.
 */
#include "game/flow/GameSettings.h"

#include "engine/device/Log.h"
#include "engine/device/SettingsStore.h"

#include <string>

namespace game {

GameSettings::GameSettings(engine::Engine& engine, engine::SettingsStore& store)
    : engine_(engine), store_(store) {
    engine_.addSubsystem(*this);
}

GameSettings::~GameSettings() {
    // Unregistering keeps later lookups from reaching a destroyed object.
    engine_.removeSubsystem(*this);
}

GameSettings* GameSettings::of(engine::Engine& engine) {
    return engine.subsystem<GameSettings>();
}

int GameSettings::defaultOf(std::string_view key) {
    // The comparison is by text, so a key built elsewhere matches too; an unknown key gives 0.
    if (key == LevelMax || key == PersoAd)
        return 1;
    return 0;
}

int GameSettings::get(engine::Engine& engine, std::string_view key, int fallback) {
    GameSettings* s = of(engine);
    // The fallback covers both a run without a store and a key the store lacks.
    return s ? s->store_.getInt(key, fallback) : fallback;
}

void GameSettings::set(engine::Engine& engine, std::string_view key, int value) {
    if (GameSettings* s = of(engine)) {
        s->store_.setInt(key, value);
        return;
    }
    engine::logLine("settings: no settings store in this run; \"" + std::string(key) +
                    "\" = " + std::to_string(value) + " is not kept");
}

} // namespace game
