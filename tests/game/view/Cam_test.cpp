// The follow camera's per-frame rules, on a scene of a camera and a player object.
#include "game/view/Cam.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/view/Markers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using game::Cam;

namespace {

struct CamScene {
    Engine engine{7};
    bool batch = (engine.scene().beginBatch(), true); // the scene is built, then created
    SceneObject& player = engine.scene().createObject("Perso");
    SceneObject& cameraObject = engine.scene().createObject("Main Camera");
    Camera* camera = nullptr;
    Cam* cam = nullptr;

    explicit CamScene(float size = 11, float defaultZoom = 11) {
        camera = &cameraObject.addComponent<Camera>();
        camera->orthographicSize = size;
        cam = &cameraObject.addComponent<Cam>();
        cam->Joueur = Handle<SceneObject>(player);
        cam->DefaultZoom = defaultZoom;
        cam->joystickRatio = 10;
        engine.scene().endBatch();
    }
    void frame(float dt = 1.0f / 60) { engine.runFrame(dt); }
};

} // namespace

TEST(Cam, FollowsThePlayerAndClosesSevenTimesItsDistancePerSecond) {
    CamScene s;
    s.player.transform().setPosition(Vec3{10, 4, 0});
    s.frame(0.02f);
    // Camera at the origin: speed (10 x 7, 4 x 7), moved by a 0.02 s frame.
    EXPECT_FLOAT_EQ(s.cam->xpos, 70);
    EXPECT_FLOAT_EQ(s.cam->ypos, 28);
    EXPECT_NEAR(s.cameraObject.transform().position().x, 1.4f, 1e-5);
    EXPECT_NEAR(s.cameraObject.transform().position().y, 0.56f, 1e-5);
    for (int i = 0; i < 300; ++i)
        s.frame();
    EXPECT_NEAR(s.cameraObject.transform().position().x, 10, 1e-3);
}

TEST(Cam, LookAheadEasesBackToThePlayerOnceTheStickIsReleased) {
    CamScene s;
    s.cam->dirPlayer = {1, 0}; // as left by a stick pushed right, now released
    s.frame();
    EXPECT_GT(s.cam->xpos, 60) << "still looking ahead on the first frame";
    for (int i = 1; i < 60; ++i)
        s.frame();
    EXPECT_LT(std::fabs(s.cameraObject.transform().position().x), 1) << "back within a second";
    for (int i = 0; i < 240; ++i)
        s.frame();
    EXPECT_NEAR(s.cameraObject.transform().position().x, 0, 1e-3);
}

TEST(Cam, LookAheadAndFocusNeverPushThePlayerOutOfTheView) {
    struct Case {
        const char* what;
        Vec2 dir;
        float ratio, size;
        Vec2 expected; // where the camera settles, the player at the origin
    } cases[] = {
        // A 16:9 view of half height 12 is 21.33 wide each side: 6 units kept inside.
        {"firearm look-ahead right", {1, 0}, 25, 12, {21.333f - 6, 0}},
        {"firearm look-ahead left", {-1, 0}, 25, 12, {-21.333f + 6, 0}},
        {"looking down after a crouch", {0, -1}, 10, 11, {0, -8}},
        // Without a stick object the set direction eases for one frame before it is read.
        {"short look-ahead is left alone",
         {0.5f, 0},
         10,
         11,
         {5 * std::exp(-Cam::kLookReturn / 60), 0}},
    };
    for (const Case& c : cases) {
        CamScene s(c.size, c.size);
        s.cam->joystickRatio = c.ratio;
        for (int i = 0; i < 400; ++i) {
            s.cam->dirPlayer = c.dir; // held: set again before every frame
            s.frame();
        }
        const Vec3 at = s.cameraObject.transform().position();
        EXPECT_NEAR(at.x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(at.y, c.expected.y, 0.05f) << c.what;
    }
}

TEST(Cam, SecondaryFocusPullsAQuarterAndEndsFarAwayOrWhenCountedOut) {
    struct Case {
        Vec3 focus;
        int frames;
        bool stillOnAfterOneFrame;
    } cases[] = {
        {{8, 0, 0}, 30, true},   // within 20 units, frames left
        {{21, 0, 0}, 30, false}, // beyond 20 units: ends on the next frame
        {{8, 0, 0}, 0, false},   // no frames left
    };
    for (auto& c : cases) {
        CamScene s;
        auto& hit = s.engine.scene().createObject("crate");
        hit.transform().setPosition(c.focus);
        s.cam->xpos = 5; // not settled
        s.cam->focusOn(hit, c.frames);
        s.frame();
        EXPECT_EQ(s.cam->TrowObject, c.stillOnAfterOneFrame) << c.focus.x << " " << c.frames;
        if (c.stillOnAfterOneFrame) {
            EXPECT_NEAR(s.cam->xpos, (c.focus.x * 0.25f) * 7, 0.5f);
        } else {
            EXPECT_EQ(s.cam->JoueurmemoT.get(), &s.player);
        }
    }
}

TEST(Cam, ShakeRunsForItsFramesAndFades) {
    CamScene s;
    s.cam->shake(10, 3);
    float lastBound = 1e9f;
    for (int i = 0; i < 10; ++i) {
        s.frame();
        float bound = 3 * (s.cam->checkTime / 3);
        EXPECT_LE(std::fabs(s.cam->Check.x), bound + 1e-6f);
        EXPECT_LT(bound, lastBound);
        lastBound = bound;
    }
    EXPECT_EQ(s.cam->checkTime, 0);
    EXPECT_EQ(s.cam->Check.x, 0); // the last shake frame has amplitude 0
}

TEST(Cam, ViewSizeZoomsInGrowsBackAndSnaps) {
    CamScene s(11, 11);
    s.frame(); // reaches the resting size: initiateLevel
    EXPECT_TRUE(s.cam->initiateLevel);
    s.cam->DefaultZoom = 12; // took a firearm
    for (int i = 0; i < 16; ++i)
        s.frame();
    EXPECT_FALSE(s.cam->activateZoom) << "growing waits 0.3 s after creation";
    EXPECT_FLOAT_EQ(s.camera->orthographicSize, 11);
    for (int i = 0; i < 30; ++i)
        s.frame();
    EXPECT_FLOAT_EQ(s.camera->orthographicSize, 12); // grew by 0.1 a frame, then snapped
    s.cam->DefaultZoom = 11;                         // threw it
    s.frame();
    EXPECT_FLOAT_EQ(s.camera->orthographicSize, 11); // shrinks at once
    s.cam->zoomIn(9);
    int frames = 0;
    while (s.cam->Zoom && frames < 100) {
        s.frame();
        ++frames;
    }
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 22);
    EXPECT_NEAR(s.camera->orthographicSize, 9, 0.11f);
}

TEST(Cam, AViewThatStartsTooSmallNeverGrows) {
    CamScene s(8, 11);
    for (int i = 0; i < 120; ++i)
        s.frame();
    EXPECT_FLOAT_EQ(s.camera->orthographicSize, 8);
    EXPECT_FALSE(s.cam->initiateLevel);
}

TEST(Cam, EnleveContourDestroysDecorationActiveOrNot) {
    CamScene s;
    auto& a = s.engine.scene().createObject("vine");
    a.addComponent<game::art>();
    auto& b = s.engine.scene().createObject("moss");
    b.addComponent<game::art>();
    b.setActive(false);
    s.cam->enleveContour();
    EXPECT_EQ(s.engine.scene().findIncludingInactive("vine"), nullptr);
    EXPECT_EQ(s.engine.scene().findIncludingInactive("moss"), nullptr);
    EXPECT_NE(s.engine.scene().find("Perso"), nullptr);
}
