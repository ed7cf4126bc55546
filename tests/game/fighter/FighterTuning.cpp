// Prints the fighter's pose over time in the sandbox: a tuning aid, not a test.
// fighter_tuning idle|right|left|down
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/PlayerDirection.h"

#include <cstdio>
#include <string>

using namespace engine;

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "idle";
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
