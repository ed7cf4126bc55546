#include "game/ui/SkinDetail.h"

namespace game {

void SkinDetail::describe(engine::FieldTable<SkinDetail>& t) {
    t.field("Number", &SkinDetail::Number, engine::FieldRange::between(0, 30),
            "the skin number; its bit in the mask is 2 to this power")
        .field("masknumber", &SkinDetail::masknumber, "computed at start");
}

void SkinDetail::computeMask() {
    masknumber = 1 << Number;
}

// Also at creation: the panel's first tinting may come before the start of a tile whose
// page was hidden until then.
void SkinDetail::onCreate() {
    computeMask();
}

void SkinDetail::onStart() {
    computeMask();
}

} // namespace game
