// A box's knock: the contact speeds that sound against walls and fighters, the clip draw,
// and the volume by the box's speed and its distance to the listener.
#include "CombatScene.h"

#include "engine/physics/BoxCollider.h"
#include "game/objects/BoxLike.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;
using game::BoxLike;

namespace {

// Each test case builds its own scene, so no sound or velocity carries over. The object references
// are initialised through the inherited scene(), which works because the base is constructed
// before these members, and the constructor body then fills in the two pointers.
struct BoxScene : CombatScene {
    SceneObject& box = scene().createObject("Caisse");
    SceneObject& wall = scene().createObject("Mur");
    SceneObject& player = scene().createObject("Jambe1");
    SceneObject& enemy = scene().createObject("Jambe2");
    BoxLike* knock = nullptr;
    RigidBody* body = nullptr;

    BoxScene() {
        box.transform().setPosition(Vec3{3, 0, 0}); // the listener is the camera at 0, 0
        body = &box.addComponent<RigidBody>();
        box.addComponent<BoxCollider>();
        knock = &box.addComponent<BoxLike>();
        // Three differently named clips let a test tell from the sound's name which field it came
        // from.
        knock->col_wall1 = ClipLibrary::builtIn().ref("hit1");
        knock->col_wall2 = ClipLibrary::builtIn().ref("clash1");
        knock->col_Perso1 = ClipLibrary::builtIn().ref("kick");
        player.setLayer(9);
        enemy.setLayer(12);
        step(1);
    }
    // Hands the box one contact; returns whether it sounded.
    bool hit(SceneObject& other, float relativeSpeed) {
        // Calling the handler directly gives the contact exactly this relative speed, with no
        // solver involved. The box's own velocity is a separate input that the test sets on the
        // body.
        const std::size_t before = sounds();
        knock->onContactBegin(contactWith(other, {relativeSpeed, 0}));
        return sounds() > before;
    }
};

} // namespace

TEST(BoxLike, SoundsByContactSpeedSoftlyAgainstWallsHardOnlyAgainstFighters) {
    struct Case {
        const char* against;
        // For example, 1.01 squared is 1.0201 and sounds, while 30 squared is exactly 900 and
        // stays silent, so the comparison is strict. Squaring also drops the sign, so -5 counts as
        // 25.
        float relativeSpeed; // squared: the thresholds are 1 and 900
        bool sounds;
    } cases[] = {
        {"wall", 1.0f, false},    {"wall", 1.01f, true},    {"wall", -5, true},
        {"player", 29.9f, false}, {"player", 30.0f, false}, {"player", 30.01f, true},
        {"enemy", 30.0f, false},  {"enemy", 31, true},
    };
    for (const Case& c : cases) {
        BoxScene s;
        s.body->setVelocity({4, 0});
        // Wrapped in std::string because == on two const char pointers would compare addresses,
        // not text.
        SceneObject& other = std::string(c.against) == "wall"     ? s.wall
                             : std::string(c.against) == "player" ? s.player
                                                                  : s.enemy;
        EXPECT_EQ(s.hit(other, c.relativeSpeed), c.sounds) << c.against << " " << c.relativeSpeed;
        // Checked for the silent cases too: the source is linked whether or not the contact
        // sounds.
        EXPECT_EQ(s.knock->source.get(), s.source);
    }
}

TEST(BoxLike, DrawsOneOfTheTwoWallClipsNeverTheFightersOne) {
    struct Case {
        int draw;
        const char* clip;
    } cases[] = {{0, "hit1"}, {1, "clash1"}};
    for (const Case& c : cases) {
        BoxScene s;
        s.body->setVelocity({4, 0});
        // Seeded after the scene is built, so that its first step cannot use up the chosen roll.
        // The range 0, 2 excludes its upper end, leaving 0 for col_wall1 and 1 for col_wall2.
        s.engine.random().setSeed(seedRolling(0, 2, c.draw));
        ASSERT_TRUE(s.hit(s.wall, 3));
        EXPECT_EQ(s.lastSound()->clip->name(), c.clip);
    }
    BoxScene s;
    s.body->setVelocity({4, 0});
    for (int i = 0; i < 50; ++i)
        s.hit(s.wall, 3);
    for (std::size_t i = 0; i < s.audio->historySize(); ++i)
        EXPECT_NE(s.audio->played(i).clip->name(), "kick");
}

TEST(BoxLike, VolumeFollowsTheBoxSpeedAndFallsOffWithDistance) {
    struct Case {
        // Both inputs are squares: 16 is a speed of 4 and 9 a distance of 3. At 0.25 the formula
        // would give 1.6 / 0.75^2, about 2.84, hence the cap at 0.7.
        float speed2, distance2, volume;
        const char* why;
    } cases[] = {
        {16, 9, 1.6f / 64, "three units away: 1.6 / (1 - 9)^2"},
        {16, 100, 1.6f / 9801, "ten units away: nearly silent"},
        {0, 9, 0, "a still box hit by something is silent"},
        {16, 0.25f, 0.7f, "close by: capped"},
        {16, 1, 0.7f, "one unit away, on the pole: as loud as it gets"},
        {0, 1, 0, "on the pole and still: silent, not a non-number"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BoxLike::volumeFor(c.speed2, c.distance2), c.volume) << c.why;

    // In the scene: the box's own speed 4 at 3 units from the camera.
    BoxScene s;
    // Speed 4 differs from the contact's 3 on purpose: the expected 0.025 comes from 16, so using
    // the relative speed's 9 would fail.
    s.body->setVelocity({4, 0});
    ASSERT_TRUE(s.hit(s.wall, 3));
    EXPECT_NEAR(s.lastSound()->volume, 1.6f / 64, 1e-6f);
}
