// The back-and-forth rule the two shuttling movers share: a first leg, a second leg, a
// pause, and round again, each counted in physics steps. The movers differ only in how
// they make one step of a leg.
#pragma once

#include "engine/core/Math.h"

namespace game::shuttle {

enum State : int { FirstLeg = 1, SecondLeg = 2, Pause = 3 };

// Loads the three counters from their lengths, as at start.
template <class S> void reset(S& s) {
    s.time1Actual = s.time1Max;
    s.time2Actual = s.time2Max;
    s.timePauseActual = s.timePauseMax;
}

// Advances one physics step and returns the velocity of the leg to move by this step, or
// null during the pause and in any other state (0 on a scene object: it stands still).
// The counter is decremented and the move made before the comparison, so a leg of length
// 0 still moves once.
template <class S> const engine::Vec2* step(S& s) {
    switch (s.state) {
    case FirstLeg:
        if (--s.time1Actual < 1) {
            s.state = SecondLeg;
            s.time2Actual = s.time2Max;
        }
        return &s.Moove1;
    case SecondLeg:
        if (--s.time2Actual < 1) {
            s.timePauseActual = s.timePauseMax;
            s.state = Pause;
        }
        return &s.Moove2;
    case Pause:
        if (--s.timePauseActual < 1) {
            s.state = FirstLeg;
            s.time1Actual = s.time1Max;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// The velocity of the leg the next step will move by, without advancing: what `step`
// would return.
template <class S> const engine::Vec2* leg(const S& s) {
    switch (s.state) {
    case FirstLeg:
        return &s.Moove1;
    case SecondLeg:
        return &s.Moove2;
    default:
        return nullptr;
    }
}

} // namespace game::shuttle
