#include "app/Autopilot.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/NextLevelDoor.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/objects/disemblr.h"
#include "game/weapons/Tourelle.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <algorithm>

#include <cmath>

namespace app {

using engine::SceneObject;
using engine::Vec2;

struct Autopilot::View {
    Vec2 me;
    float life = 0, mana = 0;
    bool kickLit = false; // the kick button shows: not cooling down
    bool holds = false;   // something hangs from the hand
    bool firearm = false; // the shoot button is up
    bool down = false;    // the fighter lies on the ground
    bool enemy = false;
    Vec2 enemyAt;
    bool enemyBig = false;
    bool weapon = false;
    Vec2 weaponAt;
    SceneObject* weaponObject = nullptr;
    bool goal = false; // with no enemy: the next trigger, or the open exit
    Vec2 goalAt;
    bool leaving = false; // the exit has closed over the player
    // A telegraphed kick coming at the fighter, reacted to: where the kicker stood, and
    // whether its arrow still shows (else the dash that follows it runs).
    bool threat = false;
    bool threatShows = false;
    bool threatBig = false;
    Vec2 threatFrom;
};

namespace {

// The rig's attack arrow, a child of the fighter's torso.
constexpr const char* kArrow = "Fleche";

// On screen: the object active and its sprite drawn.
bool drawn(const SceneObject& o) {
    if (!o.activeInHierarchy())
        return false;
    const auto* sprite = o.getComponent<engine::SpriteRenderer>();
    return !sprite || sprite->enabled();
}

float lifeOf(const game::PlayerDirection& pd) {
    const game::UnitLife* life = pd.Perso ? pd.Perso->getComponent<game::UnitLife>() : nullptr;
    return life ? life->MaxHp : 0;
}

// How far a hazard reaches from its middle, as its outline shows it.
float reachOf(const SceneObject& o) {
    const engine::Vec3 scale = o.transform().lossyScale();
    const float k = std::max(std::abs(scale.x), std::abs(scale.y));
    if (auto* box = o.getComponent<engine::BoxCollider>())
        return 0.5f * std::max(box->size().x, box->size().y) * k;
    if (auto* circle = o.getComponent<engine::CircleCollider>())
        return circle->radius() * k;
    return 0.8f;
}

} // namespace

Autopilot::Autopilot(engine::Engine& engine, std::uint64_t seed)
    : Autopilot(engine, seed, Policy{}) {}

Autopilot::Autopilot(engine::Engine& engine, std::uint64_t seed, Policy policy)
    : engine_(engine), random_(seed ^ 0x5eedf00dull), reactions_(seed ^ 0xa770bull),
      policy_(policy) {
    lift_ = random_.range(0.0f, policy_.maxLift);
    // Room for every fighter and hazard of a crowded level, so looking never allocates.
    seen_.reserve(64);
    givenUp_.reserve(kGivenUpKept);
    hazards_.reserve(64);
    floors_.reserve(64);
    aids_.reserve(16);
    zones_.reserve(64);
    traps_.reserve(16);
    shown_.reserve(16);
    arrows_.reserve(16);
    turrets_.reserve(16);
    turretsFound_.reserve(16);
    shots_.reserve(64);
    bulletsFound_.reserve(64);
}

bool Autopilot::look(View& v) const {
    engine::Scene& scene = engine_.scene();
    SceneObject* perso = scene.find(names::Perso);
    if (!perso)
        return false;
    auto* pd = perso->getComponentInChildren<game::PlayerDirection>();
    if (!pd || !pd->isActiveAndEnabled())
        return false; // stunned or gone: nothing to steer
    v.life = lifeOf(*pd);
    if (v.life < 0)
        return false;
    v.me = pd->object().transform().position().xy();
    // Lying when the lower torso is turned well away from upright.
    const float tilt = std::remainder(pd->object().transform().rotation(), 360.0f);
    v.down = std::abs(tilt) > policy_.downTilt;
    v.mana = pd->ManaPoint;
    v.kickLit = pd->BoutonBas ? pd->BoutonBas->enabled() : pd->CooldownKick == 0;
    v.holds = pd->PosArme;
    v.firearm = pd->ShootButton && pd->ShootButton->activeInHierarchy();

    float best = 1e30f;
    seen_.clear();
    shown_.clear();
    scene.findAllWithTag(tags::Direction, seen_);
    for (SceneObject* o : seen_) {
        auto* other = o->getComponent<game::PlayerDirection>();
        if (!other || other == pd || other->Ally == pd->Ally || lifeOf(*other) < 0)
            continue;
        const Vec2 at = o->transform().position().xy();
        // A giant shows as a stickman drawn larger than the others.
        const bool big = std::abs(o->transform().lossyScale().x) > policy_.bigScale;
        SceneObject* arrow = o->child(kArrow);
        if (arrow && drawn(*arrow) && shown_.size() < shown_.capacity())
            shown_.push_back(Shown{arrow, at, arrow->transform().up(), big});
        const float d2 = (at - v.me).sqrMagnitude();
        if (d2 < best) {
            best = d2;
            v.enemy = true;
            v.enemyAt = at;
            v.enemyBig = big;
        }
    }
    best = 1e30f;
    seen_.clear();
    scene.findAllWithTag(tags::Arme, seen_);
    for (SceneObject* o : seen_) {
        const Vec2 at = o->transform().position().xy();
        const float d2 = (at - v.me).sqrMagnitude();
        const bool givenUp = std::any_of(givenUp_.begin(), givenUp_.end(),
                                         [o](const auto& g) { return g.get() == o; });
        if (d2 < best && !givenUp) {
            best = d2;
            v.weapon = true;
            v.weaponAt = at;
            v.weaponObject = o;
        }
    }
    // Where to go once no enemy is left: into an open exit, else on to the nearest trigger.
    if (auto* exit = scene.findObjectOfType<game::NextLevelDoor>()) {
        v.leaving = exit->EndLevel;
        if (exit->OuvertTotal) {
            v.goal = true;
            v.goalAt = exit->object().transform().position().xy();
        }
    }
    if (!v.goal) {
        triggers_.clear();
        scene.findObjectsOfType(triggers_);
        best = 1e30f;
        for (auto* t : triggers_) {
            const Vec2 at = t->object().transform().position().xy();
            const float dx = std::abs(at.x - v.me.x);
            if (dx < best) {
                best = dx;
                v.goal = true;
                v.goalAt = at;
            }
        }
    }
    return true;
}

float Autopilot::frameSeconds() const {
    const float dt = engine_.time().deltaTime;
    return dt > 0 ? dt : 1 / 60.0f; // a held frame still counts as one
}

void Autopilot::giveUp(engine::SceneObject* weapon) {
    if (std::any_of(givenUp_.begin(), givenUp_.end(),
                    [weapon](const auto& g) { return g.get() == weapon; }))
        return;
    if (givenUp_.size() == kGivenUpKept)
        givenUp_.erase(givenUp_.begin());
    givenUp_.emplace_back(weapon);
}

void Autopilot::press(engine::Input& input, const char* button) {
    input.press(button);
    ++presses_;
}

void Autopilot::relist() {
    engine::Scene& scene = engine_.scene();
    listedCount_ = scene.objectCount();
    sinceListed_ = 0;
    listedFor_ = scene.find(names::Perso);
    auto listed = [&](const SceneObject& o) {
        for (const Hazard& h : hazards_)
            if (h.object.get() == &o)
                return true;
        return false;
    };
    auto add = [&](SceneObject& o, bool deadly) {
        if (listed(o))
            return;
        Hazard h;
        h.object = o;
        h.at = h.was = o.transform().position().xy();
        h.reach = reachOf(o);
        h.deadly = deadly;
        hazards_.push_back(h);
    };
    zones_.clear();
    scene.findObjectsOfType(zones_);
    for (game::ColideResetJump* z : zones_) {
        if (!z->isActiveAndEnabled())
            continue;
        // Shots fly past faster than waiting could help.
        if ((z->InstantDeath || (z->Damage && z->DamageNum > 0)) &&
            !z->object().getComponent<game::bullet>())
            add(z->object(), z->InstantDeath);
        else if (z->Heal && z->HealNum > 0 &&
                 std::none_of(aids_.begin(), aids_.end(),
                              [&](const Aid& a) { return a.object.get() == &z->object(); }))
            aids_.push_back(Aid{z->object(), z->object().transform().position().xy(), false});
    }
    traps_.clear();
    scene.findObjectsOfType(traps_);
    for (game::disemblr* t : traps_)
        if (t->isActiveAndEnabled())
            add(t->object(), true);

    turretsFound_.clear();
    scene.findObjectsOfType(turretsFound_);
    for (game::Tourelle* t : turretsFound_)
        if (std::none_of(turrets_.begin(), turrets_.end(),
                         [&](const Turret& k) { return k.object.get() == &t->object(); }) &&
            turrets_.size() < turrets_.capacity())
            turrets_.push_back(Turret{t->object(), {}, {}, 1e9f, 0, false});
    // Bullets rest switched off in their pool: every one is watched, on or off.
    bulletsFound_.clear();
    scene.findObjectsOfType(bulletsFound_, true);
    for (game::bullet* b : bulletsFound_)
        if (std::none_of(shots_.begin(), shots_.end(),
                         [&](const Shot& k) { return k.object.get() == &b->object(); }) &&
            shots_.size() < shots_.capacity())
            shots_.push_back(Shot{b->object(), b->object().transform().position().xy(),
                                  b->object().transform().position().xy(),
                                  b->object().activeInHierarchy(), false});

    seen_.clear();
    scene.findAllWithTag(tags::Sol, seen_);
    for (SceneObject* o : seen_) {
        auto* box = o->getComponent<engine::BoxCollider>();
        if (!box || box->isTrigger() || o->getComponent<game::arme>())
            continue; // a dropped weapon lies on the ground, it is not ground
        if (std::any_of(floors_.begin(), floors_.end(),
                        [&](const Floor& f) { return f.object.get() == o; }))
            continue;
        Floor f;
        f.object = *o;
        f.box = box;
        f.x = f.wasX = o->transform().position().x;
        f.y = f.wasY = o->transform().position().y;
        f.turn = o->transform().rotation();
        floors_.push_back(f);
    }
}

void Autopilot::seeScene() {
    engine::Scene& scene = engine_.scene();
    const SceneObject* perso = scene.find(names::Perso);
    // Objects switched on without coming into being (a crumbling bridge, a trap) are caught by
    // looking again once a second.
    if (perso != listedFor_.get() || scene.objectCount() != listedCount_ ||
        ++sinceListed_ >= kRelistFrames)
        relist();
    // What the screen shows: a hazard is minded once it has come into view.
    engine::Camera* cam = engine::Camera::main(scene);
    const bool view = cam != nullptr;
    const engine::CameraView sight = view ? cam->view() : engine::CameraView{};
    const float frame = frameSeconds();
    for (Hazard& h : hazards_) {
        const SceneObject* o = h.object.get();
        if (!o)
            continue;
        h.was = h.at;
        h.at = o->transform().position().xy();
        h.moving = (h.at - h.was).magnitude() / frame > policy_.hazardMoving;
        if (!h.seen && view && std::abs(h.at.x - sight.center.x) < sight.halfWidth + h.reach &&
            std::abs(h.at.y - sight.center.y) < sight.halfHeight + h.reach)
            h.seen = true;
    }
    for (Aid& a : aids_) {
        const SceneObject* o = a.object.get();
        if (!o)
            continue;
        a.at = o->transform().position().xy();
        if (!a.seen && view && std::abs(a.at.x - sight.center.x) < sight.halfWidth &&
            std::abs(a.at.y - sight.center.y) < sight.halfHeight)
            a.seen = true;
    }
    std::erase_if(aids_, [](const Aid& a) {
        const SceneObject* o = a.object.get();
        return !o || !o->activeInHierarchy();
    });
    std::erase_if(hazards_, [](const Hazard& h) {
        const SceneObject* o = h.object.get();
        return !o || !o->activeInHierarchy();
    });
    // Turrets: where they hang and point, and the shots seen leaving them. A turret's shot
    // comes on at its barrel; one of the fighter's own comes on at its hand.
    for (Turret& t : turrets_) {
        const SceneObject* o = t.object.get();
        if (!o)
            continue;
        t.at = o->transform().position().xy();
        const Vec2 up = o->transform().up();
        t.down = Vec2{-up.x, -up.y};
        t.sinceShot += frame;
        if (!t.seen && view && std::abs(t.at.x - sight.center.x) < sight.halfWidth &&
            std::abs(t.at.y - sight.center.y) < sight.halfHeight)
            t.seen = true;
    }
    ownShot_ = false;
    const auto* pd = perso ? perso->getComponentInChildren<game::PlayerDirection>() : nullptr;
    const Vec2 hand = pd ? pd->object().transform().position().xy() : Vec2{1e9f, 1e9f};
    for (Shot& s : shots_) {
        const SceneObject* o = s.object.get();
        const bool on = o && o->activeInHierarchy();
        s.was = s.at;
        s.at = o ? o->transform().position().xy() : s.at;
        s.enemy = o && o->layer() == layers::EnemyShot;
        if (on && !s.on) {
            s.was = s.at;
            const Vec2 at = s.at;
            if (o->layer() == layers::PlayerShot && (at - hand).sqrMagnitude() < 9)
                ownShot_ = true;
            for (Turret& t : turrets_)
                if ((at - t.at).sqrMagnitude() < 1.0f) {
                    if (t.sinceShot < 30)
                        t.period = t.sinceShot;
                    t.sinceShot = 0;
                }
        }
        s.on = on;
    }
    std::erase_if(shots_, [](const Shot& s) { return !s.object.get(); });
    std::erase_if(turrets_, [](const Turret& t) {
        const SceneObject* o = t.object.get();
        return !o || !o->activeInHierarchy();
    });
    for (Floor& f : floors_) {
        const SceneObject* o = f.object.get();
        const engine::BoxCollider* box = f.box.get();
        if (!o || !box)
            continue;
        // The box as drawn now (a crumbling block shrinks), turned: its outline's half size.
        const engine::Vec3 scale = o->transform().lossyScale();
        const float rad = o->transform().rotation() * 0.01745329f;
        const float hx = 0.5f * box->size().x * std::abs(scale.x);
        const float hy = 0.5f * box->size().y * std::abs(scale.y);
        const float c = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
        f.half = {c * hx + sn * hy, sn * hx + c * hy};
        f.wasX = f.x;
        f.wasY = f.y;
        f.x = o->transform().position().x;
        f.y = o->transform().position().y;
        // A platform glides without turning and stays a platform through its pauses; a crate
        // that is knocked about turns, and one that lies still for long is only a crate.
        const float turn = o->transform().rotation();
        f.tumbles = f.tumbles || std::abs(turn - f.turn) > 0.5f;
        f.turn = turn;
        if (std::abs(f.x - f.wasX) + std::abs(f.y - f.wasY) > 1e-3f) {
            f.still = 0;
            f.moving = !f.tumbles;
        } else if (++f.still > policy_.platformPause) {
            f.moving = false;
        }
        f.left = f.x - f.half.x;
        f.right = f.x + f.half.x;
        f.top = f.y + f.half.y;
    }
    std::erase_if(floors_, [](const Floor& f) {
        const SceneObject* o = f.object.get();
        return !o || !o->activeInHierarchy() || !f.box;
    });
}

const Autopilot::Floor* Autopilot::floorAt(float x, float top, float below, float above,
                                           float margin) const {
    const Floor* best = nullptr;
    for (const Floor& f : floors_)
        if (x >= f.left - margin && x <= f.right + margin && f.top >= top - below &&
            f.top <= top + above && (!best || f.top > best->top))
            best = &f;
    return best;
}

const Autopilot::Floor* Autopilot::floorUnder(const View& v) const {
    // The highest top at most a body's height below the torso. The torso may lean a little
    // past the edge with the feet still on it (backing off at a pit's edge): that is still
    // the floor under the feet, not the void.
    const Floor* f = floorAt(v.me.x, v.me.y + 0.3f, 3.0f, 0.0f, policy_.edgeLean);
    // Leaning past an edge counts only with the torso well above that floor: one whose top is
    // at the torso's height is the wall of a trench the fighter has dropped into (it took the
    // trench's far side for its floor and pushed against the wall for good).
    if (f && (v.me.x < f->left || v.me.x > f->right) && f->top > v.me.y - 0.5f)
        f = floorAt(v.me.x, v.me.y + 0.3f, 3.0f, 0.0f);
    return f;
}

bool Autopilot::beyondEdge(const View& v, float x) const {
    const Floor* under = floorUnder(v);
    return under && (x < under->left || x > under->right);
}

bool Autopilot::floorGoesOn(const View& v, float dir, float ahead) const {
    const Floor* under = floorUnder(v);
    const float look = ahead < 0 ? policy_.edgeLook : ahead;
    return !under || floorAt(v.me.x + dir * look, under->top, policy_.stepDown, policy_.stepUp);
}

bool Autopilot::mindGround(const View& v, float dir, engine::Input& input) {
    const Policy& p = policy_;
    const Floor* under = floorUnder(v);
    if (!under && !v.down) {
        // Hanging under a ledge (the far side of a pit) with nothing under the feet: the kick
        // aimed up and forward throws the body over it; pushing on only holds the hand to
        // the wall.
        for (const Floor& f : floors_) {
            const float nearSide = dir > 0 ? f.left : f.right;
            const float ahead = (nearSide - v.me.x) * dir;
            if (f.top > v.me.y && f.top < v.me.y + p.climbUp && ahead > -0.2f &&
                ahead < p.climbFrom && v.kickLit && v.mana > 1) {
                stick_ = Vec2{0.35f * dir, 0.94f};
                press(input, names::Kick);
                still_ = 0;
                return true;
            }
        }
    }
    if (!under || v.down || groundWaited_ > p.groundPatience) {
        groundWaited_ = under && !v.down ? groundWaited_ - 1 : 0; // walk on for a while
        return false;
    }
    const float feet = under->top;
    const float edge = dir > 0 ? under->right : under->left;
    const bool riding = under->moving;
    // A step too high to walk up just ahead (the far side of a trench): kick up and over it.
    for (const Floor& f : floors_) {
        const float nearSide = dir > 0 ? f.left : f.right;
        const float ahead = (nearSide - v.me.x) * dir;
        if (&f != under && f.top > feet + p.stepUp && f.top < feet + p.climbUp && ahead > -0.2f &&
            ahead < p.climbFrom) {
            if (v.kickLit && v.mana > 1) {
                stick_ = Vec2{0.35f * dir, 0.94f};
                press(input, names::Kick);
            } else {
                stick_ = Vec2{dir, 0};
            }
            still_ = 0;
            return true;
        }
    }
    if (!riding && floorAt(v.me.x + dir * p.edgeLook, feet, p.stepDown, p.stepUp)) {
        groundWaited_ = 0;
        return false; // the floor goes on
    }
    if (riding && (edge - v.me.x) * dir > p.edgeLook)
        return false; // room to walk on the platform
    const Floor* board = nullptr;
    const Floor* coming = nullptr;
    const Floor* beyond = nullptr;
    float beyondGap = 1e30f;
    const float a = std::min(edge, edge + dir * p.boardGap);
    const float b = std::max(edge, edge + dir * p.boardGap);
    for (const Floor& f : floors_) {
        if (&f == under || f.top < feet - p.stepDown || f.top > feet + p.stepUp)
            continue;
        const float nearSide = dir > 0 ? f.left : f.right;
        const float gap = (nearSide - edge) * dir;
        if (f.moving && std::abs(f.top - feet) < 0.6f) {
            if (f.right >= a && f.left <= b)
                board = &f;
            else if (gap > -2 && gap < p.platformWait)
                coming = &f;
        } else if (!f.moving && gap > -0.1f && gap < beyondGap) {
            beyondGap = gap;
            beyond = &f;
        }
    }
    if (riding) {
        if (beyond && beyondGap < p.boardGap)
            return false; // alongside the far side: step off
        // A lift that sinks into a floor running on under it: that floor is alongside too.
        const float past = edge + dir * 0.3f;
        for (const Floor& f : floors_)
            if (&f != under && !f.moving && past >= f.left && past <= f.right &&
                f.top >= feet - p.stepDown && f.top <= feet + p.stepUp)
                return false;
        // Ride it out near the middle, where a turn does not throw the fighter off.
        const float mid = 0.5f * (under->left + under->right) - v.me.x;
        stick_ = std::abs(mid) > 0.6f ? Vec2{mid > 0 ? 0.6f : -0.6f, 0} : Vec2{};
        still_ = 0;
        if (++groundWaited_ > p.groundPatience)
            groundWaited_ += p.groundPatience; // given up: walk on for as long
        return true;
    }
    if (board)
        return false; // the platform is alongside: step on
    if (coming) {
        // Wait for it a step back from the edge.
        stick_ = (edge - v.me.x) * dir < 0.5f ? Vec2{-0.5f * dir, 0} : Vec2{};
        still_ = 0;
        if (++groundWaited_ > p.groundPatience)
            groundWaited_ += p.groundPatience;
        return true;
    }
    if (beyond && beyondGap < p.hopGap) {
        // A gap to clear: the kick aimed up and forward throws the body across.
        if (v.kickLit && v.mana > 1) {
            stick_ = Vec2{0.6f * dir, 0.8f};
            press(input, names::Kick);
        } else {
            stick_ = {};
        }
        still_ = 0;
        if (++groundWaited_ > p.groundPatience)
            groundWaited_ += p.groundPatience;
        return true;
    }
    return false; // a drop, or nothing in view to cross by: walk on
}

void Autopilot::walk(const View& v, float dir, engine::Input& input) {
    if (mindGround(v, dir, input) || mindHazards(v, dir, input) || mindTurrets(v, dir))
        return;
    // Caught on something: a kick down and forward throws the body on.
    if (still_ > policy_.stuckFrames && v.kickLit && v.mana > 1) {
        stick_ = Vec2{0.6f * dir, -0.8f};
        press(input, names::Kick);
        still_ = 0;
        return;
    }
    stick_ = Vec2{dir, 0};
}

bool Autopilot::mindHazards(const View& v, float dir, engine::Input& input) {
    const Policy& p = policy_;
    const Hazard* wait = nullptr;
    const Hazard* hop = nullptr;
    for (const Hazard& h : hazards_) {
        if (!h.seen)
            continue;
        const float ahead = (h.at.x - v.me.x) * dir - h.reach;
        const float dy = h.at.y - v.me.y;
        if (std::abs(dy) > p.hazardBand + h.reach)
            continue;
        if (h.moving) {
            if (ahead < p.hazardAhead && ahead > -h.reach - 0.5f &&
                (!wait || ahead < (wait->at.x - v.me.x) * dir))
                wait = &h;
        } else if (h.deadly && ahead > 0 && ahead < p.hopFrom && dy < 0.5f) {
            hop = &h;
        }
    }
    if (hop) {
        if (v.kickLit && v.mana > 1) {
            stick_ = Vec2{0.55f * dir, 0.83f};
            press(input, names::Kick);
            still_ = 0;
        } else {
            const float ahead = (hop->at.x - v.me.x) * dir - hop->reach;
            stick_ = ahead < p.hopStop ? Vec2{-dir, 0} : Vec2{};
        }
        return true;
    }
    if (!wait || waited_ > p.hazardPatience) {
        if (!wait)
            waited_ = 0;
        return false;
    }
    ++waited_;
    still_ = 0; // waiting on purpose is not being stuck
    const float ahead = (wait->at.x - v.me.x) * dir - wait->reach;
    const bool coming = (wait->at.x - wait->was.x) * dir < 0;
    stick_ = ahead < p.hazardBack && coming ? Vec2{-dir, 0} : Vec2{};
    return true;
}

bool Autopilot::shotComing(const View& v) const {
    const Policy& p = policy_;
    const float frame = frameSeconds();
    for (const Shot& s : shots_) {
        if (!s.on || !s.enemy)
            continue;
        const Vec2 vel = (s.at - s.was) / frame;
        // Flying along the floor (a turret's shots come down, and ducking is no help there).
        if (std::abs(vel.x) < 5 || std::abs(vel.y) > std::abs(vel.x))
            continue;
        const float t = (v.me.x - s.at.x) / vel.x;
        if (t < 0 || t > p.duckAhead)
            continue;
        if (std::abs(s.at.y + vel.y * t - v.me.y) < p.duckBand)
            return true;
    }
    return false;
}

int Autopilot::lineAt(const View& v, float x, float& left, float& right) const {
    const Policy& p = policy_;
    const float feet = v.me.y - p.torsoHeight, head = v.me.y + 1.0f;
    for (std::size_t i = 0; i < turrets_.size(); ++i) {
        const Turret& t = turrets_[i];
        // Only a turret seen firing lately has a line; one pointing sideways fires past.
        if (!t.seen || t.sinceShot > 5 || t.down.y > -0.3f || t.at.y < head)
            continue;
        auto along = [&](float y) { return t.at.x + t.down.x * (y - t.at.y) / t.down.y; };
        // A floor between the turret and the fighter stops the shots.
        const bool covered = std::any_of(floors_.begin(), floors_.end(), [&](const Floor& f) {
            const float cx = along(f.top);
            return f.top > head && f.top < t.at.y - 0.3f && cx >= f.left && cx <= f.right;
        });
        if (covered)
            continue;
        const float a = along(feet), b = along(head);
        left = std::min(a, b) - p.lineWidth;
        right = std::max(a, b) + p.lineWidth;
        if (x >= left && x <= right)
            return static_cast<int>(i);
    }
    return -1;
}

bool Autopilot::mindTurrets(const View& v, float dir) {
    const Policy& p = policy_;
    float left = 0, right = 0;
    if (const int in = lineAt(v, v.me.x, left, right); in >= 0) {
        still_ = 0;
        // On across without a stop, the way the fighter is going.
        stick_ = Vec2{dir, 0};
        return true;
    }
    const int ahead = lineAt(v, v.me.x + dir * p.lineLook, left, right);
    if (ahead < 0) {
        crossing_ = {};
        lineWaited_ = 0;
        return false;
    }
    const Turret& t = turrets_[ahead];
    if (crossing_.get() == t.object.get())
        return false;
    // Cross in the gap after a shot: once its bullet has gone by, and while there is time to
    // get across before the next, at a walk of about 2.5 a second.
    const float across = ((dir > 0 ? right : left) - v.me.x) * dir / 2.5f;
    const float until = std::max(p.gapUntil, t.period - across - 0.15f);
    lineWaited_ += frameSeconds();
    if ((t.sinceShot >= p.gapFrom && t.sinceShot <= until) || lineWaited_ > p.gapPatience) {
        crossing_ = t.object;
        lineWaited_ = 0;
        return false;
    }
    stick_ = {};
    still_ = 0; // waiting on purpose is not being stuck
    return true;
}

bool Autopilot::shootStanding(const View& v, engine::Input& input) {
    const Policy& p = policy_;
    const Vec2 d = v.enemyAt - v.me;
    const float dist = d.magnitude();
    const float away = d.x > 0 ? -1.0f : 1.0f;
    // Too close to shoot in peace: back off while there is floor behind.
    if (dist < p.gunKeep && floorGoesOn(v, away, p.dodgeRoom)) {
        aimed_ = 0;
        walk(v, away, input);
        return true;
    }
    if (dist <= p.shootMin)
        return false;
    // The gun keeps the last aim the stick gave: point it, then let go and shoot from where
    // the fighter stands (holding the stick on the enemy walks into its reach).
    if (aimed_ < p.aimSettle) {
        stick_ = Vec2{d.x, d.y + 0.3f}.normalized();
        ++aimed_;
        return true;
    }
    stick_ = {};
    still_ = 0; // standing to shoot is not being stuck
    if (sinceShot_ >= p.shootEvery) {
        press(input, names::Shoot);
        sinceShot_ = 0;
        ++dry_;
        aimed_ = 0;
    }
    return true;
}

void Autopilot::pump(engine::Input& input) {
    // A held frame (the knock-out replay) is watched to its end: the game stands still, and
    // the pilot's own counters must not run on without it.
    if (engine_.hold())
        return;
    ++sinceTake_;
    ++sinceShot_;
    seeScene();
    View v;
    if (!look(v)) {
        stick_ = {};
        aimHeld_ = 0;
        arrows_.clear();
    } else {
        watchArrows(v);
        act(v, input);
    }
    input.setStick(stick_);
}

void Autopilot::watchArrows(View& v) {
    const Policy& p = policy_;
    const float frame = engine_.time().deltaTime;
    for (Telegraph& t : arrows_)
        t.seen = false;
    for (const Shown& s : shown_) {
        Telegraph* t = nullptr;
        for (Telegraph& known : arrows_)
            if (known.arrow.get() == s.arrow && known.gone < 0)
                t = &known;
        if (!t) {
            if (arrows_.size() == arrows_.capacity())
                continue; // more arrows at once than anyone follows
            Telegraph fresh;
            fresh.arrow = *s.arrow;
            fresh.react = reactions_.range(p.reactMin, p.reactMax);
            arrows_.push_back(fresh);
            t = &arrows_.back();
        }
        t->from = s.from;
        t->way = s.way;
        t->big = s.big;
        t->seen = true;
        t->shown += frame;
    }
    for (Telegraph& t : arrows_)
        if (!t.seen)
            t.gone = t.gone < 0 ? 0 : t.gone + frame;
    // An arrow gone before it was answered is forgotten; an answered one is minded for as long
    // as its dash may run.
    std::erase_if(arrows_, [&](const Telegraph& t) {
        return !t.arrow.get() || (t.gone >= 0 && (!t.answered || t.gone > p.dodgeHold));
    });
    const Telegraph* nearest = nullptr;
    float nearestD2 = 1e30f;
    for (Telegraph& t : arrows_) {
        if (t.seen && t.shown < t.react)
            continue; // not reacted to yet
        const Vec2 r = v.me - t.from;
        const float d2 = r.sqrMagnitude();
        const float along = r.x * t.way.x + r.y * t.way.y;
        const float off = std::abs(r.x * t.way.y - r.y * t.way.x);
        // Coming at the torso: near, pointing this way, its line passing close.
        if (d2 > p.dodgeReach * p.dodgeReach || along < -0.5f || off > p.dodgeLine)
            continue;
        if (!t.answered) {
            t.answered = true;
            ++dodges_;
        }
        if (d2 < nearestD2) {
            nearestD2 = d2;
            nearest = &t;
        }
    }
    if (nearest) {
        v.threat = true;
        v.threatShows = nearest->seen;
        v.threatFrom = nearest->from;
        v.threatBig = nearest->big;
    }
}

void Autopilot::act(const View& v, engine::Input& input) {
    const Policy& p = policy_;
    auto toward = [&](Vec2 at) { return Vec2{at.x > v.me.x ? 1.0f : -1.0f, 0}; };
    auto windUpKick = [&](Vec2 to) {
        const Vec2 aim = Vec2{to.x, to.y + lift_}.normalized();
        stick_ = aim;
        aimHeld_ = (aim - aim_).sqrMagnitude() < 0.05f ? aimHeld_ + 1 : 1;
        aim_ = aim;
        // The controller steers by the stick on its next steps; the kick then goes that way.
        if (aimHeld_ >= p.aimFrames) {
            press(input, names::Kick);
            still_ = 0;
            aimHeld_ = 0;
            lift_ = random_.range(0.0f, p.maxLift);
        }
    };

    // Headway: walking and getting nowhere (lying, caught on something) calls for a dash. On a
    // moving platform it is counted along the platform: one caught on it is carried about, and
    // carried is not walking.
    const Floor* under = floorUnder(v);
    const float along = v.me.x - (under && under->moving ? under->x : 0.0f);
    if ((under && under->moving) != headwayMoving_) {
        lastX_ = along; // counted afresh on stepping on or off
        headwayMoving_ = under && under->moving;
    }
    // Held up off the floor: the torso well above its standing height over the floor under it,
    // or no floor within a body's height under it.
    hanging_ =
        !v.down && (!under || v.me.y - under->top > p.torsoHeight + p.hangLift) ? hanging_ + 1 : 0;
    lying_ = v.down ? lying_ + 1 : 0;
    if (std::abs(along - lastX_) > p.stuckMove) {
        lastX_ = along;
        still_ = 0;
    } else {
        ++still_;
    }
    // A gun that no longer fires (presses of "Shoot" and no shot leaving) is empty.
    if (!v.holds || ownShot_) {
        dry_ = 0;
        sinceOwnShot_ = 0;
    } else {
        ++sinceOwnShot_;
    }
    const bool loaded = v.firearm && !(dry_ >= p.dryShots && sinceOwnShot_ > p.dryFrames);
    // A free weapon within reach: take it (a second press while holding would throw it).
    if (!v.holds && v.weapon && (v.weaponAt - v.me).sqrMagnitude() < 49 &&
        sinceTake_ > p.pressRest) {
        press(input, names::Hit);
        sinceTake_ = 0;
    }
    const bool kickReady = v.kickLit && v.mana > 1;
    // A telegraphed kick coming: kick the kicker first if it is in reach (hurt, it drops its
    // kick; a giant kicks all the same), else step back out of the dash's reach, and stay out
    // while the dash runs.
    if (v.threat && !v.down) {
        const Vec2 e = v.threatFrom - v.me;
        const float reach = e.magnitude();
        if (v.threatShows && kickReady && reach < p.answerReach && !v.threatBig) {
            windUpKick(e);
            return;
        }
        aimHeld_ = 0;
        still_ = 0; // keeping off on purpose is not being stuck
        const float away = e.x > 0 ? -1.0f : 1.0f;
        // Stepping back toward a pit's edge is worse than the kick: the dash throws the body
        // on past where it stood.
        if (reach < p.dodgeAway && floorGoesOn(v, away, p.dodgeRoom)) {
            stick_ = Vec2{away, 0};
            return;
        }
        // Nowhere to step back to: the kick is the only answer left.
        if (reach < p.dodgeAway && v.threatShows && kickReady) {
            windUpKick(e);
            return;
        }
        stick_ = {};
        return;
    }
    const Vec2 d = v.enemyAt - v.me;
    const float dist = v.enemy ? d.magnitude() : 1e30f;
    // An enemy's shot flying at the torso: duck under it.
    if (!v.down && shotComing(v)) {
        stick_ = Vec2{0, -1};
        still_ = 0;
        aimHeld_ = 0;
        return;
    }
    // Standing in a turret's line of fire: out of it first, unless an enemy in reach is to be
    // kicked; toward the enemy or the goal, or away from the enemy while low on life.
    if (float l = 0, r = 0;
        !v.down && lineAt(v, v.me.x, l, r) >= 0 && !(kickReady && dist < p.kickReach)) {
        const float ahead = v.enemy ? v.enemyAt.x : v.goal ? v.goalAt.x : v.me.x + 1;
        const bool backing = v.enemy && v.life < p.retreatLife && retreated_ < p.retreatPatience;
        aimHeld_ = 0;
        mindTurrets(v, (ahead > v.me.x) != backing ? 1.0f : -1.0f);
        return;
    }
    // Hurt, with no enemy close: go for a first-aid box in sight on the floor near by.
    if (v.life < p.healBelow && dist > p.healClear) {
        const Aid* aid = nullptr;
        for (const Aid& a : aids_) {
            const float dx = a.at.x - v.me.x;
            if (a.seen && a.object.get() != aidGivenUp_.get() && std::abs(dx) < p.healReach &&
                std::abs(a.at.y - (v.me.y - p.torsoHeight)) < p.fetchBand + 1 &&
                (!aid || std::abs(dx) < std::abs(aid->at.x - v.me.x)))
                aid = &a;
        }
        if (aid) {
            if (aidSought_.get() != aid->object.get()) {
                aidSought_ = aid->object;
                aidTries_ = 0;
            }
            // One it cannot get to is given up after a while.
            if (++aidTries_ > p.fetchPatience) {
                aidGivenUp_ = aid->object;
            } else {
                aimHeld_ = 0;
                walk(v, aid->at.x > v.me.x ? 1.0f : -1.0f, input);
                return;
            }
        }
    }
    // Empty-handed with no enemy close: fetch a weapon lying on the floor near by. One it
    // cannot get to (out of reach behind something) is given up after a while.
    const float lying = v.weaponAt.y - (v.me.y - p.torsoHeight);
    if (!v.holds && v.weapon && std::abs(v.weaponAt.x - v.me.x) < p.fetchReach &&
        std::abs(lying) < p.fetchBand && dist > p.fetchClear) {
        if (fetching_.get() != v.weaponObject) {
            fetching_ = v.weaponObject;
            fetched_ = 0;
            fetchNearest_ = 1e30f;
            fetchStalled_ = 0;
        }
        // Getting no nearer to it for a while counts as out of reach as well: pushing at the
        // foot of a step for the whole patience, weapon after weapon, added up to a minute.
        const float gap = std::abs(v.weaponAt.x - v.me.x);
        if (gap < fetchNearest_ - p.stuckMove) {
            fetchNearest_ = gap;
            fetchStalled_ = 0;
        }
        if (++fetched_ > p.fetchPatience || ++fetchStalled_ > p.fetchStall) {
            // Every weapon given up stays so: with one remembered, two out of reach side by
            // side were fetched in turn for ever.
            giveUp(v.weaponObject);
            // Weapons lying together are out of reach together (a heap in the corner under a
            // step): fetched one by one, a heap of five held the fighter there for a minute.
            seen_.clear();
            engine_.scene().findAllWithTag(tags::Arme, seen_);
            for (engine::SceneObject* o : seen_)
                if (o != v.weaponObject &&
                    (o->transform().position().xy() - v.weaponAt).sqrMagnitude() <
                        p.heapReach * p.heapReach)
                    giveUp(o);
        } else {
            aimHeld_ = 0;
            const float dx = v.weaponAt.x - v.me.x;
            if (std::abs(dx) > 0.3f)
                walk(v, dx > 0 ? 1.0f : -1.0f, input);
            else
                stick_ = {};
            return;
        }
    }
    // An enemy up on a ledge too high to climb, walking about there while the fighter gets
    // nowhere below it: go on toward the goal for a while (it may come down, or the way on leads
    // up) rather than push at the wall under it.
    const bool above = v.enemy && v.enemyAt.y - v.me.y > p.climbUp && dist > p.keepAway;
    if (!above || std::abs(v.me.x - belowAt_) > 2) {
        belowAt_ = v.me.x;
        below_ = 0;
    } else if (++below_ > p.belowPatience && v.goal) {
        below_ = 0;
        goingOn_ = p.goOnFrames;
    }
    if (goingOn_ > 0 && (dist < p.keepAway || !v.goal))
        goingOn_ = 0;
    if (goingOn_ > 0) {
        --goingOn_;
        walkToGoal(v, input);
        return;
    }
    if (!v.enemy) {
        walkToGoal(v, input);
        return;
    }
    // An enemy beyond the end of our floor (over a pit, out on a platform, across a gap) is
    // not chased over the edge: aiming a firearm or closing in moves the fighter along the
    // stick, so at the edge the ground is minded first (waiting for the platform, riding it).
    if (beyondEdge(v, v.enemyAt.x) && mindGround(v, toward(v.enemyAt).x, input)) {
        aimHeld_ = 0;
        return;
    }
    // A fighter on the ground dashes at the enemy to get back into the fight.
    // Walking and getting nowhere (lying, caught on something): a dash gets it moving.
    const bool stuck = still_ > p.stuckFrames;
    const bool canKick = kickReady && (dist < p.kickReach || v.down || stuck);

    if (canKick) {
        // In reach: at the enemy. Lying or caught: down and forward, so that the recoil
        // throws the body up and on.
        windUpKick(dist < p.kickReach ? d : Vec2{d.x > 0 ? 0.6f : -0.6f, -0.8f - lift_});
        return;
    }
    aimHeld_ = 0;
    // A melee weapon in hand is thrown at the enemy from a few steps away: the stick
    // points the throw, a second "Hit" lets go.
    if (v.holds && !loaded && dist > p.throwMin && dist < p.throwMax && sinceTake_ > p.pressRest) {
        stick_ = Vec2{d.x, d.y + 0.5f}.normalized();
        press(input, names::Hit);
        sinceTake_ = 0;
        return;
    }
    // A giant's kick throws a fighter across the hall: with a firearm, keep out of its reach.
    if (loaded && v.enemyBig && dist < p.bigAway && !stuck) {
        walk(v, -toward(v.enemyAt).x, input);
        return;
    }
    // A loaded firearm: keep a few steps off and shoot standing.
    if (loaded && dist < p.shootMax && shootStanding(v, input))
        return;
    // Keeping away heals nothing: an enemy that keeps its distance too (a timid one) would
    // hold the fight off for ever, so after a while the fight goes on (until healed again).
    if (v.life >= p.retreatLife)
        retreated_ = 0;
    if (v.life < p.retreatLife && retreated_ < p.retreatPatience) {
        // Backing off from an enemy that comes on is fine; only the standoff runs out.
        retreated_ += dist < p.keepAway ? 0 : 1;
        // Backing off stops at the edge of the floor: a pit behind is worse than the enemy.
        const float away = -toward(v.enemyAt).x;
        stick_ = dist < p.keepAway && floorGoesOn(v, away) ? Vec2{away, 0} : Vec2{};
        return;
    }
    if (dist > p.kickReach + 1) {
        walk(v, toward(v.enemyAt).x, input);
        return;
    }
    stick_ = toward(v.enemyAt);
}

void Autopilot::walkToGoal(const View& v, engine::Input& input) {
    aimHeld_ = 0;
    const float dx = v.goalAt.x - v.me.x;
    if (v.leaving || !v.goal || std::abs(dx) < policy_.goalReach) {
        stick_ = {};
        still_ = 0; // standing at the goal on purpose
        return;
    }
    const float dir = dx > 0 ? 1.0f : -1.0f;
    // Dash after dash and still caught, hanging with the feet off the floor or lying for a
    // while, a weapon in hand: the weapon may be what holds the body (a blade hooked over a
    // platform hung the fighter under it for 20 minutes, under a shuttle it was carried to and
    // fro, a rifle hooked over a pit's far edge held it there with no mana left to kick, a sword
    // driven into the floor pinned it lying), so it goes, thrown on ahead. Hanging and lying
    // are seen to before the ground, which takes the stick whenever there is no floor under
    // the feet.
    auto letGo = [&] {
        hanging_ = 0;
        lying_ = 0;
        stick_ = Vec2{0.7f * dir, 0.7f};
        press(input, names::Hit);
        sinceTake_ = 0;
        stuckDashes_ = 0;
        still_ = 0;
    };
    const bool mayLetGo = v.holds && sinceTake_ > policy_.pressRest;
    if (mayLetGo && (hanging_ > policy_.hangPatience || lying_ > policy_.hangPatience)) {
        letGo();
        return;
    }
    // Held up with nothing in hand, swinging there too much to count as getting nowhere: a
    // hand caught on a floor just over the torso (a platform, a shuttle) is kicked up and over
    // it, one caught on nothing the pilot can stand on by the dash down and on. Carried about
    // hanging (under a shuttle), it kicks off as soon as firm ground comes within a leap ahead.
    bool landing = false;
    if (hanging_ > policy_.hangNotice)
        for (const Floor& f : floors_) {
            const float ahead = ((dir > 0 ? f.left : f.right) - v.me.x) * dir;
            landing = landing || (!f.moving && ahead > -0.2f && ahead < policy_.hangLeap &&
                                  f.top > v.me.y - 1 && f.top < v.me.y + policy_.climbUp);
        }
    if ((hanging_ > policy_.hangPatience || (landing && hanging_ > policy_.hangNotice)) &&
        v.kickLit && v.mana > 1) {
        bool over = landing;
        for (const Floor& f : floors_)
            over = over || (f.top > v.me.y && f.top < v.me.y + policy_.climbUp &&
                            v.me.x > f.left - 1 && v.me.x < f.right + 1);
        hanging_ = 0;
        stick_ = over ? Vec2{0.35f * dir, 0.94f} : Vec2{0.6f * dir, -0.8f};
        press(input, names::Kick);
        still_ = 0;
        return;
    }
    if (mindGround(v, dir, input) || mindHazards(v, dir, input) || mindTurrets(v, dir))
        return;
    if (mayLetGo && still_ > policy_.stuckFrames && stuckDashes_ >= policy_.letGoAfter) {
        letGo();
        return;
    }
    // Caught on a step or lying: a kick down and forward throws the body on. Lying is read
    // from the body, not from headway: one lying on a moving platform is carried along.
    if ((still_ > policy_.stuckFrames || v.down) && v.kickLit && v.mana > 1) {
        stick_ = Vec2{dx > 0 ? 0.6f : -0.6f, -0.8f}.normalized();
        press(input, names::Kick);
        still_ = 0;
        // Dashes count as caught in one place while the body stays within a few steps of where
        // they began (it swings about more than the headway's measure).
        if (std::abs(v.me.x - stuckAt_) > policy_.stuckSpot) {
            stuckAt_ = v.me.x;
            stuckDashes_ = 0;
        }
        stuckDashes_ += v.down ? 0 : 1;
        return;
    }
    stick_ = Vec2{dx > 0 ? 1.0f : -1.0f, 0};
}

} // namespace app
