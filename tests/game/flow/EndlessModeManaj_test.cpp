// The Endless corridor as the real layout builds it, read back from its geometry: over 500
// seeds every corridor is walkable from the entry to the exit by a fighter that climbs
// 0.45 and fits under 4, no two pieces overlap, the exit, the starting weapon and every
// strewn object lie on a floor, and every trigger stands across the path; the random
// ranges reach both their bounds and never pass them. Then the ground block's dressing and
// the object pool, on minimal scenes.
#include "FlowScene.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/Names.h"
#include "game/flow/Createrrain.h"
#include "game/flow/EndlessModeManaj.h"
#include "game/flow/NextLevelDoor.h"
#include "game/flow/RepertoireObjet.h"
#include "game/flow/SolManag.h"
#include "game/flow/TriggerAppaMonster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using namespace game;
using flow_test::CapturedLog;
using flow_test::FlowScene;

namespace {

using E = EndlessModeManaj;

// What the fighter crosses, measured with the autopilot (a ledge of 0.45 is walked up at the
// walking pace; drops of 4.5 are walked off) and its height (2.85) with room to kick.
constexpr float kClimb = 0.45f;
constexpr float kDrop = 4.5f;
// This clearance is demanded twice: inside each stretch, and at each join where the lower of two
// ceilings meets the higher of two floors.
constexpr float kHeadroom = 4;
// Positions are sums of scaled floats, so equal edges may differ slightly. The same slack keeps
// pieces that merely touch from counting as overlapping.
constexpr float kEps = 1e-3f;
constexpr float kEntryX = 0;

// An axis-aligned rectangle in world units. holdsX widens both ends by kEps, so an edge flush with
// the end of a floor still counts as over it.
struct Box {
    float minX, minY, maxX, maxY;
    float width() const { return maxX - minX; }
    bool holdsX(float x) const { return x > minX - kEps && x < maxX + kEps; }
};

// Rebuilds the world rectangle from position, world scale and the collider's size and offset;
// rotation is ignored. An object without a collider counts as a 1 by 1 box before scaling. With
// size 1, scale 40 and x 5, hx is 20 and the box runs from -15 to 25. The absolute value keeps min
// below max under a negative scale, while the offset keeps its sign.
Box boxOf(const SceneObject& o) {
    const auto* c = o.getComponent<BoxCollider>();
    const Vec3 p = o.transform().position(), s = o.transform().lossyScale();
    const Vec2 size = c ? c->size() : Vec2{1, 1};
    const Vec2 off = c ? c->offset() : Vec2{};
    const float hx = std::abs(size.x * s.x) / 2, hy = std::abs(size.y * s.y) / 2;
    return {p.x + off.x * s.x - hx, p.y + off.y * s.y - hy, p.x + off.x * s.x + hx,
            p.y + off.y * s.y + hy};
}

// Both axes must share more than kEps. Pieces joined edge to edge share 0 on one axis and so pass.
bool overlap(const Box& a, const Box& b) {
    return std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX) > kEps &&
           std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY) > kEps;
}

// One walkable stretch: a floor and the ceiling over it.
struct Stretch {
    Box floor, ceiling;
    float top() const { return floor.maxY; }
    float roof() const { return ceiling.minY; }
};

// Extremes gathered over all the seeds. Each minimum starts huge and each maximum hugely negative,
// so the first sample replaces it whatever its value.
struct Figures {
    float climb = -1e9f, drop = -1e9f, headroom = 1e9f;
    std::set<int> widths, openings;
    float firstLampMin = 1e9f, firstLampMax = -1e9f, spacingMin = 1e9f, spacingMax = -1e9f;
};

class Corridor {
public:
    // Looks the two templates up once for all the seeds. The pointers are not owned here, and f is
    // held by reference, so the scene must outlive the Corridor.
    explicit Corridor(FlowScene& f) : f_(f) {
        layout_ = f.content->findTemplate("levels/endless.json");
        lamp_ = f.content->findTemplate("levels/parts/endless-lamp.json");
    }

    // Builds the seed's corridor, checks it, and clears it away again.
    void check(std::uint64_t seed, Figures& fig) {
        // Seeding has to come before the layout is instantiated, so that the rolls depend on the
        // seed alone and the number in a failure message is enough to rebuild that corridor.
        f_.engine.random().setSeed(seed);
        // Snapshot of what was already there: any later root that is neither in it nor the layout
        // itself is taken as the generator's work, both for the checks and for the clearing at the
        // end.
        std::vector<SceneObject*> before = f_.scene().roots();
        SceneObject& root = f_.scene().instantiate(*layout_);
        f_.frames(1);
        const std::string at = "seed " + std::to_string(seed);
        auto* gen = root.getComponent<E>();
        ASSERT_NE(gen, nullptr);
        // The nine entries are n floors, then n ceilings in the same order, then the end piece, so
        // 2n + 1 = 9 gives n = 4. The indexing by j, j + n and 2 * n below rests on this order.
        ASSERT_EQ(gen->Terrain.size(), 9u);
        const int n = gen->segments();

        // The path: the start area, then each segment.
        std::vector<Stretch> path{
            {boxOf(*root.child("Sol Depart")), boxOf(*root.child("Plafond Depart"))}};
        // The start area holds path[0], so segment j is path[j + 1] from here on.
        for (int j = 0; j < n; ++j)
            path.push_back({boxOf(*gen->Terrain[j]), boxOf(*gen->Terrain[j + n])});
        const Box end = boxOf(*gen->Terrain[2 * n]);
        EXPECT_NEAR(path[0].floor.maxX, E::kFirstFloorLeft, kEps) << at;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Stretch& s = path[i];
            EXPECT_NEAR(s.floor.minX, s.ceiling.minX, kEps) << at << ": stretch " << i;
            EXPECT_NEAR(s.floor.maxX, s.ceiling.maxX, kEps) << at << ": stretch " << i;
            fig.headroom = std::min(fig.headroom, s.roof() - s.top());
            // The start area comes from the layout and is not rolled, so it counts for headroom
            // but stays out of the width and opening sets, and it has no predecessor to compare
            // with.
            if (i == 0)
                continue;
            fig.widths.insert(static_cast<int>(std::lround(s.floor.width())));
            fig.openings.insert(static_cast<int>(std::lround(s.roof() - s.top())));
            const Stretch& p = path[i - 1];
            EXPECT_NEAR(s.floor.minX, p.floor.maxX, kEps) << at << ": a gap before " << i;
            // Positive when the path rises. From a top of -2 to one of -1.6 the step is 0.4: climb
            // takes 0.4 and drop is offered -0.4. With roofs at 8 and 6 over those floors, the
            // passage between them is 6 - (-1.6) = 7.6 high.
            const float step = s.top() - p.top();
            fig.climb = std::max(fig.climb, step);
            fig.drop = std::max(fig.drop, -step);
            // Passing from one to the next: under both ceilings, over both floors.
            fig.headroom =
                std::min(fig.headroom, std::min(s.roof(), p.roof()) - std::max(s.top(), p.top()));
        }
        // The end piece must start flush with the last ceiling and cover the whole opening, from
        // the floor's top or lower to the roof or higher, or the fighter could leave the corridor
        // there.
        EXPECT_NEAR(end.minX, path.back().ceiling.maxX, kEps) << at;
        EXPECT_LE(end.minY, path.back().top()) << at << ": the end closes the corridor";
        EXPECT_GE(end.maxY, path.back().roof()) << at;

        // No two solid pieces of the layout overlap (touching is fine).
        std::vector<Box> solids;
        for (SceneObject* child : root.children())
            if (auto* c = child->getComponent<BoxCollider>();
                c && !c->isTrigger() && child->getComponent<SolManag>())
                solids.push_back(boxOf(*child));
        // Pinning the count keeps the pair test honest: if the filter above lost pieces, the loops
        // would compare fewer pairs and still pass. Twelve pieces make 66 pairs.
        ASSERT_EQ(solids.size(), 12u) << "nine pieces and the start's floor, ceiling and wall";
        for (std::size_t a = 0; a < solids.size(); ++a)
            for (std::size_t b = a + 1; b < solids.size(); ++b)
                EXPECT_FALSE(overlap(solids[a], solids[b])) << at << ": pieces " << a << ", " << b;

        // The stretch under a point, if it lies within one's opening.
        auto under = [&](Vec2 p) -> const Stretch* {
            // A point on a join, within kEps of a floor's end, belongs to no stretch and yields
            // null. The result points into path and is later compared and subtracted as an
            // address, so path must not grow after this.
            for (const Stretch& s : path)
                if (p.x > s.floor.minX + kEps && p.x < s.floor.maxX - kEps && p.y > s.top() &&
                    p.y < s.roof())
                    return &s;
            return nullptr;
        };

        auto* exit = root.getComponentInChildren<NextLevelDoor>();
        ASSERT_NE(exit, nullptr);
        const Vec3 exitAt = exit->object().transform().position();
        const Stretch& last = path.back();
        EXPECT_NEAR(exitAt.y, last.top() + E::kExitAboveFloor, kEps) << at;
        // The floor has to reach past the exit by 2.1 on both sides: an exit at x 100 needs a last
        // floor that starts before 97.9 and ends after 102.1.
        EXPECT_GT(exitAt.x - 2.1f, last.floor.minX) << at << ": the cabin stands on the floor";
        EXPECT_LT(exitAt.x + 2.1f, last.floor.maxX) << at;

        // Everything the generator made: the starting weapon, lamps, props, weapons.
        int startWeapons = 0, lamps = 0;
        std::vector<std::vector<float>> lampsBySegment(static_cast<std::size_t>(n));
        for (SceneObject* r : f_.scene().roots()) {
            if (r == &root || std::find(before.begin(), before.end(), r) != before.end())
                continue;
            const Vec3 p = r->transform().position();
            // The starting weapon is recognised by its place, not its name: exactly at kWeaponZ
            // and within 0.05 of the expected x and y. It then skips the rules for strewn objects.
            if (p.z == E::kWeaponZ && std::abs(p.x - E::kStartWeaponAt.x) < 0.05f &&
                std::abs(p.y - E::kStartWeaponAt.y) < 0.05f) {
                ++startWeapons;
                EXPECT_EQ(under(p.xy()), &path[0]) << at << ": the starting weapon";
                EXPECT_LT(p.y - path[0].top(), 2) << at;
                EXPECT_TRUE(r->compareTag(tags::Arme)) << at << ": free to take";
                continue;
            }
            const Stretch* s = under(p.xy());
            // A stray object is reported without ending the check, so the null case must be
            // skipped before s is used.
            EXPECT_NE(s, nullptr) << at << ": " << r->name() << " at " << p.x << ", " << p.y;
            if (!s)
                continue;
            // Instantiated copies keep their template's name, which is what separates lamps from
            // the other strewn objects.
            if (r->name() == lamp_->name()) {
                ++lamps;
                EXPECT_TRUE(r->activeSelf()) << at;
                EXPECT_GE(p.y, s->top() + E::kLampBandLow - kEps) << at;
                EXPECT_LE(p.y, s->roof() - E::kLampBandHigh + kEps) << at;
                // The subtraction turns the stretch's address into a segment index: path[3] gives
                // 2. The start area would give -1, an invalid index, so it is caught first.
                if (s == &path[0])
                    ADD_FAILURE() << at << ": a lamp in the start area";
                else
                    lampsBySegment[static_cast<std::size_t>(s - &path[1])].push_back(p.x);
            } else {
                // Other objects stay at or below the height where the lamp band begins, which
                // keeps the two kinds in separate bands.
                EXPECT_LE(p.y - s->top(), E::kLampBandLow + kEps) << at << ": " << r->name();
            }
        }
        EXPECT_EQ(startWeapons, 1) << at;
        EXPECT_GT(lamps, 0) << at;
        for (int j = 0; j < n; ++j) {
            auto& xs = lampsBySegment[static_cast<std::size_t>(j)];
            // Roots are not assumed to be listed from left to right, and the spacing below is only
            // meaningful between neighbours.
            std::sort(xs.begin(), xs.end());
            const Box& floor = path[static_cast<std::size_t>(j + 1)].floor;
            ASSERT_FALSE(xs.empty()) << at << ": segment " << j << " has lamps";
            // Removing the floor's left edge and the margin leaves the bare roll: a floor starting
            // at 20 with its first lamp at 23 plus the margin records 3.
            fig.firstLampMin = std::min(fig.firstLampMin, xs[0] - floor.minX - E::kLampMargin);
            fig.firstLampMax = std::max(fig.firstLampMax, xs[0] - floor.minX - E::kLampMargin);
            for (std::size_t k = 1; k < xs.size(); ++k) {
                fig.spacingMin = std::min(fig.spacingMin, xs[k] - xs[k - 1]);
                fig.spacingMax = std::max(fig.spacingMax, xs[k] - xs[k - 1]);
            }
            EXPECT_LT(xs.back(), floor.maxX - E::kLampMargin) << at;
        }

        // Triggers across the path, each one ahead of the spawn point it releases.
        for (int j = 0; j < n; ++j) {
            // Entry j of TriggerInstance belongs with entry j of InstanceEnnemy. The spawn point
            // must lie in segment j, while its trigger may stand over an earlier stretch.
            SceneObject& trigger = *gen->TriggerInstance[static_cast<std::size_t>(j)];
            ASSERT_NE(trigger.getComponent<TriggerAppaMonster>(), nullptr);
            const Box band = boxOf(trigger);
            const Stretch* s = nullptr;
            for (const Stretch& k : path)
                if (k.floor.holdsX(band.minX) && k.floor.holdsX(band.maxX))
                    s = &k;
            // Both edges must lie over the same floor. A band straddling a join matches none, and
            // then there would be no single floor height to measure it against.
            ASSERT_NE(s, nullptr) << at << ": trigger " << j << " over one floor";
            // Over a floor at -2 the band must reach from -2 or lower up to 2 or higher, so that
            // the fighter can't pass beneath or above it.
            EXPECT_LE(band.minY, s->top()) << at << ": trigger " << j << " reaches the floor";
            EXPECT_GE(band.maxY, s->top() + kHeadroom) << at << ": ... and a fighter's height";
            EXPECT_GT(trigger.transform().position().x, kEntryX) << at;
            SceneObject& spawn = *gen->InstanceEnnemy[static_cast<std::size_t>(j)];
            EXPECT_TRUE(spawn.isDescendantOf(trigger)) << at << ": the trigger releases it";
            const Vec3 sp = spawn.transform().position();
            EXPECT_EQ(under(sp.xy()), &path[static_cast<std::size_t>(j + 1)]) << at;
            EXPECT_GT(sp.x, trigger.transform().position().x) << at << ": ahead of its trigger";
            auto* spawner = spawn.getComponent<Createrrain>();
            ASSERT_NE(spawner, nullptr);
            EXPECT_TRUE(spawner->ModeEndless);
            EXPECT_FALSE(spawner->ModeLevel) << "cleared at start";
            EXPECT_EQ(spawner->LastTrigger, j == n - 1) << "only the last never makes none";
            EXPECT_EQ(spawner->EnnemyType.size(), 8u);
        }

        // Walks a copy of the root list, because destroying objects may change the list itself.
        // Roots from the snapshot are spared.
        for (SceneObject* r : std::vector<SceneObject*>(f_.scene().roots()))
            if (std::find(before.begin(), before.end(), r) == before.end())
                f_.scene().destroy(*r);
        f_.frames(1);
    }

private:
    FlowScene& f_;
    const SceneObject* layout_ = nullptr;
    const SceneObject* lamp_ = nullptr;
};

} // namespace

TEST(EndlessModeManaj, FiveHundredCorridorsAreWalkableFromEntryToExit) {
    FlowScene f;
    // Swallows the log lines of all the runs. Being declared after f, it is destroyed first and
    // puts the old sink back before the scene shuts down.
    CapturedLog quiet;
    Corridor corridor(f);
    Figures fig;
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        corridor.check(seed, fig);
        // A failed ASSERT only returns from check, before its clearing step. Without this test the
        // next seed would be built on top of the leftovers.
        if (testing::Test::HasFatalFailure())
            return;
    }
    std::printf("500 corridors: highest climb %.3f, deepest drop %.3f, least headroom %.2f\n",
                fig.climb, fig.drop, fig.headroom);
    EXPECT_LE(fig.climb, kClimb);
    EXPECT_LE(fig.drop, kDrop);
    EXPECT_GE(fig.headroom, kHeadroom);
    // Every width the roll allows, and no other: 25..44 drawn, 5 more for the floor.
    std::set<int> widths;
    for (int w = E::kWidthMin; w <= E::kWidthMax; ++w)
        widths.insert(w + static_cast<int>(E::PlusPatLenght));
    // Comparing sets catches both a missing width and an extra one. The floors run from 25 + 5 =
    // 30 to 44 + 5 = 49, twenty widths shared among 500 * 4 = 2000 segments.
    EXPECT_EQ(fig.widths, widths);
    // Openings: the template's 10 changed by every jitter roll, both ends included.
    std::set<int> openings;
    for (int g = E::kJitterMin; g <= E::kJitterMax; ++g)
        openings.insert(static_cast<int>(E::HauteurBase) + g);
    EXPECT_EQ(fig.openings, openings);
    // The first lamp 1..5 past the margin; then 4..20 apart.
    EXPECT_GE(fig.firstLampMin, 1 - kEps);
    // Each range is tested twice: a hard bound that no sample may pass, and a looser one showing
    // that samples came near it. Here the smallest first roll must fall between 1 and 1.2.
    EXPECT_LT(fig.firstLampMin, 1.2f);
    EXPECT_LE(fig.firstLampMax, 5 + kEps);
    EXPECT_GT(fig.firstLampMax, 4.8f);
    EXPECT_GE(fig.spacingMin, 4 - kEps);
    EXPECT_LT(fig.spacingMin, 4.5f);
    EXPECT_LE(fig.spacingMax, 20 + kEps);
    EXPECT_GT(fig.spacingMax, 18);
}

TEST(EndlessModeManaj, AnIncompleteLayoutIsRefusedByNameAndStillDropsTheStartingWeapon) {
    FlowScene f;
    SceneObject& weapon = f.scene().createObject("Weapon Template");
    weapon.setActive(false);
    SceneObject& o = f.scene().createObject("Generator");
    auto& gen = o.addComponent<E>();
    gen.StartWeapon = {&weapon};
    // Eight pieces can't be split into equal floors and ceilings plus one end piece, so the
    // generator must refuse them.
    for (int i = 0; i < 8; ++i)
        gen.Terrain.emplace_back(&f.scene().createObject("Piece"));
    CapturedLog log;
    f.frames(1);
    EXPECT_TRUE(log.has("Endless generator 'Generator': Terrain needs")) << "eight is even";
    int copies = 0;
    // The copy carries the template's name, so the template itself has to be excluded by address.
    for (SceneObject* r : f.scene().roots())
        if (r->name() == "Weapon Template" && r != &weapon) {
            ++copies;
            EXPECT_EQ(r->transform().position().x, E::kStartWeaponAt.x);
        }
    EXPECT_EQ(copies, 1);
    // A ninth piece makes 2 * 4 + 1, so Terrain is now accepted and the direct call gets as far as
    // the next missing list, which must hold one trigger per segment.
    gen.Terrain.emplace_back(&f.scene().createObject("Piece"));
    EXPECT_FALSE(gen.GenerateTerrain());
    EXPECT_TRUE(log.has("TriggerInstance needs 4 objects"));
}

TEST(SolManag, DressesABlockWithAnInnerWallOneUnitSmallerAndAStripOfThree) {
    FlowScene f;
    SceneObject& block = f.scene().createObject("Bloc");
    block.transform().setPosition(Vec3{5, -10, 0});
    block.transform().setLocalScale({40, 30, 1});
    SceneObject& wall = f.scene().createObject("Mur", &block);
    SceneObject& strip = f.scene().createObject("Sous-sol", &block);
    auto& sol = block.addComponent<SolManag>();
    sol.MurCentral = &wall;
    sol.SousSol = &strip;
    sol.MurDistanceLenght = 2;
    f.frames(1);
    EXPECT_EQ(sol.MurDistance, 3);
    // Children inherit the block's 40 by 30 scale, so world scales are compared: 40 - 1 = 39 by 30
    // - 1 = 29 for the wall, and 40 + 2 = 42 by 3 for the strip.
    const Vec3 w = wall.transform().lossyScale(), s = strip.transform().lossyScale();
    EXPECT_NEAR(w.x, 39, 1e-4);
    EXPECT_NEAR(w.y, 29, 1e-4);
    EXPECT_NEAR(s.x, 42, 1e-4) << "the block's length and MurDistanceLenght";
    EXPECT_NEAR(s.y, 3, 1e-4);
    // The strip is centred on the block's lower edge: -10 less half of the height 30 gives -25.
    EXPECT_NEAR(strip.transform().position().y, -10 - 15, 1e-4) << "along the block's face";
    EXPECT_NEAR(wall.transform().position().z, -1, 1e-4) << "in front of the block";
}

TEST(RepertoireObjet, MakesItsCopiesSwitchedOffAndHandsOutTheIdleOnes) {
    FlowScene f;
    SceneObject& bloc = f.scene().createObject("Bloc");
    bloc.setActive(false);
    auto& pool = f.scene().createObject("Pool").addComponent<RepertoireObjet>();
    pool.bloc = &bloc;
    pool.pooledAmount = 3;
    f.frames(1);
    ASSERT_EQ(pool.blocs.size(), 3u);
    for (auto& b : pool.blocs) {
        // The entries are handles that can become empty when their object is destroyed, so each is
        // tested before it is used.
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->activeSelf());
        EXPECT_NE(b.get(), &bloc);
    }
    SceneObject* first = pool.idle();
    ASSERT_EQ(first, pool.blocs[0].get());
    // Being switched on is what marks a copy as in use; nothing else is needed to take it or to
    // give it back.
    first->setActive(true);
    EXPECT_EQ(pool.idle(), pool.blocs[1].get()) << "one in use: the next";
    pool.blocs[1]->setActive(true);
    // Leaves one entry whose object is gone, so idle has to pass over it as well as over the two
    // in use.
    f.scene().destroy(*pool.blocs[2]);
    EXPECT_EQ(pool.idle(), nullptr) << "in use or gone";
    first->setActive(false);
    EXPECT_EQ(pool.idle(), first) << "switched off again: back in the pool";

    auto& empty = f.scene().createObject("Empty Pool").addComponent<RepertoireObjet>();
    // No bloc is set here: the pool must stay empty and name itself in the log instead of making
    // two copies.
    empty.pooledAmount = 2;
    CapturedLog log;
    f.frames(1);
    EXPECT_TRUE(empty.blocs.empty());
    EXPECT_TRUE(log.has("pool 'Empty Pool': no template"));
}
