/*
 * Follows the way from one level to the next: the entry and exit elevators, the spawners that keep
 * the exit shut, the fades, and the generator that builds the layout. The exit opens once no spawn
 * trigger or enemy is left; a player contact then closes it, fades the view, raises the level on a
 * carrier object and reloads the scene. The carrier outlives the reload, and the generator reads
 * the level from it. Trigger contacts are handed over by direct calls, and time passes only
 * through counted frames, so the expected step numbers are exact. The carrier's instance and the
 * enemy counter are static state shared by all these classes.
 */
#include "FlowScene.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/flow/Createrrain.h"
#include "game/flow/DoorHalves.h"
#include "game/flow/EntreScene.h"
#include "game/flow/EntryAsce.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/LevelNum.h"
#include "game/flow/NextLevelDoor.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/flow/WorldVar.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;
using flow_test::CapturedLog;
using flow_test::FlowScene;

namespace {

// The play scene as the exit sees it: the carrier at `level`, the exit elevator, a body of
// the player (off to the side: its trigger contact is handed over by the test) and,
// optionally, a spawn trigger or a fighter controller of the enemy side.
struct ExitScene {
    FlowScene f;
    bool withTrigger = false;
    bool withEnemyController = false;

    // The flags are stored before the body loads the scene, because the builder reads them during
    // that load.
    explicit ExitScene(int level, bool trigger = false, bool enemy = false)
        : withTrigger(trigger), withEnemyController(enemy) {
        // The builder captures this and runs again when the finished level reloads the scene. The
        // object must therefore stay where it is for as long as the engine can load.
        f.buildPlay = [this, level](Scene& s) {
            SceneObject& carrier = s.createObject(names::LevelPermaData);
            // A reload creates this carrier again with the starting level, and the surviving one
            // must win over it.
            carrier.addComponent<LevelNum>().Level = level;
            f.make("templates/elevators/exit.json", {0, 1.57f, 0});
            SceneObject& body = s.createObject("Body");
            body.setLayer(layers::PlayerBody);
            body.transform().setPosition(Vec3{80, 40, 0});
            body.addComponent<BoxCollider>();
            if (withTrigger) {
                f.make("templates/flow/spawn-trigger.json", {-60, 0, 0});
                // Floor under the spawner, so the released enemy stands inside the world.
                SceneObject& floor = s.createObject("Floor");
                floor.transform().setPosition(Vec3{-60, -1, 0});
                floor.addComponent<BoxCollider>().setSize({20, 1});
            }
            // Only a tagged object on the enemy layer, without any life component, so the enemy
            // counter stays at 0 and the doors still open.
            if (withEnemyController) {
                SceneObject& controller = s.createObject("Enemy Controller");
                controller.setTag(tags::Direction);
                controller.setLayer(layers::EnemyBody);
            }
        };
        CapturedLog quiet;
        f.engine.loadScene(1);
    }
    // Looked up on every call, since a reload replaces the door and a kept reference would then
    // point into the old scene.
    NextLevelDoor& door() { return *f.scene().findObjectOfType<NextLevelDoor>(); }
    Collider& body() { return *f.scene().find("Body")->getComponent<BoxCollider>(); }
    SceneObject& part(const char* name) { return *door().object().child(name); }
    // Frames until the door reports fully open; the step count it took.
    int openFully() {
        // Advances one frame at a time so that the exact step is known. The limit of 200 ends the
        // loop if the door stays shut, and -1 then fails the caller's comparison.
        for (int step = 1; step <= 200; ++step) {
            f.frames(1);
            if (door().OuvertTotal)
                return step;
        }
        return -1;
    }
};

} // namespace

TEST(DoorGeometry, HalvesFromTheOpening) {
    struct Case {
        const char* why;
        float d;
        float width;
    };
    // Each half is 3.606 - 2 x d wide. Closed, d is 0.9031 and the width 1.7998; 80 steps of 0.01
    // later d is 1.7031 and the width 0.1998, a little narrower than at the fully open value.
    const Case cases[] = {
        {"closed", door::FermeturePorte, 1.7998f},
        // 3.606 - 2 x 1.6964: the figure of 0.2732 sometimes quoted for this does not follow
        // from the halves' rule, which the doors keep.
        {"at the fully open value", door::OuverturePorte, 0.2132f},
        {"after the 80 opening steps", door::FermeturePorte + 80 * 0.01f, 0.1998f},
    };
    FlowScene f;
    SceneObject& right = f.scene().createObject("PorteD");
    SceneObject& left = f.scene().createObject("PorteG");
    for (const Case& k : cases) {
        door::placeHalves(k.d, &right, &left);
        EXPECT_NEAR(right.transform().localScale().x, k.width, 1e-4) << k.why;
        EXPECT_NEAR(left.transform().localScale().x, k.width, 1e-4) << k.why;
        EXPECT_NEAR(right.transform().localScale().y, 2.923409f, 1e-6) << k.why;
        // The halves mirror each other about the centre; only x and the width depend on the
        // opening, while height and depth stay fixed.
        EXPECT_NEAR(right.transform().localPosition().x, k.d, 1e-6) << k.why;
        EXPECT_NEAR(left.transform().localPosition().x, -k.d, 1e-6) << k.why;
        EXPECT_NEAR(right.transform().localPosition().y, -0.10873f, 1e-6) << k.why;
        EXPECT_NEAR(right.transform().localPosition().z, -0.5f, 1e-6) << k.why;
    }
}

TEST(NextLevelDoor, OpensOverEightyStepsClosesFadesOnTheThirtyFirstAndAdvancesOnTheEightyFirst) {
    ExitScene s(4);
    NextLevelDoor& d = s.door();
    EXPECT_TRUE(s.part("Bouton Ferme").activeSelf());
    EXPECT_FALSE(s.part("Bouton Ouvert").activeSelf());
    // The opening starts at 0.9031 and has to pass 1.6964. After 79 steps it is 1.6931, so the
    // 80th is the first beyond it, and the next frame sets the flag.
    EXPECT_EQ(s.openFully(), 81) << "80 steps of 0.01, the 81st marks it open";
    EXPECT_NEAR(d.OuvertureDep, 1.7031f, 1e-4);
    EXPECT_TRUE(s.part("Bouton Ouvert").activeSelf()) << "a layout without triggers opens at once";
    EXPECT_FALSE(s.part("Bouton Ferme").activeSelf());

    // The body stands far away, so this call is the only contact and its moment is known.
    d.onTriggerEnter(s.body());
    ASSERT_TRUE(d.EndLevel);
    EXPECT_FALSE(d.object().getComponent<Collider>()->enabled()) << "its own trigger goes off";
    // The halves are raised in the drawing order for closing; the entry elevator ends with them at
    // 0.
    EXPECT_EQ(s.part("PorteD").getComponent<SpriteRenderer>()->sortingOrder, 25);
    std::vector<BoxCollider*> walls;
    s.part("AscenseurBox").getComponents(walls);
    for (auto* w : walls)
        EXPECT_TRUE(w->enabled()) << "the cabin shuts the player in";

    SceneObject& fade = s.part("Fondu Noir");
    int fadeStep = -1, advancedStep = -1;
    // The loop ends at the step that advances the level, because the scene reload then removes
    // this door. The fade object is read only until it has first been seen active, so it is not
    // touched after the reload.
    for (int step = 1; step <= 90 && advancedStep < 0; ++step) {
        s.f.frames(1);
        if (fadeStep < 0 && fade.activeSelf())
            fadeStep = step;
        if (LevelNum::instance && LevelNum::instance->Level == 5)
            advancedStep = step;
    }
    // From 1.7031, 30 closing steps leave 1.4031 and the 31st leaves 1.3931.
    EXPECT_EQ(fadeStep, 31) << "the first closing step with the opening below 1.4";
    // Closing mirrors opening: 80 steps bring the opening back to 0.9031, and the following one
    // advances the level.
    EXPECT_EQ(advancedStep, 81);
    EXPECT_EQ(LevelNum::instance->conseq, 2);
    // The reload kept the carrier: the scene's own copy went at once.
    std::vector<LevelNum*> carriers;
    s.f.scene().findObjectsOfType(carriers, true);
    EXPECT_EQ(carriers.size(), 1u);
    // The rebuilt scene's own carrier was set to 4, so 5 shows that the older one is the survivor.
    EXPECT_EQ(LevelNum::instance->Level, 5);
}

TEST(NextLevelDoor, SavedHighestLevel) {
    struct Case {
        const char* why;
        int level;
        int storedMax; // 0: never written
        int expectedMax;
        int expectedLevel;
    };
    // The stored maximum rises only when the finished level equals it: 7 with 7 gives 8, while 3
    // with 7 and 5 with an absent value, read as 1, change nothing. The carrier's level still goes
    // up by one in each row except Endless, which stays at 0.
    const Case cases[] = {
        {"finishing the highest level raises it", 7, 7, 8, 8},
        {"replaying an earlier level does not", 3, 7, 7, 4},
        {"first run: absent reads as 1, level 1 raises it to 2", 1, 0, 2, 2},
        {"a level above the stored value leaves it", 5, 0, 1, 6},
        {"Endless changes neither", 0, 5, 5, 0},
        {"the last level", 30, 30, 31, 31},
    };
    for (const Case& k : cases) {
        ExitScene s(k.level);
        // Zero means the setting is left unwritten, so the row goes through the default value.
        if (k.storedMax)
            GameSettings::set(s.f.engine, GameSettings::LevelMax, k.storedMax);
        ASSERT_EQ(s.openFully(), 81) << k.why;
        s.door().onTriggerEnter(s.body());
        // The level advances on the 81st closing step; a few more frames let the reload finish.
        s.f.frames(85);
        // The default of 1 is what an absent value reads as, so a row that never writes the
        // setting yields 1.
        EXPECT_EQ(s.f.savedInt("levelMax", 1), k.expectedMax) << k.why;
        ASSERT_TRUE(LevelNum::instance) << k.why;
        EXPECT_EQ(LevelNum::instance->Level, k.expectedLevel) << k.why;
        EXPECT_EQ(LevelNum::instance->conseq, 2) << k.why << ": every finish counts";
    }
}

TEST(NextLevelDoor, RefusesThePlayerWhileAFighterControllerIsOnTheEnemyLayer) {
    ExitScene s(2, false, true);
    // Two separate conditions are at work: the enemy counter opens the doors, but the contact also
    // looks for a fighter controller on the enemy layer.
    ASSERT_EQ(s.openFully(), 81) << "the counter says 0, so the doors open";
    s.door().onTriggerEnter(s.body());
    EXPECT_FALSE(s.door().EndLevel);
    // The fighter dies: its bodies, controller included, turn neutral.
    s.f.scene().find("Enemy Controller")->setLayer(layers::Neutral);
    // The contact has to be handed over again, since the refused one is not remembered.
    s.door().onTriggerEnter(s.body());
    EXPECT_TRUE(s.door().EndLevel);
}

TEST(NextLevelDoor, OnlyAPlayerBodyOnAnOpenDoorEndsTheLevel) {
    ExitScene s(2);
    Collider& enemyPart = s.f.scene().createObject("Enemy Part").addComponent<BoxCollider>();
    enemyPart.object().setLayer(layers::EnemyBody);
    // Ten steps of the 81 leave the door partly open.
    s.f.frames(10);
    s.door().onTriggerEnter(s.body());
    EXPECT_FALSE(s.door().EndLevel) << "still opening";
    s.openFully();
    s.door().onTriggerEnter(enemyPart);
    // The door is open now, so the body's layer is the only reason for this refusal. It also shows
    // that the player's early contact was not kept for later.
    EXPECT_FALSE(s.door().EndLevel) << "an enemy walking in";
    s.door().onTriggerEnter(s.body());
    EXPECT_TRUE(s.door().EndLevel);
}

TEST(SpawnTrigger, ReleasesOnlyForThePlayerAndKeepsTheExitShutUntilItsEnemiesAreDead) {
    ExitScene s(2, true);
    // Longer than the 81 frames an exit without triggers needs, so a door that is still shut is
    // really being held.
    s.f.frames(100);
    EXPECT_FALSE(s.door().Ouvert || s.door().OuvertTotal) << "a trigger is left";
    auto* trigger = s.f.scene().findObjectOfType<TriggerAppaMonster>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_EQ(trigger->createurObject.size(), 1u);

    Collider& enemyPart = s.f.scene().createObject("Enemy Part").addComponent<BoxCollider>();
    enemyPart.object().setLayer(layers::EnemyBody);
    trigger->onTriggerEnter(enemyPart);
    s.f.frames(2);
    EXPECT_NE(s.f.scene().findObjectOfType<TriggerAppaMonster>(), nullptr)
        << "an enemy body does nothing";
    EXPECT_EQ(WorldVar::Ennemy, 0);

    trigger->onTriggerEnter(s.body());
    // The contact only sets this flag; the enemies are made in the trigger's next frame.
    EXPECT_TRUE(trigger->Production);
    s.f.frames(1);
    EXPECT_EQ(s.f.scene().findObjectOfType<TriggerAppaMonster>(true), nullptr)
        << "released on the first frame after the contact, then gone";
    std::vector<UnitLife*> lives;
    s.f.scene().findObjectsOfType(lives);
    ASSERT_EQ(lives.size(), 1u);
    EXPECT_EQ(WorldVar::Ennemy, 1);
    // The trigger stands at -60, so its spawner lies 8 units to the right of it.
    EXPECT_NEAR(lives[0]->object().transform().position().x, -52, 1e-4) << "at its spawner";
    // The trigger is gone by now, so only the living enemy can keep the exit shut for these 100
    // frames.
    s.f.frames(100);
    EXPECT_FALSE(s.door().Ouvert || s.door().OuvertTotal) << "an enemy lives";

    // Kills the enemy through its own life check. Two frames let the counter fall and the door
    // react to the change.
    lives[0]->MaxHp = -1;
    s.f.frames(2);
    EXPECT_EQ(WorldVar::Ennemy, 0);
    // Only the start of the opening is checked, as the full one would take about 80 more frames.
    EXPECT_TRUE(s.door().Ouvert);
    EXPECT_FALSE(WorldVar::ChangeNumEnnemy) << "the door cleared the flag";
    EXPECT_TRUE(s.part("Bouton Ouvert").activeSelf());
}

TEST(EntryAsce, WaitsFourTenthsThenOpensAndLetsThePlayerOut) {
    FlowScene f;
    f.buildPlay = [&](Scene&) { f.make("templates/elevators/entry.json", {0, 1.57f, 0}); };
    f.engine.loadScene(1);
    auto* entry = f.scene().findObjectOfType<EntryAsce>();
    ASSERT_NE(entry, nullptr);
    std::vector<BoxCollider*> walls;
    entry->object().child("AscenseurBox")->getComponents(walls);
    ASSERT_EQ(walls.size(), 2u);
    // The twentieth frame still falls before the gate, which is why the opening must be exactly
    // the closed value here.
    f.frames(20);
    EXPECT_FALSE(entry->ouvert) << "0.4 s have not passed";
    EXPECT_FLOAT_EQ(entry->OuvertureDep, door::FermeturePorte);
    int openStep = -1;
    for (int step = 1; step <= 200 && openStep < 0; ++step) {
        f.frames(1);
        if (entry->OuvertTotal)
            openStep = step;
    }
    // Counted from frame 20: step 1 passes the gate, steps 2 to 81 move the doors and step 82
    // marks them open.
    EXPECT_EQ(openStep, 82) << "the gate opens at 0.4 s, then 80 steps and the 81st";
    // The component switches itself off when done, and the cabin walls go with it so that the
    // player can leave.
    EXPECT_FALSE(entry->enabled());
    for (auto* w : walls)
        EXPECT_FALSE(w->enabled());
    EXPECT_EQ(entry->PorteD->getComponent<SpriteRenderer>()->sortingOrder, 0);
}

TEST(EntreScene, FadesByAFiftiethAFrame) {
    FlowScene f;
    SceneObject& o = f.scene().createObject("Fade");
    // Inactive while it is being set up, so that the fade starts only when its colours and
    // direction are in place.
    o.setActive(false);
    auto& sprite = o.addComponent<SpriteRenderer>();
    auto& fade = o.addComponent<EntreScene>();
    fade.colorInitial = {0, 0, 0, 1};
    fade.colorFinal = {0, 0, 0, 0};
    fade.Transparant = true; // to black
    o.setActive(true);
    // No frame has run yet: activation itself sets the starting colour.
    EXPECT_FLOAT_EQ(sprite.color.a, 0);
    f.frames(25);
    // 25 frames of 0.02 give 0.5. The 40 after them would reach 1.3, so the next check shows that
    // the alpha stops at 1.
    EXPECT_NEAR(sprite.color.a, 0.5f, 1e-4);
    f.frames(40);
    EXPECT_FLOAT_EQ(sprite.color.a, 1);
    EXPECT_TRUE(o.activeSelf());

    // The other way it removes itself once nearly transparent: hidden, or destroyed.
    for (bool destroyable : {false, true}) {
        SceneObject& out = f.scene().createObject("Fade Out");
        out.setActive(false);
        out.addComponent<SpriteRenderer>();
        auto& e = out.addComponent<EntreScene>();
        e.Destroyable = destroyable;
        out.setActive(true);
        Handle<SceneObject> watched = &out; // a destroyed object is freed at the frame's end
        // From 1, 43 frames leave 0.14. Three more give 0.08, which is past the limit whichever
        // way the rounding falls.
        f.frames(43);
        ASSERT_TRUE(watched);
        EXPECT_TRUE(watched->activeSelf()) << "alpha still above 0.1";
        f.frames(3); // alpha reaches 0.1 on the 45th frame, within float rounding of it
        if (destroyable) {
            // The handle turns false once its object is freed, so it can be asked safely where a
            // plain reference could not.
            EXPECT_FALSE(watched);
        } else {
            ASSERT_TRUE(watched);
            EXPECT_FALSE(watched->activeSelf());
        }
    }
}

TEST(LevelGenerator, BuildsTheCarriersLevelAndAfterTheLastReturnsToTheMenu) {
    struct Case {
        const char* why;
        int level;
        bool layout;
        int scene;
        const char* text;
    };
    const Case cases[] = {
        {"a built level", 2, true, 1, "2"},
        {"a level not built yet", 9, false, 1, "title"},
        {"after level 30", 31, false, 0, "title"},
        {"Endless mode", 0, false, 1, "Endless"},
    };
    for (const Case& k : cases) {
        FlowScene f;
        f.buildMenu = [](Scene& s) { s.createObject("Menu"); };
        f.buildPlay = [&](Scene& s) {
            // The scene has its own carrier here, and the generator is expected to follow its
            // level.
            s.createObject(names::LevelPermaData).addComponent<LevelNum>().Level = k.level;
            auto& text = s.createObject("Text").addComponent<TextMesh>();
            text.text = "title";
            auto& gen = s.createObject("Level Generator").addComponent<LevelGenerator>();
            // No row's carrier has level 1, so a layout or text for another level proves that the
            // carrier's value was used.
            gen.Level = 1;
            gen.LevelGenerate.resize(30);
            // A level's layout is stored at its number minus one, so slot 1 holds level 2. Slot 8
            // stays empty, and level 9 ends in the logged message with the title unchanged.
            gen.LevelGenerate[1] = f.content->findTemplate("levels/level02.json");
            gen.LevelModeEndless = f.content->findTemplate("levels/endless.json");
            gen.textLevel = &text;
        };
        CapturedLog log;
        f.engine.loadScene(1);
        // Four frames are 0.08 s, still before the generator's delay of 0.1 s; with the next three
        // it is 0.14 s.
        f.frames(4);
        EXPECT_EQ(f.scene().find("Niveau 2"), nullptr) << k.why << ": not before 0.1 s";
        f.frames(3);
        EXPECT_EQ(f.engine.activeScene(), k.scene) << k.why;
        EXPECT_EQ(f.scene().find("Niveau 2") != nullptr, k.layout) << k.why;
        // The text belongs to the play scene, which is gone once level 31 has led back to the
        // menu.
        if (k.scene == 1) {
            EXPECT_EQ(f.scene().find("Text")->getComponent<TextMesh>()->text, k.text) << k.why;
        }
        if (k.level == 0) {
            EXPECT_NE(f.scene().find("Endless"), nullptr) << k.why;
        }
        if (k.level == 9) {
            EXPECT_TRUE(log.has("level 9 has no layout yet")) << k.why;
        }
        if (k.level == 31) {
            // A carrier left alive would win over the next play scene's own and bring level 31
            // back.
            EXPECT_FALSE(LevelNum::instance) << "the carrier is destroyed";
            EXPECT_EQ(f.scene().findIncludingInactive(names::LevelPermaData), nullptr);
        }
    }
}

TEST(Createrrain, EndlessSpawnersDrawZeroToTwoOfTheirFirstTypes) {
    struct Case {
        const char* why;
        bool last;
        int difficulty; // 0: the spawner draws its own at start
    };
    const Case cases[] = {
        {"an ordinary spawner", false, 0},
        {"the last trigger's spawner never makes none", true, 0},
        {"difficulty 1 makes only the first type", false, 1},
    };
    for (const Case& k : cases) {
        FlowScene f(3);
        std::vector<Handle<SceneObject>> types;
        // One type for each value the difficulty can take, 1 to 8, so every drawn range fits the
        // list.
        for (int t = 0; t < 8; ++t) {
            SceneObject& o = f.scene().createObject("Type " + std::to_string(t));
            o.setActive(false); // copies stay inert
            types.emplace_back(&o);
        }
        int none = 0, otherTypes = 0;
        std::vector<int> counts(3);
        // With three equally likely results, 300 trials give about 100 each. The limits of 70 and
        // 130 leave room for the random spread while still catching a wrong share.
        const int trials = 300;
        for (int i = 0; i < trials; ++i) {
            SceneObject& o = f.scene().createObject("Spawner");
            o.transform().setPosition(Vec3{10, 2, 0});
            auto& s = o.addComponent<Createrrain>();
            s.ModeEndless = true;
            s.LastTrigger = k.last;
            s.EnnemyType = types;
            f.frames(1); // start: Level mode off, the type range drawn
            ASSERT_FALSE(s.ModeLevel);
            ASSERT_GE(s.DifficultyLevel, 1);
            ASSERT_LE(s.DifficultyLevel, 8);
            // Set after the frame above, because the spawner draws its own difficulty at start and
            // would overwrite an earlier value.
            if (k.difficulty)
                s.DifficultyLevel = k.difficulty;
            // The difference in the object count gives the number of copies without relying on the
            // spawner's own figure, which is then checked against it.
            const std::size_t before = f.scene().objectCount();
            s.CreaBlocs();
            const int made = static_cast<int>(f.scene().objectCount() - before);
            ASSERT_EQ(made, s.pooledAmount);
            // Must hold before the next line, since the result is used as an index into three
            // counters.
            ASSERT_LE(made, 2);
            counts[made] += 1;
            none += made == 0;
            std::vector<SceneObject*> copies;
            // Copies keep the name of their type, so the number after "Type " leads back to the
            // original, which is left out: "Type 3" is compared with types[3].
            for (SceneObject* r : f.scene().roots())
                if (r->name().rfind("Type ", 0) == 0 &&
                    r != types[std::stoi(r->name().substr(5))].get())
                    copies.push_back(r);
            // The copies were gathered first, so destroying them here does not change the list of
            // roots while it is being walked.
            for (SceneObject* c : copies) {
                const float x = c->transform().position().x;
                // The spawner stands at x = 10, so copies may lie from 7 to 15; the small margin
                // covers float rounding.
                EXPECT_GE(x, 10 - 3 - 1e-4);
                EXPECT_LE(x, 10 + 5 + 1e-4);
                otherTypes += c->name() != "Type 0";
                f.scene().destroy(*c);
            }
            f.scene().destroy(o);
            // Frees the spawner and its copies at the end of the frame, so they do not count in
            // the next trial.
            f.frames(1);
        }
        if (k.last) {
            // The last trigger's spawner has to make at least one in all 300 trials, so a single
            // empty draw fails.
            EXPECT_EQ(none, 0) << k.why;
        } else {
            EXPECT_GT(none, 70) << k.why << ": none one time in three";
            EXPECT_LT(none, 130) << k.why;
        }
        EXPECT_GT(counts[2], 70) << k.why;
        // Difficulty limits the choice to that many types from the front of the list, so 1 leaves
        // only "Type 0". The other rows must show a further type at least once.
        if (k.difficulty == 1) {
            EXPECT_EQ(otherTypes, 0) << k.why;
        } else {
            EXPECT_GT(otherTypes, 0) << k.why;
        }
    }
}
