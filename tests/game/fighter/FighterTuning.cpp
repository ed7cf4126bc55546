// Prints the fighter's pose over time in the sandbox, or the feel figures: a tuning aid,
// not a test.
// fighter_tuning idle|right|left|down   pose trace
// fighter_tuning feel                   the measured feel figures (see Feel.h)
// fighter_tuning hits                   every loss of the leaning and the kick fight
// fighter_tuning fights [N [v]]         kick fights and leans from N starts each (10)
// fighter_tuning kick                   the player's kick traced against a standing enemy
// fighter_tuning dash                   how far a kick carries the fighter with nobody near
// fighter_tuning bat                    how far a walk over the lying bat gets in 4 to 12 s
// fighter_tuning steps                  step crossings from 30 starts: how often they pass
// fighter_tuning down FILE.png          a screenshot of the enemy knocked down, its bar shown
// fighter_tuning leaning FILE.png       a screenshot of the two fighters leaning on each other
#include "Feel.h"
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/PlayerDirection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using namespace engine;

namespace {

void printFeel() {
    const feel::Idle i = feel::idle();
    std::printf("idle 10 s: feet within 0.05 of the ground %.0f %% of steps (worst hover %.2f), "
                "lower torso y %.2f..%.2f (range %.2f), worst lean %.1f, upright %s\n",
                i.nearGround * 100, i.worstHover, i.boutLow, i.boutHigh, i.boutHigh - i.boutLow,
                i.worstLean, i.upright ? "yes" : "NO");
    feel::Losses l = feel::lean(10, true);
    std::printf("leaning 10 s, no kick: player -%.1f (%.1f by bodies), enemy -%.1f (%.1f by "
                "bodies)\n",
                l.player, l.playerByContact, l.enemy, l.enemyByContact);
    l = feel::lean(20, false);
    std::printf("sandbox stick right 20 s: player -%.1f dies %.1f s, enemy -%.1f dies %.1f s\n",
                l.player, l.playerDeath, l.enemy, l.enemyDeath);
    float first = 0;
    l = feel::batAgainstEnemy(10, 1, first);
    std::printf("thrown bat at rest against the enemy: first second -%.1f, next 10 s -%.1f\n",
                first, l.enemy);
    l = feel::walkOverBat(6);
    std::printf("walking 6 s over the lying bat (x 6.4..8.1): player -%.1f, reached x %.1f\n",
                l.player, l.reached);
    l = feel::kickFight(60);
    std::printf("kick fight: player -%.1f (bodies %.1f, kicks %.1f) dies %.1f s; enemy -%.1f "
                "(bodies %.1f, kicks %.1f) dies %.1f s\n",
                l.player, l.playerByContact, l.playerByKicks, l.playerDeath, l.enemy,
                l.enemyByContact, l.enemyByKicks, l.enemyDeath);
    for (bool fromStart : {true, false})
        for (float h : {0.4f, 0.5f}) {
            const feel::Crossing c = feel::step(h, fromStart);
            std::printf("step %.1f %s: left %s in %.1f s, back %s in %.1f s, longest stall %.1f "
                        "s\n",
                        h, fromStart ? "from the start over the pistol" : "from x -9",
                        c.there ? "over" : "STUCK", c.timeThere, c.back ? "over" : "STUCK",
                        c.timeBack, c.stall);
        }
    for (float a : {16.0f, 30.0f}) {
        const feel::Crossing c = feel::slope(a);
        std::printf("slope %.0f: up %s in %.1f s, down %s in %.1f s, longest stall %.1f s\n", a,
                    c.there ? "yes" : "STUCK", c.timeThere, c.back ? "yes" : "STUCK", c.timeBack,
                    c.stall);
    }
    for (float side : {1.0f, -1.0f}) {
        const feel::Walk w = feel::flatWalk(side);
        std::printf("flat walking %s: %.2f units/s, %d leg swing changes in 2 s\n",
                    side > 0 ? "right" : "left", w.speed, w.legChanges);
    }
    feel::Dust d = feel::standOnBat();
    std::printf("standing on the bat 10 s: %d puffs, largest start size %.2f\n", d.puffs,
                d.largest);
    d = feel::hardLanding();
    std::printf("drop from 10 units: %d puffs, largest start size %.2f\n", d.puffs, d.largest);
    for (bool gun : {false, true})
        for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2520, 1080}}) {
            const feel::View v = feel::camera(w, h, gun);
            std::printf("camera %dx%d %s: head and feet in view %s (worst margin %.2f), back "
                        "within 1 unit %.2f s after release\n",
                        w, h, gun ? "firearm" : "unarmed", v.inView ? "always" : "NO",
                        v.worstMargin, v.back);
        }
    const feel::Bars b = feel::barsWhenDown();
    std::printf("health bar of a fighter down: worst tilt %.1f, worst sideways offset %.2f\n",
                b.worstTilt, b.worstOffset);
}

// The enemy of the sandbox stunned and shoved over, as a blow leaves it, one second later.
int shotOfAFighterDown(const std::string& path) {
    testing_support::Sandbox s;
    std::string error;
    auto image = engine::ImageBackend::create(1280, 720, error);
    if (!image) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::RenderSystem render(s.engine, *image);
    s.object("Ennemy").transform().setPosition(engine::Vec3{4, 0, 0});
    s.run(50);
    auto& life = *s.object("Ennemy").getComponent<game::UnitLife>();
    life.StunActivate();
    s.object("Ennemy/bout/Corps 2").getComponent<engine::RigidBody>()->addImpulse({6, 2});
    life.MaxHp -= 10;
    s.run(49);
    render.requestScreenshot(path);
    s.run(1);
    if (!render.screenshotWritten()) {
        std::fprintf(stderr, "%s\n", render.screenshotError().c_str());
        return 1;
    }
    return 0;
}

// The two fighters leaning on each other, 5 s after they met, as `fighter_tuning feel`
// measures them.
int shotOfTwoLeaning(const std::string& path) {
    testing_support::Sandbox s;
    std::string error;
    auto image = engine::ImageBackend::create(1280, 720, error);
    if (!image) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::RenderSystem render(s.engine, *image);
    s.object("Ennemy").transform().setPosition(engine::Vec3{2.2f, 0, 0});
    auto& enemy = *s.object("Ennemy/bout").getComponent<game::PlayerDirection>();
    enemy.AI = true;
    for (int i = 0; i < 250; ++i) {
        enemy.direction = {-1, 0};
        if (i == 249)
            render.requestScreenshot(path);
        s.run(1, {1, 0});
    }
    if (!render.screenshotWritten()) {
        std::fprintf(stderr, "%s\n", render.screenshotError().c_str());
        return 1;
    }
    return 0;
}

// Crossings of the steps 0.4 and 0.5 high, there and back, from 30 starts a tenth of a unit
// apart (x -7 to -9.9): the walk is chaotic, one start says little.
int stepCrossings() {
    int pass = 0, total = 0;
    for (float h : {0.4f, 0.5f})
        for (int k = 0; k < 30; ++k) {
            testing_support::Sandbox s;
            s.object("Ennemy").setActive(false);
            s.object("Pistolet").setActive(false);
            auto& marche = s.object("Marche");
            marche.transform().setLocalScale(Vec3{1, h / 0.4f, 1});
            marche.transform().setPosition(Vec3{-14, h / 2, 0});
            const float from = -7.0f - 0.1f * k;
            s.object("Perso").transform().setPosition(Vec3{from, 0, 0});
            auto& bout = s.object("Perso/bout");
            s.run(50);
            bool ok = true;
            for (int leg = 0; leg < 2 && ok; ++leg) {
                const float target = leg == 0 ? -17.5f : from;
                const float side = target > bout.transform().position().x ? 1.0f : -1.0f;
                bool arrived = false;
                for (int i = 0; i < 600 && !arrived; ++i) {
                    s.run(1, {side, 0});
                    arrived = bout.transform().position().x * side >= target * side;
                }
                ok = arrived;
            }
            pass += ok;
            ++total;
            std::printf("%s", ok ? "." : "X");
        }
    std::printf("  %d / %d\n", pass, total);
    return 0;
}

} // namespace

// The player's kick toward the enemy standing 2.4 units away: where its feet and their
// hitboxes go, against the enemy's torso and head heights.
int kickTrace() {
    testing_support::Sandbox s;
    s.object("Ennemy").transform().setPosition(Vec3{2.4f, 0, 0});
    s.run(50);
    auto& pd = *s.object("Perso/bout").getComponent<game::PlayerDirection>();
    s.run(1, {1, 0});
    const Vec3 at = engine::Camera::main(s.scene())->worldToScreenPoint(
        s.scene().find("Kick")->transform().position());
    pd.checkTouch(at);
    auto pos = [&](const char* path) { return s.object(path).transform().position(); };
    for (int t = 0; t < 40; ++t) {
        s.run(1, {1, 0});
        if (t % 2)
            continue;
        const Vec3 k1 = pos("Perso/bout/Pied1/Kick1"), k2 = pos("Perso/bout/Pied2/Kick2");
        std::printf("t=%2d kick %d hitbox1 (%.2f,%.2f) r=%.0f hitbox2 (%.2f,%.2f) foot v %.1f | "
                    "bout (%.2f,%.2f) r=%.0f corps2 r=%.0f | enemy bout (%.2f,%.2f) corps2 y "
                    "%.2f head y %.2f legs y %.2f\n",
                    t, pd.Kick, k1.x, k1.y, s.object("Perso/bout/Pied1").transform().rotation(),
                    k2.x, k2.y, pd.Pied1->velocity().magnitude(), pos("Perso/bout").x,
                    pos("Perso/bout").y, s.object("Perso/bout").transform().rotation(),
                    s.object("Perso/bout/Corps 2").transform().rotation(), pos("Ennemy/bout").x,
                    pos("Ennemy/bout").y, pos("Ennemy/bout/Corps 2").y, pos("Ennemy/bout/Tete").y,
                    pos("Ennemy/bout/Jambe1").y);
    }
    return 0;
}

// How far the player's kick carries it with nobody in the way: level, and aimed a little
// upward as the kick scenario aims it.
int dashLength() {
    for (Vec2 aim : {Vec2{1, 0}, Vec2{1, 0.5f}.normalized(), Vec2{-1, 0}}) {
        testing_support::Sandbox s;
        s.object("Ennemy").setActive(false);
        s.object("Batte").setActive(false);
        s.object("Pistolet").setActive(false);
        s.object("Perso").transform().setPosition(Vec3{2, 0, 0});
        s.run(50);
        auto& bout = s.object("Perso/bout");
        auto& pd = *bout.getComponent<game::PlayerDirection>();
        const float x0 = bout.transform().position().x;
        s.run(1, aim);
        pd.checkTouch(engine::Camera::main(s.scene())->worldToScreenPoint(
            s.scene().find("Kick")->transform().position()));
        float far = 0, high = 0;
        for (int t = 0; t < 100; ++t) {
            s.run(1);
            far = std::max(far, std::fabs(bout.transform().position().x - x0));
            high = std::max(high, bout.transform().position().y);
        }
        std::printf("kick (%.2f, %.2f): carried %.1f units, lower torso up to y %.2f\n", aim.x,
                    aim.y, far, high);
    }
    return 0;
}

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "idle";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (mode == "down")
        return shotOfAFighterDown(argc > 2 ? argv[2] : "fighter-down.png");
    if (mode == "leaning")
        return shotOfTwoLeaning(argc > 2 ? argv[2] : "fighters-leaning.png");
    if (mode == "steps")
        return stepCrossings();
    if (mode == "kick")
        return kickTrace();
    if (mode == "bat") {
        for (float t : {4.0f, 6.0f, 8.0f, 10.0f, 12.0f})
            std::printf("walking %.0f s over the bat: reached x %.1f\n", t,
                        feel::walkOverBat(t).reached);
        return 0;
    }
    if (mode == "dash")
        return dashLength();
    if (mode == "fights") {
        // The kick fight from ten distances apart, leaning from ten; `fights v` prints
        // every fight and every loss.
        const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
        feel::verbose = argc > 3;
        const feel::FightTally f = feel::kickFights(starts);
        std::printf("winner's loss by bodies %.1f, by kicks %.1f in all; less by bodies in %d of "
                    "%d\n",
                    f.byContact, f.byKicks, f.contactLess, starts);
        feel::verbose = false;
        const feel::LeanTally l = feel::leans(starts, 10);
        std::printf("leaning 10 s from %d distances: both within 10 in %d, worst loss %.1f\n",
                    starts, l.within, l.worst);
        return 0;
    }
    if (mode == "hits") {
        // Every loss of the leaning and the kick fight, one line each.
        feel::verbose = true;
        std::printf("leaning 10 s:\n");
        feel::Losses l = feel::lean(10, true);
        std::printf("leaning: player -%.1f, enemy -%.1f\n", l.player, l.enemy);
        std::printf("kick fight:\n");
        l = feel::kickFight(60);
        std::printf("kick fight: player -%.1f (bodies %.1f, kicks %.1f) dies %.1f s; enemy "
                    "-%.1f (bodies %.1f, kicks %.1f) dies %.1f s\n",
                    l.player, l.playerByContact, l.playerByKicks, l.playerDeath, l.enemy,
                    l.enemyByContact, l.enemyByKicks, l.enemyDeath);
        return 0;
    }
    if (mode == "feel") {
        printFeel();
        return 0;
    }
    testing_support::Sandbox s;
    Vec2 stick = mode == "right"  ? Vec2{1, 0}
                 : mode == "left" ? Vec2{-1, 0}
                 : mode == "down" ? Vec2{0, -1}
                                  : Vec2{};
    auto& bout = s.object("Perso/bout");
    auto& corps2 = s.object("Perso/bout/Corps 2");
    auto& tete = s.object("Perso/bout/Tete");
    auto& p1 = s.object("Perso/bout/Pied1");
    auto& p2 = s.object("Perso/bout/Pied2");
    auto* j1 = s.object("Perso/bout/Jambe1").getComponent<game::Jambe>();
    auto* j2 = s.object("Perso/bout/Jambe2").getComponent<game::Jambe>();
    auto* pd = bout.getComponent<game::PlayerDirection>();
    for (int t = 0; t < 500; ++t) {
        s.run(1, t >= 50 ? stick : Vec2{});
        if (t % 10 == 0)
            std::printf("t=%.2f bout=(%.2f,%.2f) r=%.1f corps2 r=%.1f head y=%.2f feet y=%.2f,%.2f "
                        "legs %d/%d ang %.0f/%.0f control=%d\n",
                        t * 0.02, bout.transform().position().x, bout.transform().position().y,
                        bout.transform().rotation(), corps2.transform().rotation(),
                        tete.transform().position().y, p1.transform().position().y,
                        p2.transform().position().y, j1->state, j2->state, j1->anglejambe,
                        j2->anglejambe, pd->control);
    }
    return 0;
}
