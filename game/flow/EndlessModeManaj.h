// The Endless corridor's generator: when the Endless layout starts, it reshapes the layout's
// nine terrain pieces into four floor-and-ceiling segments of random heights, widths and
// vertical offsets, moves a spawn trigger and an enemy spawn point into each segment, strews
// lamps, props and weapons along them, sets the exit on the last floor and drops the
// player's starting weapon. The exit reloads the play scene, which builds a new corridor.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace game {

class EndlessModeManaj : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    // The corridor's proportions, sized for our stickman: 2.85 units tall, it walks up a
    // ledge of 0.45 at its pace, needs dash-kicks for anything higher (and often fails at
    // 0.8), and walks off any drop. Each opening shares at least MinSizeEntreZone of height
    // with the one before (or twice the smaller one less it, where both are lower), the
    // start area's counting for the first, so a floor lies at most
    // max(highest opening - MinSizeEntreZone, MinSizeEntreZone - lowest opening) = 1.5 from
    // where the template put it, relative to the floor before. The template lowers each
    // segment 1.5 below the one before, so floors never climb and drop at most 3: even a
    // low climb stopped the fighter once a weapon lay in its corner or one held low caught
    // on its lip.
    static constexpr float HauteurBase = 10; // the start area's opening, and the template's
    static constexpr float MinSizeEntreZone = 9.5f;
    static constexpr float PlusPatLenght = 5; // a floor is this much wider than its draw
    static constexpr int kJitterMin = -2;     // the opening changes by a roll in these,
    static constexpr int kJitterMax = 1;      // floor and ceiling moving half each way
    // Floors and ceilings are this tall together: centre to centre, less this, is the opening.
    static constexpr float kPieceHeights = 30;
    static constexpr int kWidthMin = 25; // the drawn width of a segment, both ends included
    static constexpr int kWidthMax = 44;
    static constexpr float kFirstFloorLeft = 7.512f; // the start floor ends here
    static constexpr float kTriggerBeforeEnd = 6;    // a trigger stands this far before the end
    static constexpr float kSpawnBeforeEnd = 5;      // a spawn point, this far before its end
    static constexpr float kSpawnAboveFloor = 4;     // ... and this high, enemies drop in
    static constexpr float kLampMargin = 5;          // no lamp this close to a floor's ends
    static constexpr float kLampBandLow = 3;         // lamps hang this far above the floor
    static constexpr float kLampBandHigh = 2;        // ... and this far below the ceiling
    static constexpr float kWeaponAboveFloor = 1;    // strewn weapons drop from this high
    static constexpr float kExitAboveFloor = 1.57f;  // the exit elevator's middle, on a floor
    static constexpr float kLampZ = 409.6f;          // lamps and props behind the weapons
    static constexpr float kWeaponZ = 399.44f;
    // Always here, whatever the corridor: on the start floor, just out of the entry elevator.
    static constexpr engine::Vec3 kStartWeaponAt{3.6f, 0.9f, kWeaponZ};

    std::vector<H<engine::SceneObject>> Terrain;         // F0..F3, C0..C3 over them, end E
    H<engine::SceneObject> Lampe;                        // the lamp strewn along the segments
    std::vector<H<engine::SceneObject>> TriggerInstance; // spawn triggers, one per segment
    std::vector<H<engine::SceneObject>> InstanceEnnemy;  // enemy spawn points, one per segment
    H<engine::SceneObject> AscenseurSortie;              // the exit elevator
    engine::Vec3 zAxis{0, 0, 50};                        // not used by the generation
    std::vector<H<engine::SceneObject>> arme;            // weapons that may be strewn
    std::vector<H<engine::SceneObject>> Object;          // props that may be strewn
    std::vector<H<engine::SceneObject>> StartWeapon;     // candidates for the starting weapon

    static void describe(engine::FieldTable<EndlessModeManaj>& t);
    void onStart() override;

    // Builds the corridor; runs when the generator starts. False, with a log line naming
    // what is missing, when the layout lacks a piece, a trigger or a spawn point.
    bool GenerateTerrain();
    // Reloads the active scene by its name. No code of the game calls it.
    void resetD();

    // The segments built (half the terrain pieces, rounded down).
    int segments() const { return static_cast<int>(Terrain.size() / 2); }

private:
    bool complete() const;
    void strew(engine::SceneObject& floor, engine::SceneObject& ceiling);
};

} // namespace game
