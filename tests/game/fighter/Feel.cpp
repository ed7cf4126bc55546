/*
 * Plays scripted scenes with the sandbox fighters and returns what was measured as plain figures,
 * leaving it to the caller to judge them. A scenario builds a fresh Sandbox, so runs share no
 * state but the verbose flag. It then arranges the props, lets the bodies settle, and steps the
 * simulation while sampling positions, angles and life. Fighter gathers the parts of one fighter,
 * and Ledger with its probes splits life loss by what touched the body. The order matters
 * throughout: props are set before the settling steps, and baselines are read before the stretch
 * they measure.
 */
#include "Feel.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"
#include "game/weapons/arme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace feel {

bool verbose = false;

using namespace engine;
using testing_support::Sandbox;

namespace {

// Seconds per simulation step. Durations are turned into step counts by dividing by it, and the
// literal counts below rely on it too: 50 steps are one second.
constexpr float kDt = 0.02f;

// Degrees away from upright, 0 to 180, whichever way the object tips. fmod keeps the sign, so an
// angle that has wound past a full turn still needs folding: 350 becomes -10 and gives 10, and
// -350 gives 10 as well. The scenario further down has the same name and is told apart by its
// arguments.
float lean(const SceneObject& o) {
    float r = std::fmod(o.transform().rotation(), 360.0f);
    if (r > 180)
        r -= 360;
    if (r < -180)
        r += 360;
    return std::fabs(r);
}

// Lowest corner of the foot boxes (0.42 x 0.12, centred on the foot).
float lowestFootCorner(SceneObject& a, SceneObject& b) {
    // Starts above any real height so that the first corner replaces it.
    float low = 1e9f;
    for (SceneObject* f : {&a, &b}) {
        const Vec2 c = f->transform().position().xy();
        // The sine and cosine below need radians, while the transform holds degrees.
        const float r = f->transform().rotation() * 3.14159265f / 180;
        // The height of a corner after rotation is sx * sin + sy * cos above the centre. A level
        // foot centred at 0.06 gives 0, touching the ground; stood on its end, its lowest corner
        // is 0.21 under the centre.
        for (float sx : {-0.21f, 0.21f})
            for (float sy : {-0.06f, 0.06f})
                low = std::min(low, c.y + sx * std::sin(r) + sy * std::cos(r));
    }
    return low;
}

// The members are initialised in the order they are declared, each from earlier ones: root must
// come before the objects, and bout and perso before the components taken from them. The objects
// and both components must exist, since the lookups are dereferenced at once. It holds references
// into the sandbox, so it must not outlive it.
struct Fighter {
    Sandbox& s;
    std::string root;
    SceneObject& perso = s.object(root);
    SceneObject& bout = s.object(root + "/bout");
    SceneObject& corps2 = s.object(root + "/bout/Corps 2");
    SceneObject& tete = s.object(root + "/bout/Tete");
    SceneObject& pied1 = s.object(root + "/bout/Pied1");
    SceneObject& pied2 = s.object(root + "/bout/Pied2");
    game::PlayerDirection& pd = *bout.getComponent<game::PlayerDirection>();
    game::UnitLife& life = *perso.getComponent<game::UnitLife>();

    float x() const { return bout.transform().position().x; }
    // The worse of the lower torso and Corps 2, so a fighter bent at the waist does not pass as
    // upright.
    float maxLean() const { return std::max(lean(bout), lean(corps2)); }
    bool headAboveFeet() const {
        const float h = tete.transform().position().y;
        return h > pied1.transform().position().y && h > pied2.transform().position().y;
    }
    // Moves the root object, whereas x() reads the lower torso, so the two need not agree once the
    // body has moved.
    void place(float x, float y = 0) { perso.transform().setPosition(Vec3{x, y, 0}); }
};

// Sorts one fighter's life loss by what touched it: bodies (layers 9 and 12) or kick
// hitboxes (13 and 14). Added after the hit receivers, it sees each contact after them.
struct Ledger {
    // One ledger serves all the probes of a fighter. Because they share `last`, a loss is booked
    // once, by the first probe to see a contact after it.
    game::UnitLife* life = nullptr;
    float last = 0, byContact = 0, byKicks = 0;
};
struct LedgerProbe : Component {
    Ledger* ledger = nullptr;
    // Books the life lost since the previous contact seen by any probe of this fighter. With last
    // at 100 and life now 97, a contact with layer 13 adds 3 to byKicks. The baseline moves before
    // the early return, so a loss that cannot be attributed is not charged to a later contact, and
    // a gain in life just resets it.
    void onContactBegin(const Contact& c) override {
        const float now = ledger->life->MaxHp;
        const float loss = ledger->last - now;
        ledger->last = now;
        if (loss <= 0 || !c.otherObject)
            return;
        const int layer = c.otherObject->layer();
        if (verbose) {
            const SceneObject* up = c.otherObject->parent();
            std::printf("  %5.2f s %s/%s -%.1f by %s/%s (layer %d) at %.1f\n",
                        time().fixedStepCount * kDt, object().root().name().c_str(),
                        object().name().c_str(), loss, up ? up->name().c_str() : "",
                        c.otherObject->name().c_str(), layer, c.relativeVelocity.magnitude());
        }
        // Losses met on other layers go into neither sum, so the two together can be less than the
        // fighter's total loss.
        if (layer == 9 || layer == 12)
            ledger->byContact += loss;
        else if (layer == 13 || layer == 14)
            ledger->byKicks += loss;
    }
};
// Call it before the steps to be measured, as it takes the current life as the baseline. The
// probes keep a bare pointer, so the ledger must live as long as the sandbox is stepped.
void attachLedger(Fighter& f, Ledger& l) {
    l.life = &f.life;
    l.last = f.life.MaxHp;
    std::vector<RigidBody*> bodies;
    // The empty name stands for the lower torso itself.
    for (const char* part : {"", "/Corps 2", "/Tete", "/Jambe1", "/Jambe2", "/Pied1", "/Pied2"})
        f.s.object(f.root + "/bout" + part).addComponent<LedgerProbe>().ledger = &l;
}

// Records the first time a life is seen below zero; the -1 default marks a death not yet recorded,
// so later calls leave it alone. A life of exactly 0 still counts as alive, as in the loop of
// kickFight.
void track(Losses& out, Fighter& p, Fighter& e, float t) {
    if (out.playerDeath < 0 && p.life.MaxHp < 0)
        out.playerDeath = t;
    if (out.enemyDeath < 0 && e.life.MaxHp < 0)
        out.enemyDeath = t;
}

// What the AI does when it kicks (the same fields the player's kick button sets).
void aiKick(game::PlayerDirection& pd, Vec2 dir) {
    pd.direction2 = dir;
    pd.Kick = true;
    pd.KickTime = pd.powerTimeKick;
    pd.CooldownKick = 40;
    pd.DirFrappe = dir * static_cast<float>(pd.powerIntensityKick);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (Component* c : {static_cast<Component*>(pd.corpsScript1.get()),
                         static_cast<Component*>(pd.corpsScript2.get()),
                         static_cast<Component*>(pd.piedScript1.get()),
                         static_cast<Component*>(pd.piedScript2.get())})
        c->setEnabled(false);
    pd.Kick1->setActive(true);
    pd.Kick2->setActive(true);
}

// Where an object appears on the screen at this moment, for handing to checkTouch as if a finger
// had landed on it. The scene must have a main camera and an object of that name.
Vec3 screenOf(Sandbox& s, const std::string& name) {
    return Camera::main(s.scene())->worldToScreenPoint(
        s.scene().find(name)->transform().position());
}

} // namespace

Idle idle(float seconds) {
    Sandbox s;
    Fighter f{s, "Perso"};
    Idle r;
    // Reversed extremes, so that the first sample sets both ends. They stay as they are if the run
    // is too short to reach the sampled part.
    r.boutLow = 1e9f;
    r.boutHigh = -1e9f;
    int counted = 0, near = 0;
    const int steps = static_cast<int>(seconds / kDt);
    for (int i = 0; i < steps; ++i) {
        s.run(1);
        r.worstLean = std::max(r.worstLean, f.maxLean());
        r.upright = r.upright && f.maxLean() < 25 && f.headAboveFeet();
        // Lean and posture are judged from the first step, but hover and torso height only after
        // one second, once the drop onto the feet is over.
        if (i < 50)
            continue;
        const float hover = lowestFootCorner(f.pied1, f.pied2);
        ++counted;
        // Adds 1 when true. A corner slightly below ground level counts as near too.
        near += hover <= 0.05f;
        r.worstHover = std::max(r.worstHover, hover);
        const float y = f.bout.transform().position().y;
        r.boutLow = std::min(r.boutLow, y);
        r.boutHigh = std::max(r.boutHigh, y);
    }
    r.nearGround = counted ? static_cast<float>(near) / counted : 0;
    return r;
}

Losses lean(float seconds, bool near, float apart) {
    Sandbox s;
    Fighter p{s, "Perso"}, e{s, "Ennemy"};
    if (near) {
        // Face to face and both pushing, as an enemy walking at the player would.
        e.place(apart);
        e.pd.AI = true;
    }
    Losses r;
    Ledger lp, le;
    attachLedger(p, lp);
    attachLedger(e, le);
    const float p0 = p.life.MaxHp, e0 = e.life.MaxHp;
    const int steps = static_cast<int>(seconds / kDt);
    for (int i = 0; i < steps; ++i) {
        // Written again before each step, so every step begins with the enemy pushing left against
        // the player's push to the right.
        if (near)
            e.pd.direction = {-1, 0};
        s.run(1, {1, 0});
        // Step i ends at (i + 1) * kDt, so a death in the very first step is timed at 0.02 s.
        track(r, p, e, (i + 1) * kDt);
    }
    r.player = p0 - p.life.MaxHp;
    r.enemy = e0 - e.life.MaxHp;
    r.playerByContact = lp.byContact;
    r.enemyByContact = le.byContact;
    return r;
}

Losses batAgainstEnemy(float seconds, float settle, float& firstHit) {
    Sandbox s;
    Fighter e{s, "Ennemy"};
    e.place(4);
    s.run(50);
    // Thrown by the player and fallen against the enemy: its top leans on the torso.
    SceneObject& bat = s.object("Batte");
    bat.setLayer(15);
    bat.setTag("Untagged");
    // Read after the settling second, because the bat is placed relative to where the torso really
    // stands by then.
    const float ex = e.x();
    bat.transform().setPosition(Vec3{ex - 0.9f, 0.05f, 0});
    bat.transform().setRotation(-28);
    // Starts the bat from rest, so that speed picked up earlier does not add to the blow.
    bat.getComponent<RigidBody>()->setVelocity({});
    const float e0 = e.life.MaxHp;
    s.run(static_cast<int>(settle / kDt));
    firstHit = e0 - e.life.MaxHp;
    // A second baseline: the loss while the bat settles goes to firstHit alone, and the returned
    // figure covers just the time after it.
    const float e1 = e.life.MaxHp;
    s.run(static_cast<int>(seconds / kDt));
    Losses r;
    r.enemy = e1 - e.life.MaxHp;
    return r;
}

Losses walkOverBat(float seconds) {
    Sandbox s;
    Fighter p{s, "Perso"};
    // With the enemy out of the scene, it can neither block the way nor add to the loss.
    s.object("Ennemy").setActive(false);
    const float p0 = p.life.MaxHp;
    s.run(static_cast<int>(seconds / kDt), {1, 0});
    Losses r;
    r.player = p0 - p.life.MaxHp;
    r.reached = p.x();
    return r;
}

Losses kickFight(float seconds, float apart) {
    Sandbox s;
    Fighter p{s, "Perso"}, e{s, "Ennemy"};
    e.place(apart);
    e.pd.AI = true;
    Losses r;
    Ledger lp, le;
    attachLedger(p, lp);
    attachLedger(e, le);
    const float p0 = p.life.MaxHp, e0 = e.life.MaxHp;
    // The ledgers and starting lives are already in place, so losses during these 0.8 s count in
    // the result, though a death would only be timed from the first step of the loop.
    s.run(40);
    const int steps = static_cast<int>(seconds / kDt);
    for (int i = 0; i < steps && p.life.MaxHp >= 0 && e.life.MaxHp >= 0; ++i) {
        // Worked out anew each step, so the two turn round and keep facing if they pass each
        // other.
        const float toward = e.x() > p.x() ? 1.0f : -1.0f;
        s.input->setStick({toward, 0});
        e.pd.direction = {-toward, 0};
        // The player presses the kick button every 0.9 s from the first step on. The enemy gets
        // its chance every 1.2 s, first at step 30, and skips it while cooling down or while its
        // component is disabled. The unequal periods keep the kicks from falling in a fixed
        // pattern.
        if (i % 45 == 0)
            p.pd.checkTouch(screenOf(s, "Kick"));
        if (i % 60 == 30 && e.pd.CooldownKick <= 0 && e.pd.enabled())
            aiKick(e.pd, {-toward, 0});
        s.engine.runFrame(kDt);
        track(r, p, e, (i + 1) * kDt);
    }
    r.player = p0 - p.life.MaxHp;
    r.enemy = e0 - e.life.MaxHp;
    r.playerByContact = lp.byContact;
    r.playerByKicks = lp.byKicks;
    r.enemyByContact = le.byContact;
    r.enemyByKicks = le.byKicks;
    return r;
}

FightTally kickFights(int starts) {
    FightTally t;
    for (int k = 0; k < starts; ++k) {
        // The far end is not reached: 20 starts give 2.00, 2.05 and so on up to 2.95. Multiplying
        // by 1.0f first avoids an integer division, which would give 0 each time. With no starts
        // the loop is skipped and the tally stays empty.
        const float apart = 2.0f + 1.0f * k / starts;
        const Losses l = kickFight(60, apart);
        // A fight that times out with both alive counts as the player's win; if both die in the
        // same step, the enemy is taken as the winner.
        const bool playerWins = l.playerDeath < 0;
        const float byContact = playerWins ? l.playerByContact : l.enemyByContact;
        const float byKicks = playerWins ? l.playerByKicks : l.enemyByKicks;
        t.byContact += byContact;
        t.byKicks += byKicks;
        t.contactLess += byContact < byKicks;
        if (verbose)
            std::printf("apart %.1f: %s wins at %.1f s, its loss by bodies %.1f, by kicks %.1f\n",
                        apart, playerWins ? "player" : "enemy",
                        playerWins ? l.enemyDeath : l.playerDeath, byContact, byKicks);
    }
    return t;
}

LeanTally leans(int starts, float limit) {
    LeanTally t;
    for (int k = 0; k < starts; ++k) {
        // Ten starts give 1.8, 1.9 and so on up to 2.7.
        const Losses l = lean(10, true, 1.8f + 1.0f * k / starts);
        t.worst = std::max({t.worst, l.player, l.enemy});
        // Both sides must keep to the limit for the run to count, and a loss equal to the limit
        // still passes.
        t.within += l.player <= limit && l.enemy <= limit;
    }
    return t;
}

namespace {

// Walks from `from` to `to` and then back, with `seconds` allowed for each leg. The second leg
// starts from wherever the first one ended, without a pause.
Crossing walk(Sandbox& s, Fighter& p, float from, float to, float seconds) {
    Crossing c;
    p.place(from);
    s.run(50);
    const int steps = static_cast<int>(seconds / kDt);
    for (int leg = 0; leg < 2; ++leg) {
        const float target = leg == 0 ? to : from;
        const float side = target > p.x() ? 1.0f : -1.0f;
        // Multiplying by side makes progress grow in the walking direction either way. Walking
        // left from -9 to -17.5, progress goes from 9 up to 17.5.
        float best = p.x() * side, sinceBest = 0;
        bool arrived = false;
        int i = 0;
        for (; i < steps && !arrived; ++i) {
            s.run(1, {side, 0});
            const float progress = p.x() * side;
            sinceBest += kDt;
            // The clock restarts only after a gain of 0.3 over the last mark, so rocking on the
            // spot does not hide a stall, while slow creeping still adds up to progress.
            if (progress > best + 0.3f) {
                best = progress;
                sinceBest = 0;
            }
            c.stall = std::max(c.stall, sinceBest);
            arrived = progress >= target * side;
        }
        (leg == 0 ? c.there : c.back) = arrived;
        (leg == 0 ? c.timeThere : c.timeBack) = i * kDt;
        // A fighter that did not get there is not sent back, which leaves `back` false and
        // timeBack 0.
        if (!arrived)
            break;
    }
    return c;
}

} // namespace

namespace {

Crossing stepCrossing(float height, bool pistol, float from, float seconds) {
    Sandbox s;
    Fighter p{s, "Perso"};
    s.object("Ennemy").setActive(false);
    if (!pistol)
        s.object("Pistolet").setActive(false);
    SceneObject& marche = s.object("Marche");
    // Scale 1 stands for a height of 0.4, so 0.5 needs 1.25. Placing the centre at half the height
    // keeps the bottom at y 0 whatever the height.
    marche.transform().setLocalScale(Vec3{1, height / 0.4f, 1});
    marche.transform().setPosition(Vec3{-14, height / 2, 0});
    return walk(s, p, from, -17.5f, seconds);
}

} // namespace

Crossing step(float height, bool fromStart, float seconds) {
    // The flag picks both the pistol and the start: x 0 with it in the way, or x -9 without it.
    return stepCrossing(height, fromStart, fromStart ? 0 : -9, seconds);
}

Crossing stepFrom(float height, float from, float seconds) {
    return stepCrossing(height, false, from, seconds);
}

Crossing slope(float degrees, float seconds) {
    Sandbox s;
    Fighter p{s, "Perso"};
    s.object("Ennemy").setActive(false);
    s.object("Batte").setActive(false);
    s.object("Plateau").setActive(false);
    // The slope's top left corner on the ground at x 9.5, going up to the right.
    const float a = degrees * 3.14159265f / 180;
    SceneObject& pente = s.object("Pente");
    pente.transform().setRotation(degrees);
    // From the corner, the centre lies 5 along the slope and 0.3 beneath its surface, both turned
    // by the angle. At 30 degrees that is x 9.5 + 4.33 + 0.15 = 13.98 and y 2.5 - 0.26 = 2.24.
    // Change these offsets together with the size of the object, or the foot of the slope leaves
    // the ground.
    pente.transform().setPosition(
        Vec3{9.5f + 5 * std::cos(a) + 0.3f * std::sin(a), 5 * std::sin(a) - 0.3f * std::cos(a), 0});
    // The goal is 6.5 units up the slope measured along its surface, which at 30 degrees is about
    // x 15.1.
    return walk(s, p, 6, 9.5f + 6.5f * std::cos(a), seconds);
}

Walk flatWalk(float side) {
    Sandbox s;
    Fighter p{s, "Perso"};
    s.object("Ennemy").setActive(false);
    s.object("Batte").setActive(false);
    s.object("Pistolet").setActive(false);
    s.run(50);
    // One second of walking to get up to speed, left out of the measurement.
    s.run(50, {side, 0});
    const float x0 = p.x();
    auto& j1 = *s.object("Perso/bout/Jambe1").getComponent<game::Jambe>();
    auto& j2 = *s.object("Perso/bout/Jambe2").getComponent<game::Jambe>();
    Walk w;
    int last1 = j1.state, last2 = j2.state;
    for (int i = 0; i < 100; ++i) {
        s.run(1, {side, 0});
        // Each leg that changed state adds 1, so a step in which both change adds 2.
        w.legChanges += (j1.state != last1) + (j2.state != last2);
        last1 = j1.state;
        last2 = j2.state;
    }
    // The loop lasts 100 steps, hence the division by 2 seconds; side makes the speed positive for
    // movement in the direction asked for.
    w.speed = (p.x() - x0) * side / 2;
    return w;
}

namespace {

// Counts the moments when the dust goes from off to on between two steps and reads its size there.
// Dust already on at the start is not a puff, and a size set while it stays on is not sampled.
Dust watchDust(Sandbox& s, int steps) {
    SceneObject& dust = s.object("Perso/Poussiere");
    auto* ps = dust.getComponent<ParticleSystem>();
    Dust d;
    bool was = dust.activeInHierarchy();
    for (int i = 0; i < steps; ++i) {
        s.run(1);
        const bool on = dust.activeInHierarchy();
        if (on && !was) {
            ++d.puffs;
            d.largest = std::max(d.largest, ps->startSize);
        }
        was = on;
    }
    return d;
}

} // namespace

Dust standOnBat(float seconds) {
    Sandbox s;
    Fighter p{s, "Perso"};
    s.object("Ennemy").setActive(false);
    // Walked onto the bat lying at x 6.4..8.1, then left standing.
    p.place(5.5f);
    // Dust raised while stepping onto the bat falls before the watch begins and is not counted as
    // a puff.
    s.run(50, {1, 0});
    return watchDust(s, static_cast<int>(seconds / kDt));
}

Dust hardLanding(float height) {
    Sandbox s;
    Fighter p{s, "Perso"};
    p.place(0, height);
    // Three seconds, covering the fall as well as the landing.
    return watchDust(s, 150);
}

View camera(int w, int h, bool firearm) {
    View v;
    const Vec2 dirs[] = {{1, 0},  {0.7f, 0.7f},   {0, 1},  {-0.7f, 0.7f},
                         {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}};
    for (Vec2 d : dirs) {
        // A fresh scene for each direction, so the camera and fighter start alike for all eight.
        Sandbox s;
        NullBackend backend(w, h);
        RenderSystem render(s.engine, backend);
        Fighter p{s, "Perso"};
        s.object("Ennemy").setActive(false);
        Camera& cam = *Camera::main(s.scene());
        s.run(40);
        if (firearm) {
            SceneObject& pistol = s.object("Pistolet");
            // Laid at rest within reach of the fighter, so that the touch on Hit can pick it up.
            pistol.transform().setPosition(p.bout.transform().position() + Vec3{1, 0, 0});
            pistol.getComponent<RigidBody>()->setVelocity({});
            p.pd.checkTouch(screenOf(s, "Hit"));
            // Without the weapon the figures would describe the wrong case, so the result is
            // marked as out of view and the caller sees a failure.
            if (!p.pd.PosArme) {
                v.inView = false;
                return v;
            }
        }
        s.run(60);
        // Takes the smallest distance to the view's edge over the top and bottom of the head and
        // both feet. With a half width of 8, a point 7.5 from the centre leaves 0.5; a negative
        // margin means outside. One bad step is enough to clear inView for good.
        auto check = [&] {
            const CameraView view = cam.view();
            const Vec2 c = view.center;
            const Vec2 head = p.tete.transform().position().xy();
            float margin = 1e9f;
            for (Vec2 q :
                 {head + Vec2{0, 0.3f}, head - Vec2{0, 0.3f}, p.pied1.transform().position().xy(),
                  p.pied2.transform().position().xy()})
                margin = std::min({margin, view.halfWidth - std::fabs(q.x - c.x),
                                   view.halfHeight - std::fabs(q.y - c.y)});
            v.worstMargin = std::min(v.worstMargin, margin);
            v.inView = v.inView && margin > 0;
        };
        for (int i = 0; i < 100; ++i) {
            s.run(1, d);
            check();
        }
        int back = 0;
        // Runs with the stick released, at most 250 steps, so a camera that does not come back
        // reports 5 s. The view is still checked on the way back.
        while (back < 250) {
            s.run(1);
            check();
            ++back;
            const Vec2 off = cam.view().center - p.bout.transform().position().xy();
            if (off.magnitude() < 1)
                break;
        }
        // Keeps the slowest return over the directions.
        v.back = std::max(v.back, back * kDt);
    }
    return v;
}

Bars barsWhenDown() {
    Sandbox s;
    Fighter e{s, "Ennemy"};
    e.place(4);
    s.run(50);
    // Knocked over: stunned (balance and feet off) and shoved at the shoulders.
    e.life.StunActivate();
    e.corps2.getComponent<RigidBody>()->addImpulse({6, 2});
    e.life.MaxHp -= 10; // the bar shows
    SceneObject& bar = s.object("Ennemy/bout/Barre Vie");
    Bars b;
    for (int i = 0; i < 100; ++i) {
        s.run(1);
        // Steps with the bar hidden are not sampled; if it did not show at all, both figures would
        // stay 0.
        if (!bar.activeInHierarchy())
            continue;
        b.worstTilt = std::max(b.worstTilt, lean(bar));
        const Vec3 at = bar.transform().position(), body = e.bout.transform().position();
        // Only the sideways distance counts, as the bar is meant to hang some way above the body.
        b.worstOffset = std::max(b.worstOffset, std::fabs(at.x - body.x));
    }
    return b;
}

} // namespace feel
