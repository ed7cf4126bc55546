// The duel arena with the real templates, for the AI's rules: the player on the left, a bat
// and a pistol, and enemies brought in from templates/enemies/. A case that calls the AI's
// operations itself stops the enemy's schedules first, so only its own calls act.
#pragma once

#include "Sandbox.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/EnnemyDirection.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/arme.h"

#include <gtest/gtest.h>

#include <string>

namespace ai_test {

using namespace engine;
using game::arme;
using game::EnnemyDirection;
using game::PlayerDirection;
using game::UnitLife;

inline const char* kBrawler = "templates/enemies/02-brawler.json";

struct Fighter {
    SceneObject* root = nullptr;
    SceneObject* bout = nullptr;
    PlayerDirection* pd = nullptr;
    EnnemyDirection* ai = nullptr;
    UnitLife* life = nullptr;
};

class AiArena : public ::testing::Test {
protected:
    testing_support::Sandbox sb{"arena", 7};
    NullAudioBackend backend;
    AudioSystem audio{sb.engine, backend};
    SceneObject& camera = sb.object("Main Camera");
    SceneObject& bat = sb.object("Batte");
    SceneObject& pistol = sb.object("Pistolet");
    Fighter player = fighter(sb.object("Perso"));

    ~AiArena() override { game::WorldVar::DifficultyLevel = 0; }

    static Fighter fighter(SceneObject& root) {
        Fighter f;
        f.root = &root;
        f.bout = root.child("bout");
        f.pd = f.bout->getComponent<PlayerDirection>();
        f.ai = f.bout->getComponent<EnnemyDirection>();
        f.life = root.getComponent<UnitLife>();
        return f;
    }

    // The template's dormant AI, to change a designer value before an instance is made.
    EnnemyDirection& templateAi(const std::string& path = kBrawler) {
        SceneObject* t = sb.content->findTemplate(path);
        EXPECT_TRUE(t) << path;
        return *t->child("bout")->getComponent<EnnemyDirection>();
    }

    Fighter spawn(const std::string& path = kBrawler, Vec2 at = {6, 0}) {
        SceneObject* t = sb.content->findTemplate(path);
        EXPECT_TRUE(t) << path;
        Fighter f = fighter(sb.scene().instantiate(*t, Vec3{at, 0}, 0));
        // The sandbox does not resolve clip names; the built-in clips stand in.
        for (AudioClipRef* c : {&f.ai->Dash, &f.ai->Grab, &f.ai->JetArme})
            c->clip = ClipLibrary::builtIn().find(c->name);
        return f;
    }
    // An enemy whose schedules are stopped: only the case's own calls act.
    Fighter frozen(const std::string& path = kBrawler, Vec2 at = {6, 0}) {
        Fighter f = spawn(path, at);
        f.ai->cancelInvoke();
        return f;
    }

    static void place(SceneObject& o, Vec2 at) {
        o.transform().setPosition(Vec3{at, 0});
        if (auto* b = o.getComponent<RigidBody>())
            b->setVelocity({});
    }
    // Advances the game's generator until its next integer roll in min..max-1 is `wanted`,
    // so that the AI's next draw is known.
    void nextRollIs(int min, int max, int wanted) {
        for (int guard = 0; guard < 100000; ++guard) {
            Random peek = sb.engine.random();
            if (peek.range(min, max) == wanted)
                return;
            sb.engine.random().nextU32();
        }
        FAIL() << "the roll " << wanted << " never came";
    }

    const PlayedSound* lastOf(const AudioClipRef& clip) const {
        for (std::size_t i = audio.historySize(); i-- > 0;)
            if (audio.played(i).clip == clip.clip)
                return &audio.played(i);
        return nullptr;
    }
};

} // namespace ai_test
