#include "app/Autopilot.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Names.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/NextLevelDoor.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/objects/disemblr.h"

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
    bool weapon = false;
    Vec2 weaponAt;
    bool goal = false; // with no enemy: the next trigger, or the open exit
    Vec2 goalAt;
    bool leaving = false; // the exit has closed over the player
};

namespace {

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
    : engine_(engine), random_(seed ^ 0x5eedf00dull), policy_(policy) {
    lift_ = random_.range(0.0f, policy_.maxLift);
    // Room for every fighter and hazard of a crowded level, so looking never allocates.
    seen_.reserve(64);
    hazards_.reserve(64);
    seenBefore_.reserve(64);
    zones_.reserve(64);
    traps_.reserve(16);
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
    scene.findAllWithTag(tags::Direction, seen_);
    for (SceneObject* o : seen_) {
        auto* other = o->getComponent<game::PlayerDirection>();
        if (!other || other == pd || other->Ally == pd->Ally || lifeOf(*other) < 0)
            continue;
        const Vec2 at = o->transform().position().xy();
        const float d2 = (at - v.me).sqrMagnitude();
        if (d2 < best) {
            best = d2;
            v.enemy = true;
            v.enemyAt = at;
        }
    }
    best = 1e30f;
    seen_.clear();
    scene.findAllWithTag(tags::Arme, seen_);
    for (SceneObject* o : seen_) {
        const Vec2 at = o->transform().position().xy();
        const float d2 = (at - v.me).sqrMagnitude();
        if (d2 < best) {
            best = d2;
            v.weapon = true;
            v.weaponAt = at;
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

void Autopilot::press(engine::Input& input, const char* button) {
    input.press(button);
    ++presses_;
}

void Autopilot::seeHazards() {
    // Reused lists: after the first frames a look allocates nothing.
    seenBefore_.swap(hazards_);
    hazards_.clear();
    engine::Scene& scene = engine_.scene();
    auto add = [&](SceneObject& o, bool deadly) {
        Hazard h;
        h.object = &o;
        h.at = o.transform().position().xy();
        h.was = h.at;
        for (const Hazard& before : seenBefore_)
            if (before.object == &o)
                h.was = before.at;
        const float frame = engine_.time().deltaTime > 0 ? engine_.time().deltaTime : 1 / 60.0f;
        h.moving = (h.at - h.was).magnitude() / frame > policy_.hazardMoving;
        h.reach = reachOf(o);
        h.deadly = deadly;
        hazards_.push_back(h);
    };
    zones_.clear();
    scene.findObjectsOfType(zones_);
    for (game::ColideResetJump* z : zones_)
        if (z->isActiveAndEnabled() && (z->InstantDeath || (z->Damage && z->DamageNum > 0)))
            add(z->object(), z->InstantDeath);
    traps_.clear();
    scene.findObjectsOfType(traps_);
    for (game::disemblr* t : traps_)
        if (t->isActiveAndEnabled())
            add(t->object(), true);
}

bool Autopilot::mindHazards(const View& v, float dir, engine::Input& input) {
    const Policy& p = policy_;
    const Hazard* wait = nullptr;
    const Hazard* hop = nullptr;
    for (const Hazard& h : hazards_) {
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

void Autopilot::pump(engine::Input& input) {
    // A held frame (the knock-out replay) is watched to its end: the game stands still, and
    // the pilot's own counters must not run on without it.
    if (engine_.hold())
        return;
    ++sinceTake_;
    ++sinceShot_;
    seeHazards();
    View v;
    if (!look(v)) {
        stick_ = {};
        aimHeld_ = 0;
    } else {
        act(v, input);
    }
    input.setStick(stick_);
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

    // A free weapon within reach: take it (a second press while holding would throw it).
    if (!v.holds && v.weapon && (v.weaponAt - v.me).sqrMagnitude() < 49 &&
        sinceTake_ > p.pressRest) {
        press(input, names::Hit);
        sinceTake_ = 0;
    }
    if (!v.enemy) {
        walkToGoal(v, input);
        return;
    }
    const Vec2 d = v.enemyAt - v.me;
    const float dist = d.magnitude();
    const bool kickReady = v.kickLit && v.mana > 1;
    // A fighter on the ground dashes at the enemy to get back into the fight.
    // Walking and getting nowhere (lying, caught on something): a dash gets it moving.
    if (std::abs(v.me.x - lastX_) > p.stuckMove) {
        lastX_ = v.me.x;
        still_ = 0;
    } else {
        ++still_;
    }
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
    if (v.holds && !v.firearm && dist > p.throwMin && dist < p.throwMax &&
        sinceTake_ > p.pressRest) {
        stick_ = Vec2{d.x, d.y + 0.5f}.normalized();
        press(input, names::Hit);
        sinceTake_ = 0;
        return;
    }
    if (v.firearm && dist > p.shootMin && dist < p.shootMax) {
        stick_ = Vec2{d.x, d.y + 0.3f}.normalized();
        if (sinceShot_ >= p.shootEvery) {
            press(input, names::Shoot);
            sinceShot_ = 0;
        }
        return;
    }
    if (v.life < p.retreatLife) {
        stick_ = dist < p.keepAway ? Vec2{-toward(v.enemyAt).x, 0} : Vec2{};
        return;
    }
    if (dist > p.kickReach + 1 && mindHazards(v, toward(v.enemyAt).x, input))
        return;
    stick_ = toward(v.enemyAt);
}

void Autopilot::walkToGoal(const View& v, engine::Input& input) {
    aimHeld_ = 0;
    const float dx = v.goalAt.x - v.me.x;
    if (v.leaving || !v.goal || std::abs(dx) < policy_.goalReach) {
        stick_ = {};
        return;
    }
    if (std::abs(v.me.x - lastX_) > policy_.stuckMove) {
        lastX_ = v.me.x;
        still_ = 0;
    } else {
        ++still_;
    }
    if (mindHazards(v, dx > 0 ? 1.0f : -1.0f, input))
        return;
    // Caught on a step or lying: a kick down and forward throws the body on.
    if (still_ > policy_.stuckFrames && v.kickLit && v.mana > 1) {
        stick_ = Vec2{dx > 0 ? 0.6f : -0.6f, -0.8f}.normalized();
        press(input, names::Kick);
        still_ = 0;
        return;
    }
    stick_ = Vec2{dx > 0 ? 1.0f : -1.0f, 0};
}

} // namespace app
