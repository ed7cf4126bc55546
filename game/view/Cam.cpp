#include "game/view/Cam.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/view/Markers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

void Cam::describe(engine::FieldTable<Cam>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("Joueur", &Cam::Joueur)
        .field("JoueurT", &Cam::JoueurT)
        .field("Joueurmemo", &Cam::Joueurmemo)
        .field("JoueurmemoT", &Cam::JoueurmemoT)
        .field("xpos", &Cam::xpos, R::nonNegative(L::kSpeed), "horizontal speed, units per second")
        .field("ypos", &Cam::ypos, R::nonNegative(L::kSpeed), "vertical speed, units per second")
        .field("delay", &Cam::delay, R::finite(L::kDistance))
        .field("DirJoystick", &Cam::DirJoystick, "source of the look-ahead direction")
        .field("joystickRatio", &Cam::joystickRatio, R::finite(L::kDistance))
        .field("checkTime", &Cam::checkTime, R::nonNegative(L::kSteps))
        .field("powerCheck", &Cam::powerCheck, R::nonNegative(L::kDistance))
        .field("shakeScale", &Cam::shakeScale, R::between(0, 1), "of every shake (controls page)")
        .field("dirPlayer", &Cam::dirPlayer)
        .field("Check", &Cam::Check)
        .field("actualZoom", &Cam::actualZoom, R::nonNegative(L::kSize))
        .field("Zoom", &Cam::Zoom, "a zoom-in runs")
        .field("PlacementUnit", &Cam::PlacementUnit)
        .field("specialCheck", &Cam::specialCheck)
        .field("TrowObject", &Cam::TrowObject)
        .field("TrowObjecttime", &Cam::TrowObjecttime, R::count(L::kSteps))
        .field("activateZoom", &Cam::activateZoom)
        .field("initiateLevel", &Cam::initiateLevel)
        .field("DefaultZoom", &Cam::DefaultZoom, R::positive(L::kSize),
               "resting view size (half height)");
}

void Cam::onCreate() {
    camera_ = object().getComponent<engine::Camera>();
    Joueurmemo = Joueur;
    JoueurT = Joueur;
    JoueurmemoT = Joueurmemo;
    invoke("zoomActive", 0.3f, [this] { zoomActive(); });
}

void Cam::focusOn(engine::SceneObject& target, int frames) {
    TrowObject = true;
    TrowObjecttime = frames;
    JoueurmemoT = &target;
}

void Cam::enleveContour() {
    std::vector<art*> marked;
    scene().findObjectsOfType(marked, true);
    for (art* a : marked)
        scene().destroy(a->object());
}

void Cam::onAfterFrame() {
    const float dt = time().deltaTime;
    engine::Transform& self = object().transform();

    // Look-ahead along the stick. Once the stick is released the look-ahead eases back to
    // the fighter (gone within a second) instead of staying where it last pointed: a view
    // left looking down after a crouch cut the fighters' heads off.
    engine::Vec2 stick = DirJoystick ? DirJoystick->value() : engine::Vec2{};
    if (!(stick == engine::Vec2{}))
        dirPlayer = stick;
    else
        dirPlayer = dirPlayer * std::exp(-kLookReturn * dt);

    // A secondary focus ends once the camera has settled, its frames have run out or the
    // target is more than 20 units from the player.
    if (TrowObject) {
        float d2 = 0;
        if (JoueurmemoT && JoueurT)
            d2 = engine::sqrDistance(JoueurmemoT->transform().position(),
                                     JoueurT->transform().position());
        if ((std::fabs(xpos) < 1 && std::fabs(ypos) < 1) || TrowObjecttime < 1 || d2 > 400) {
            TrowObject = false;
            JoueurmemoT = JoueurT;
        }
        --TrowObjecttime;
    }

    // Follow: three quarters the player, one quarter the focus, pushed ahead, but never so
    // far from the player that it leaves the view (a firearm's look-ahead of 25 is more
    // than half a wide view).
    if (JoueurmemoT && JoueurT) {
        engine::Vec3 p = JoueurT->transform().position();
        engine::Vec3 m = JoueurmemoT->transform().position();
        engine::Vec3 c = self.position();
        engine::Vec2 ahead{(m.x - p.x) * 0.25f + dirPlayer.x * joystickRatio + delay,
                           (m.y - p.y) * 0.25f + dirPlayer.y * joystickRatio};
        if (camera_) {
            const engine::CameraView v = camera_->view();
            const float wx = std::max(v.halfWidth - kKeepInView.x, 0.0f);
            const float wy = std::max(v.halfHeight - kKeepInView.y, 0.0f);
            ahead = {std::clamp(ahead.x, -wx, wx), std::clamp(ahead.y, -wy, wy)};
        }
        xpos = (p.x + ahead.x - c.x) * 7;
        ypos = (p.y + ahead.y - c.y) * 7;
    }
    engine::Vec3 pos = self.position();
    pos.x += xpos * dt;
    pos.y += ypos * dt;

    // Shake, fading over its frames.
    if (checkTime > 0) {
        checkTime -= 1;
        float a = powerCheck * (checkTime / 3) * shakeScale;
        Check = {random().range(-a, a), random().range(-a, a)};
        pos.x += Check.x * dt;
        pos.y += Check.y * dt;
    }
    self.setPosition(pos);

    // View size: a zoom-in shrinks it by 0.1 a frame; otherwise it grows back by 0.1 a
    // frame toward the resting size (only after the resting size was reached once and
    // growing was allowed 0.3 s after creation), and snaps to it from just below or above.
    if (!camera_)
        return;
    float& s = camera_->orthographicSize;
    if (Zoom) {
        if (s > actualZoom)
            s -= 0.1f;
        else
            Zoom = false;
    } else if (s < DefaultZoom - 0.1f) {
        if (activateZoom && initiateLevel)
            s += 0.1f;
    } else {
        initiateLevel = true;
        s = DefaultZoom;
    }
}

} // namespace game
