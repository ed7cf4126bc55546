// Prints the fighter's pose over time in the sandbox, or the feel figures: a tuning aid,
// not a test.
// fighter_tuning idle|right|left|down   pose trace
// fighter_tuning feel                   the measured feel figures (see Feel.h)
// fighter_tuning steps                  step crossings from 30 starts: how often they pass
// fighter_tuning down FILE.png          a screenshot of the enemy knocked down, its bar shown
#include "Feel.h"
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/PlayerDirection.h"

#include <cstdio>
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

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "idle";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (mode == "down")
        return shotOfAFighterDown(argc > 2 ? argv[2] : "fighter-down.png");
    if (mode == "steps")
        return stepCrossings();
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
