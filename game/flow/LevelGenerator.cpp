/*
 * Works in two stages. onStart may ask for an interstitial and schedules the build;
 * InstantiateLevel, run after the delay, takes the number from the level carrier and turns it into
 * a layout with its label, or into a return to scene 0. Level changes meaning between the two, so
 * code added to onStart must not read it as the level being played.
 */
#include "game/flow/LevelGenerator.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"
#include "game/Names.h"
#include "game/ads/AdManag.h"

#include <string>

namespace game {

void LevelGenerator::describe(engine::FieldTable<LevelGenerator>& t) {
    using G = LevelGenerator;
    t.field("Level", &G::Level, "1 here: never an interstitial at the start; then the level")
        .field("LevelGenerate", &G::LevelGenerate,
               "layouts of Level mode; element i is level i + 1; null: not built yet")
        .field("LevelModeEndless", &G::LevelModeEndless, "the Endless layout")
        .field("LevelPermaData", &G::LevelPermaData, "the level carrier, found by name")
        .field("textLevel", &G::textLevel, "shows the level number or Endless");
}

void LevelGenerator::onStart() {
    if (Level != 1 && random().range(0, kInterstitialOdds) == 0)
        if (AdManag* ads = AdManag::Instance.get())
            ads->ShowVideo();
    invoke("InstantiateLevel", kBuildDelay, [this] { InstantiateLevel(); });
}

void LevelGenerator::InstantiateLevel() {
    engine::SceneObject* carrierObject = scene().findIncludingInactive(names::LevelPermaData);
    LevelPermaData = carrierObject ? carrierObject->getComponent<game::LevelNum>() : nullptr;
    if (!LevelPermaData) {
        engine::logLine("level generator: no level carrier named \"LEVLE PERMA DATA\"");
        return;
    }
    Level = LevelPermaData->Level;
    for (std::size_t i = 0; i < LevelGenerate.size(); ++i) {
        // Level 4 is built at i = 3; an empty slot there is logged and ends the search.
        if (static_cast<int>(i) == Level - 1) {
            if (!LevelGenerate[i]) {
                engine::logLine("level " + std::to_string(Level) + " has no layout yet");
                break;
            }
            built_ = &scene().instantiate(*LevelGenerate[i]);
            if (textLevel)
                textLevel->text = std::to_string(Level);
            break;
        }
        // Level 0 matches no element, since Level - 1 is -1, so this is reached on the first pass.
        // The break below keeps the Endless layout from being built once per element.
        if (Level == 0) {
            if (LevelModeEndless) {
                built_ = &scene().instantiate(*LevelModeEndless);
                if (textLevel)
                    textLevel->text = LevelPermaData->endlessText();
            } else {
                engine::logLine("Endless mode has no layout yet");
            }
            break;
        }
    }
    // The carrier survives scene loads, so it has to go before the menu opens. Left alive, it
    // would make the next play scene's carrier destroy itself, and the number would stay at 31.
    if (Level == kAfterLast) {
        scene().destroy(*carrierObject);
        engine().loadScene(0);
    }
}

} // namespace game
