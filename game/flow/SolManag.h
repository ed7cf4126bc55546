// A ground block of the Endless corridor: dresses the block, whatever size the generator
// gives it, with an inner wall one unit smaller and an underground strip of fixed thickness
// along its face, so that every block keeps the same border and strip however it is
// stretched.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace game {

class SolManag : public engine::Component {
public:
    static constexpr float kStripThickness = 3; // MurDistance once the block starts

    engine::Handle<engine::SceneObject> MurCentral; // the inner wall
    engine::Handle<engine::SceneObject> SousSol;    // the underground strip
    float MurDistance = 0;                          // the strip's thickness
    float MurDistanceLenght = 0;                    // the strip's length beyond the block
    float var = 0;                                  // not used
    float varHaut = 0;                              // not used

    static void describe(engine::FieldTable<SolManag>& t);
    void onStart() override;
};

} // namespace game
