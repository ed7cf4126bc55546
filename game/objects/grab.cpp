/*
 * Catches a fighter that enters its trigger, holds it by a joint and springs, and flings it off
 * again. onTriggerEnter hands the body to catchFighter, which picks out hand, torso and controller
 * by name; onPhysicsStep then keeps up the hold until a kick, a loss of life or another point's
 * claim leads to release, or drop ends a hold whose fighter is gone. DejaGrab marks a hold and
 * TimerReGrab the rest after it. The fighter's grabObjectName says which point owns it, and so
 * whose saved drags count.
 */
#include "game/objects/grab.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Mana.h"
#include "game/fighter/PlayerDirection.h"
#include "game/objects/HeldEnemy.h"
#include "game/view/Cam.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// The rig's names the grab relies on.
constexpr const char* kHand = "main 2";
constexpr const char* kController = "bout";
constexpr const char* kTorso = "Corps 2";
} // namespace

void grab::describe(engine::FieldTable<grab>& t) {
    t.field("JointStick", &grab::JointStick, "distance joint holding the hand")
        .field("DirectionRelache", &grab::DirectionRelache, "direction of the pull on the torso")
        .field("TimerReGrab", &grab::TimerReGrab, "steps before the next catch")
        .field("Lien", &grab::Lien, "the rope, shown while holding")
        .field("speedRelache", &grab::speedRelache, "strength of the pull on the torso")
        .field("Corps", &grab::Corps, "the held torso")
        .field("DejaGrab", &grab::DejaGrab, "holds a fighter")
        .field("camObj", &grab::camObj, "camera component, found at creation")
        .field("rbMain", &grab::rbMain, "the held hand")
        .field("PlayerData", &grab::PlayerData, "the held fighter's controller")
        .field("life", &grab::life, "the held fighter's life")
        .field("Maxlife", &grab::Maxlife, "life points when caught")
        .field("Bougable", &grab::Bougable, "the fighter can drag the point")
        .field("rb", &grab::rb, "own body, found at creation")
        .field("source", &grab::source, "defaults to the camera's audio source")
        .field("grab_Sound", &grab::grab_Sound, "played on a catch");
}

// Runs at creation and again on each enable, so the camera and body are looked up afresh, while a
// source already set is kept.
void grab::findShared() {
    if (engine::SceneObject* cam = scene().find(names::MainCamera))
        camObj = cam->getComponent<Cam>();
    rb = object().getComponent<engine::RigidBody>();
    if (!source)
        source = cameraAudioSource(scene());
}

void grab::onCreate() {
    findShared();
    // The rope's two ends are written every step; the points exist from the start so the
    // steps never grow the list.
    if (Lien && Lien->points.size() < 2)
        Lien->points.resize(2);
}

void grab::onEnable() {
    findShared();
}

void grab::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& entered = other.object();
    if (entered.layer() != layers::PlayerBody && entered.layer() != layers::EnemyBody)
        return;
    // One hold at a time: further parts of the fighter already held end here too.
    if (DejaGrab)
        return;
    catchFighter(entered);
}

void grab::catchFighter(engine::SceneObject& entered) {
    engine::SceneObject& rig = entered.parent() ? *entered.parent() : entered;
    bodies_.clear();
    rig.getComponentsInChildren<engine::RigidBody>(bodies_);
    for (engine::RigidBody* body : bodies_) {
        const std::string& name = body->object().name();
        if (name == kHand) {
            if (JointStick)
                JointStick->setConnectedBody(body);
            DejaGrab = true;
            rbMain = body;
            // The point switches itself off when its rest runs out; without this, onPhysicsStep
            // would not run for the new hold.
            setEnabled(true);
        } else if (name == kController) {
            PlayerDirection* pd = body->object().getComponent<PlayerDirection>();
            if (!pd)
                continue;
            PlayerData = pd;
            pd->CooldownKick = kKickLock;
            UnitLife* l = pd->Perso ? pd->Perso->getComponent<UnitLife>() : nullptr;
            // A snapshot for the hurt test in onPhysicsStep: caught at 80, the fighter is let go
            // once MaxHp falls to 75. Without a UnitLife that test stays false.
            Maxlife = l ? l->MaxHp : 0;
            // The refill stands first in the condition, so it runs for fighters that are not
            // Joueur too; only recupState is kept for Joueur.
            if (mana::refillToKickThreshold(*pd) && pd->Joueur)
                pd->recupState();
            life = l;
        } else if (name == kTorso) {
            Corps = body;
        }
    }
    bodies_.clear();
    // A touch during the rest stops here with the joint still off, and the next physics step
    // clears DejaGrab. A rig without the named hand stops here as well.
    if (TimerReGrab > 0 || !DejaGrab)
        return;

    if (JointStick)
        JointStick->setEnabled(true);
    // Has to come before the first held step, which overwrites these drags with the hold's own.
    rememberDrags();
    // Torso and hand are both stopped, so the hold does not begin with the speed of the jump into
    // it.
    if (Corps)
        Corps->setVelocity({0, 0});
    // A claim by another point stands. This point then finds the name elsewhere in its next step
    // and lets go.
    if (PlayerDirection* pd = PlayerData.get())
        if (!pd->grabObjectName || pd->grabObjectName.get() == &object())
            pd->grabObjectName = object();
    if (JointStick)
        if (engine::RigidBody* hand = JointStick->connectedBody())
            hand->setVelocity({0, 0});
    // Only a ratio at or below the resting value is changed; a larger one is left alone.
    if (camObj && camObj->joystickRatio <= kLookRest)
        camObj->joystickRatio = kLookHanging;
    if (source) {
        const float d2 = engine::sqrDistance(source->object().transform().position().xy(),
                                             object().transform().position().xy());
        // Volume is 1 / (1 - d²)², capped at 1: two units away gives 1/9, about 0.11, and anything
        // within about 1.41 units plays at full volume.
        const float k = 1 - d2;
        // At one unit from the listener the falloff has its pole: full volume.
        const float volume = k == 0 ? 1 : std::min(std::fabs(1 / (k * k)), 1.0f);
        source->playOneShot(grab_Sound, volume);
    }
}

void grab::onPhysicsStep() {
    // The rest comes before everything else: it cancels a catch made meanwhile, and its last step
    // switches the component off until the next catch.
    if (TimerReGrab > 0) {
        DejaGrab = false;
        if (--TimerReGrab == 0)
            setEnabled(false);
        return;
    }
    if (!DejaGrab)
        return;
    PlayerDirection* pd = PlayerData.get();
    engine::RigidBody* hand = JointStick ? JointStick->connectedBody() : nullptr;
    if (!pd || !rbMain) {
        // The held fighter is gone (destroyed with its scene objects): there is nobody to
        // fling, but the point must let go or it would hold nothing for ever.
        drop();
        return;
    }

    const engine::Vec2 here = object().transform().position().xy();
    // The drags are set again on each held step, so a value written elsewhere does not last while
    // the hold does.
    if (pd->rb2)
        pd->rb2->setLinearDrag(kSteeringDrag);
    if (Lien) {
        Lien->setEnabled(true);
        if (Lien->points.size() >= 2) {
            Lien->points[0] = object().transform().position();
            if (hand)
                Lien->points[1] = hand->object().transform().position();
        }
    }
    if (Corps) {
        Corps->addForce(DirectionRelache * speedRelache / kPullDivisor);
        Corps->setLinearDrag(kHeldDrag);
    }
    if (hand)
        hand->setLinearDrag(kHeldDrag);
    pd->doubleSautvide = false;
    // Repeated on each held step, which keeps the AI's state roll on the attack branch for the
    // whole hold.
    if (!pd->Joueur)
        heldEnemy::enrage(*pd);

    const bool kicks = pd->KickTime > kKickRelease;
    const bool hurt = life && life->MaxHp < Maxlife;
    const bool elsewhere = pd->grabObjectName.get() != &object();
    if (kicks || hurt || elsewhere) {
        // A kick or a wound frees the fighter outright, name and drags included. With neither, the
        // name is not this point's to clear.
        release(!(kicks || hurt));
        return;
    }

    if (Bougable && rb)
        rb->addForce(pd->direction2 * kDragForce);
    // The pull grows with the hand's distance: two units to the right gives a force of 2 * kSpring
    // to the left. The torso gets the same force, measured from the hand and not from itself.
    const engine::Vec2 o = rbMain->position() - here;
    rbMain->addForce(o * -kSpring);
    if (Corps)
        Corps->addForce(o * -kSpring);
}

void grab::rememberDrags() {
    // The hold damps these bodies hard; a release gives them back the drag the fighter was
    // built with. Read once per hold: a second point that catches the fighter meanwhile
    // must not take the first point's damping for the fighter's own.
    if (PlayerData && PlayerData->grabObjectName && PlayerData->grabObjectName.get() != &object())
        return;
    engine::RigidBody* steer = PlayerData ? PlayerData->rb2.get() : nullptr;
    engine::RigidBody* hand = JointStick ? JointStick->connectedBody() : nullptr;
    steerDrag_ = steer ? steer->linearDrag() : 0;
    corpsDrag_ = Corps ? Corps->linearDrag() : 0;
    handDrag_ = hand ? hand->linearDrag() : 0;
}

// A null steer leaves the steering body as it is.
void grab::restoreDrags(engine::RigidBody* steer) {
    if (steer)
        steer->setLinearDrag(steerDrag_);
    if (Corps)
        Corps->setLinearDrag(corpsDrag_);
    if (engine::RigidBody* hand = JointStick ? JointStick->connectedBody() : nullptr)
        hand->setLinearDrag(handDrag_);
    else if (rbMain)
        rbMain->setLinearDrag(handDrag_);
}

void grab::drop() {
    if (JointStick)
        JointStick->setEnabled(false);
    DejaGrab = false;
    // The component stays enabled, since onPhysicsStep has to count this rest down.
    TimerReGrab = kReGrabSteps;
    // No steering body is passed, because PlayerData may be the very thing that is gone.
    restoreDrags(nullptr);
    if (Lien)
        Lien->setEnabled(false);
}

// Needs a live PlayerData, which it dereferences unchecked; onPhysicsStep tests it before calling.
void grab::release(bool keepName) {
    PlayerDirection& pd = *PlayerData;
    if (!keepName)
        pd.grabObjectName = {};
    if (JointStick)
        JointStick->setEnabled(false);
    DejaGrab = false;
    TimerReGrab = kReGrabSteps;
    // A fighter that another point holds keeps that point's damping.
    if (!keepName)
        restoreDrags(pd.rb2.get());
    if (Lien)
        Lien->setEnabled(false);
    // The fling follows the current aim, so a zero direction2 gives no push.
    if (pd.rb2)
        pd.rb2->addImpulse(pd.direction2 * kFling);
    if (camObj && camObj->joystickRatio <= kLookReleaseBelow)
        camObj->joystickRatio = kLookRest;
    // Undoes the enrage that ran on each held step, this last one included.
    if (!pd.Joueur)
        heldEnemy::calm(pd);
}

} // namespace game
