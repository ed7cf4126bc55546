#include "game/flow/SolManag.h"

#include "engine/core/SceneObject.h"

#include <cmath>

namespace game {

void SolManag::describe(engine::FieldTable<SolManag>& t) {
    t.field("MurCentral", &SolManag::MurCentral, "inner wall, one unit smaller than the block")
        .field("SousSol", &SolManag::SousSol, "underground strip along the block's face")
        .field("MurDistance", &SolManag::MurDistance, "strip thickness in units; 3 at start")
        .field("MurDistanceLenght", &SolManag::MurDistanceLenght,
               "strip length beyond the block, in units")
        .field("var", &SolManag::var, "not used")
        .field("varHaut", &SolManag::varHaut, "not used");
}

void SolManag::onStart() {
    MurDistance = kStripThickness;
    const engine::Vec3 own = object().transform().localScale();
    // A block squashed to nothing has no inside to dress; dividing by it would scale the
    // children to infinity.
    if (std::abs(own.x) < 1e-6f || std::abs(own.y) < 1e-6f)
        return;
    // The children's scales are local: divided by the block's own, they come out in units.
    if (SousSol) {
        SousSol->transform().setLocalPosition({0, -0.5f, 1});
        SousSol->transform().setLocalScale({MurDistanceLenght / own.x + 1, MurDistance / own.y, 1});
    }
    if (MurCentral) {
        MurCentral->transform().setLocalPosition({0, 0, -1});
        MurCentral->transform().setLocalScale({(own.x - 1) / own.x, (own.y - 1) / own.y, 1});
    }
}

} // namespace game
