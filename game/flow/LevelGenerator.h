// The level generator of the play scene: may show an interstitial as the scene starts, then
// 0.1 s later builds the layout of the level the carrier names (or the Endless layout for
// level 0) and shows its number; after the last level it returns to the menu.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/render/TextMesh.h"
#include "game/flow/LevelNum.h"

#include <vector>

namespace game {

class LevelGenerator : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    static constexpr int kAfterLast = 31;       // the carrier's number once level 30 is done
    static constexpr float kBuildDelay = 0.1f;  // seconds after the scene starts
    static constexpr int kInterstitialOdds = 3; // one start in three asks for an ad

    int Level = 0; // the scene object's value until the layout is built, then the carrier's
    std::vector<H<engine::SceneObject>> LevelGenerate; // element i is level i + 1
    H<engine::SceneObject> LevelModeEndless;
    H<game::LevelNum> LevelPermaData;
    H<engine::TextMesh> textLevel;

    static void describe(engine::FieldTable<LevelGenerator>& t);
    void onStart() override;
    void InstantiateLevel();

    // The layout built by InstantiateLevel, if any.
    engine::SceneObject* built() const { return built_.get(); }

private:
    H<engine::SceneObject> built_;
};

} // namespace game
