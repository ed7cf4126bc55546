/*
 * Reshapes the terrain pieces already in the layout into a random corridor and fills it.
 * GenerateTerrain drops the starting weapon, checks the layout with complete, then works in
 * passes: opening heights, vertical offsets, and finally widths and positions from left to right.
 * The order matters, because each pass reads the transforms left by the one before, and triggers,
 * spawn points and strewn objects are placed from the finished floors. Transforms are the only
 * record of the result, so nothing else has to be kept in step.
 */
#include "game/flow/EndlessModeManaj.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"

#include <cmath>
#include <string>

namespace game {

namespace {

using engine::SceneObject;
using engine::Vec3;

// The generator's integer rolls include both ends.
int rollBoth(engine::Random& r, int lo, int hi) {
    return r.range(lo, hi + 1);
}

Vec3 at(const SceneObject& o) {
    return o.transform().position();
}
Vec3 scaleOf(const SceneObject& o) {
    return o.transform().localScale();
}
void moveTo(SceneObject& o, Vec3 p) {
    o.transform().setPosition(p);
}
void setY(SceneObject& o, float y) {
    Vec3 p = at(o);
    p.y = y;
    moveTo(o, p);
}
void setX(SceneObject& o, float x) {
    Vec3 p = at(o);
    p.x = x;
    moveTo(o, p);
}
void setWidth(SceneObject& o, float sx) {
    Vec3 s = scaleOf(o);
    s.x = sx;
    o.transform().setLocalScale(s);
}
float top(const SceneObject& floor) {
    return at(floor).y + scaleOf(floor).y / 2;
}
float rightEnd(const SceneObject& piece) {
    return at(piece).x + scaleOf(piece).x / 2;
}

// A random entry of a list of templates, or null for an empty list or an empty entry.
const SceneObject* pick(engine::Random& r, const std::vector<engine::Handle<SceneObject>>& list) {
    // Tested before the roll, because size - 1 would be -1 for an empty list; an empty list
    // therefore uses up no random number.
    if (list.empty())
        return nullptr;
    return list[static_cast<std::size_t>(rollBoth(r, 0, static_cast<int>(list.size()) - 1))].get();
}

} // namespace

void EndlessModeManaj::describe(engine::FieldTable<EndlessModeManaj>& t) {
    using E = EndlessModeManaj;
    t.field("Terrain", &E::Terrain,
            "9 pieces: floors F0..F3, ceilings C0..C3 over them, the end piece E")
        .field("Lampe", &E::Lampe, "the lamp template strewn along the segments")
        .field("TriggerInstance", &E::TriggerInstance, "spawn triggers, one per segment")
        .field("InstanceEnnemy", &E::InstanceEnnemy, "enemy spawn points, one per segment")
        .field("AscenseurSortie", &E::AscenseurSortie, "the exit elevator, set on the last floor")
        .field("zAxis", &E::zAxis, "not used by the generation")
        .field("arme", &E::arme, "weapon templates that may be strewn")
        .field("Object", &E::Object, "prop templates that may be strewn")
        .field("StartWeapon", &E::StartWeapon, "templates the starting weapon is drawn from");
}

void EndlessModeManaj::onStart() {
    GenerateTerrain();
}

void EndlessModeManaj::resetD() {
    engine().reloadActiveScene();
}

bool EndlessModeManaj::complete() const {
    const std::string who = "Endless generator '" + object().name() + "': ";
    const std::size_t n = Terrain.size() / 2;
    // Halving rounds down, so an even count is caught here: 8 pieces give n = 4 but need 9. A
    // single piece gives n = 0 and is refused too.
    if (n == 0 || Terrain.size() != 2 * n + 1) {
        engine::logLine(who +
                        "Terrain needs floors, their ceilings and an end piece (an odd "
                        "count, 9 for four segments), not " +
                        std::to_string(Terrain.size()));
        return false;
    }
    for (std::size_t i = 0; i < Terrain.size(); ++i)
        if (!Terrain[i]) {
            engine::logLine(who + "Terrain[" + std::to_string(i) + "] is empty");
            return false;
        }
    auto enough = [&](const std::vector<H<SceneObject>>& list, const char* field) {
        // The size is tested first, so the loop cannot index past a short list. Entries beyond the
        // first n are ignored.
        bool ok = list.size() >= n;
        for (std::size_t i = 0; ok && i < n; ++i)
            ok = static_cast<bool>(list[i]);
        if (!ok)
            engine::logLine(who + field + " needs " + std::to_string(n) +
                            " objects, one per segment");
        return ok;
    };
    return enough(TriggerInstance, "TriggerInstance") && enough(InstanceEnnemy, "InstanceEnnemy");
}

// Heights are changed relative to where the pieces stand, so a second call on the same pieces
// would add to the first and strew a second set of objects. The starting weapon comes before the
// check and is dropped even when the layout is refused; no piece has moved by then.
bool EndlessModeManaj::GenerateTerrain() {
    engine::Random& r = random();
    if (const SceneObject* weapon = pick(r, StartWeapon))
        scene().instantiate(*weapon, kStartWeaponAt, 0);
    if (!complete())
        return false;
    const int n = segments();
    auto F = [&](int i) -> SceneObject& { return *Terrain[static_cast<std::size_t>(i)]; };
    auto C = [&](int i) -> SceneObject& { return *Terrain[static_cast<std::size_t>(i + n)]; };
    SceneObject& E = *Terrain[static_cast<std::size_t>(2 * n)];

    // Each opening grows or shrinks by a roll, its floor and ceiling moving half each way.
    for (int i = 0; i < n; ++i) {
        // A roll of -2 raises the floor by 1 and lowers the ceiling by 1, turning an opening of 10
        // into 8; a roll of 1 makes it 11.
        const float g = static_cast<float>(rollBoth(r, kJitterMin, kJitterMax));
        setY(F(i), at(F(i)).y - g * 0.5f);
        setY(C(i), at(C(i)).y + g * 0.5f);
    }
    // A random walk of the segments' heights, each step small enough that an opening and the
    // one before still share MinSizeEntreZone of height. The first segment measures itself
    // against the start area, as tall as HauteurBase: against nothing (an opening of 0) its
    // step would have to be as wide as the segment is tall, more than any climb.
    float offset = 0, prev = HauteurBase;
    for (int i = 0; i < n; ++i) {
        const float gap = at(C(i)).y - at(F(i)).y - kPieceHeights;
        // Half the sum of two openings is the distance between their centres at which they stop
        // overlapping. With prev = 10 and gap = 11, reach is 10.5 and the offset may change by up
        // to 1, which leaves at least 9.5 shared.
        const float reach = (prev + gap) / 2;
        offset = r.range(offset - reach + MinSizeEntreZone, offset + reach - MinSizeEntreZone);
        setY(F(i), at(F(i)).y + offset);
        // The ceiling is set from the floor's new height, so the opening survives the shift. This
        // holds while the ceiling's height equals kPieceHeights, the value subtracted to get gap.
        setY(C(i), gap + at(F(i)).y + scaleOf(C(i)).y);
        prev = gap;
    }
    for (int j = 0; j < n; ++j) {
        const float w = static_cast<float>(rollBoth(r, kWidthMin, kWidthMax));
        setWidth(F(j), w + PlusPatLenght);
        // The centre depends on the width, so the width is set first. A draw of 25 gives the first
        // floor a width of 30, a centre at 22.512 and a right end at 37.512, where the next floor
        // begins.
        setX(F(j), j == 0 ? scaleOf(F(0)).x / 2 + kFirstFloorLeft
                          : rightEnd(F(j - 1)) + scaleOf(F(j)).x / 2);
        setWidth(C(j), w + PlusPatLenght);
        setX(C(j), at(F(j)).x);
        // Trigger j stands near the end of the floor before segment j, so it is reached ahead of
        // that segment. The first segment has no floor before it, and trigger 0 stays where the
        // layout put it.
        if (j > 0)
            moveTo(*TriggerInstance[static_cast<std::size_t>(j)],
                   {rightEnd(F(j - 1)) - kTriggerBeforeEnd, (at(F(j - 1)).y + at(C(j - 1)).y) / 2,
                    at(F(j - 1)).z});
        moveTo(*InstanceEnnemy[static_cast<std::size_t>(j)],
               {rightEnd(F(j)) - kSpawnBeforeEnd, top(F(j)) + kSpawnAboveFloor, at(F(j)).z});
        strew(F(j), C(j));
    }
    setX(E, rightEnd(C(n - 1)) + scaleOf(E).x / 2);
    if (AscenseurSortie)
        moveTo(*AscenseurSortie, {at(F(n - 1)).x, top(F(n - 1)) + kExitAboveFloor, at(F(n - 1)).z});
    return true;
}

void EndlessModeManaj::strew(SceneObject& floor, SceneObject& ceiling) {
    engine::Random& r = random();
    const float half = (at(ceiling).y - at(floor).y - kPieceHeights) / 2;
    const float mid = (at(floor).y + at(ceiling).y) / 2;
    // The band is the opening less 5, so an opening of 10 gives lamps a band of 5 and one of 8 a
    // band of 3.
    const float low = mid - half + kLampBandLow, high = mid + half - kLampBandHigh;
    const float band = high - low;
    const float end = rightEnd(floor) - kLampMargin;
    float x = at(floor).x - scaleOf(floor).x / 2 + kLampMargin;
    bool first = true;
    float prevY = 0;
    while (x < end) {
        const float y = r.range(low, high);
        float step;
        if (first) {
            step = r.range(1.0f, 5.0f);
        } else {
            // Lamps close in height stand far apart, lamps far apart in height close together.
            // A band of no height has all its lamps at one height.
            const float alike = band != 0 ? 1 - std::abs(y - prevY) / band : 1;
            // Two lamps at the same height (alike = 1) stand 9 to 20 apart, and two at opposite
            // edges of the band (alike = 0) 4 to 5. The step stays positive, so the loop ends.
            step = r.range(5 * alike + 4, 15 * alike + 5);
        }
        x += step;
        // The step may have passed the margin, so x is tested again before anything is placed.
        if (!(x < end))
            break;
        if (Lampe)
            scene().instantiate(*Lampe, Vec3{x, y, kLampZ}, 0).setActive(true);
        // One roll in four gives a prop and one in four a weapon; 1 and 2 leave the lamp alone.
        const int k = rollBoth(r, 0, 3);
        if (k == 3) {
            if (const SceneObject* prop = pick(r, Object))
                scene().instantiate(*prop, Vec3{x, low, kLampZ}, 0);
        } else if (k == 0) {
            if (const SceneObject* weapon = pick(r, arme))
                scene().instantiate(*weapon, Vec3{x, mid - half + kWeaponAboveFloor, kWeaponZ}, 0);
        }
        first = false;
        prevY = y;
    }
}

} // namespace game
