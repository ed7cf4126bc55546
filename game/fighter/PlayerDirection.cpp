#include "game/fighter/PlayerDirection.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Main.h"
#include "game/fighter/Pied.h"
#include "game/flow/WorldVar.h"
#include "game/view/Cam.h"

namespace game {

void PlayerDirection::describe(engine::FieldTable<PlayerDirection>& t) {
    using P = PlayerDirection;
    t.field("Joueur", &P::Joueur, "the player's fighter")
        .field("Ally", &P::Ally, "player side: layers 9/13/15, else 12/14/16")
        .field("Perso", &P::Perso, "root of the fighter, carries its life")
        .field("Cam2", &P::Cam2, "camera component, found at creation")
        .field("Tete", &P::Tete, "the head")
        .field("direction", &P::direction, "steering of the hand")
        .field("direction2", &P::direction2, "steering before the upward cut")
        .field("speed", &P::speed, "hand speed, units per second")
        .field("state", &P::state, "0 standing, 1 crouching")
        .field("ChangeState", &P::ChangeState, "posture switch pending")
        .field("rb", &P::rb, "the steered hand")
        .field("rb2", &P::rb2, "the second steering body")
        .field("leftJoystick", &P::leftJoystick, "source of the player's steering")
        .field("rightJoystick", &P::rightJoystick, "not read")
        .field("control", &P::control, "footing")
        .field("stunBras", &P::stunBras, "arm stun, decays by 1.4 per step")
        .field("countJump", &P::countJump, "feet do not lift while 1 or more")
        .field("piedScript1", &P::piedScript1)
        .field("Pied1", &P::Pied1)
        .field("piedScript2", &P::piedScript2)
        .field("Pied2", &P::Pied2)
        .field("doubleSautvide", &P::doubleSautvide, "a kick started without footing")
        .field("corpsScript1", &P::corpsScript1)
        .field("corpsScript2", &P::corpsScript2, "its object carries the posture hinge")
        .field("BoutonGrab", &P::BoutonGrab, "sprite of the take/throw button")
        .field("BoutonBas", &P::BoutonBas, "sprite of the kick button")
        .field("AI", &P::AI, "steered by the AI")
        .field("mainSecondaire", &P::mainSecondaire, "second hand, found at creation")
        .field("jambe1", &P::jambe1)
        .field("jambe2", &P::jambe2)
        .field("ManaPoint", &P::ManaPoint, "mana, 0..3")
        .field("ManaColor", &P::ManaColor, "the mana bar's sprite")
        .field("ManaBar", &P::ManaBar, "the mana bar; its x scale shows the mana")
        .field("powerTimeKick", &P::powerTimeKick, "kick force phase, physics steps")
        .field("powerIntensityKick", &P::powerIntensityKick, "kick strength")
        .field("Hit", &P::Hit, "no takes or throws")
        .field("DirHit", &P::DirHit, "not read")
        .field("PowerHit", &P::PowerHit, "not read")
        .field("DistanceArme", &P::DistanceArme, "squared distance of the last weapon in reach")
        .field("PosArme", &P::PosArme, "holds a weapon")
        .field("Kick", &P::Kick, "a kick's force phase runs")
        .field("KickTime", &P::KickTime, "steps left in the force phase")
        .field("CooldownKick", &P::CooldownKick, "steps until the next kick")
        .field("DirFrappe", &P::DirFrappe, "kick vector")
        .field("PowerKick", &P::PowerKick, "strength DirFrappe was built with")
        .field("Kick1", &P::Kick1, "first kick hitbox")
        .field("Kick2", &P::Kick2, "second kick hitbox")
        .field("JointArme", &P::JointArme, "hinge of the held weapon")
        .field("ShootButton", &P::ShootButton, "the shoot button")
        .field("source", &P::source, "defaults to the camera's audio source")
        .field("JetArme", &P::JetArme, "throw sound")
        .field("Dash", &P::Dash, "kick sound")
        .field("Grab", &P::Grab, "take sound")
        .field("cantDash", &P::cantDash, "refused-kick sound")
        .field("grabObjectName", &P::grabObjectName, "the grab point holding this fighter")
        .field("armeMap", &P::armeMap, "weapons cached for the take button")
        .field("SlowTime", &P::SlowTime, "slow-motion screen effect")
        .field("Viseur", &P::Viseur, "aim reticle")
        .field("PermaLevel", &P::PermaLevel, "not read");
}

void PlayerDirection::onCreate() {
    // The second hand: the first active object carrying Main, from the parent down.
    if (engine::SceneObject* parent = object().parent()) {
        Main* hand = parent->getComponentInChildren<Main>();
        if (hand)
            mainSecondaire = hand->object().getComponent<engine::RigidBody>();
    }
    if (Joueur) {
        WorldVar::Ennemy = 0;
        invokeRepeating("recupState", 1.0f, 0.5f, [this] { recupState(); });
        if (auto* world = engine().subsystem<engine::PhysicsWorld>())
            world->setGravity({0, kWorldGravityY});
    }
    if (auto* camObj = scene().find("Main Camera"))
        Cam2 = camObj->getComponent<Cam>();
    if (!source && Cam2)
        source = Cam2->object().getComponent<engine::AudioSource>();
    assignLayers();
}

void PlayerDirection::assignLayers() {
    auto setLayer = [](engine::SceneObject& root, int layer) {
        root.forEachInHierarchy([layer](engine::SceneObject& o) {
            if (o.activeInHierarchy())
                o.setLayer(layer);
        });
    };
    if (Ally) {
        if (Perso)
            setLayer(*Perso, 9);
    } else {
        setLayer(object(), 12);
    }
    // The hitboxes are usually inactive; they get their layer whatever their state.
    const int hitLayer = Ally ? 13 : 14;
    if (Kick1)
        Kick1->setLayer(hitLayer);
    if (Kick2)
        Kick2->setLayer(hitLayer);
}

void PlayerDirection::applyPosture() {
    ChangeState = false;
    engine::HingeJoint* posture =
        corpsScript2 ? corpsScript2->object().getComponent<engine::HingeJoint>() : nullptr;
    if (state == 0) {
        for (engine::Component* c : {static_cast<engine::Component*>(piedScript1.get()),
                                     static_cast<engine::Component*>(corpsScript1.get()),
                                     static_cast<engine::Component*>(piedScript2.get()),
                                     static_cast<engine::Component*>(corpsScript2.get())})
            if (c)
                c->setEnabled(true);
        if (posture)
            posture->setLimits({-kStandingLimit, kStandingLimit});
    } else if (state == 1) {
        for (engine::Component* c : {static_cast<engine::Component*>(piedScript1.get()),
                                     static_cast<engine::Component*>(piedScript2.get()),
                                     static_cast<engine::Component*>(corpsScript1.get()),
                                     static_cast<engine::Component*>(corpsScript2.get())})
            if (c)
                c->setEnabled(false);
        if (posture)
            posture->setLimits({-kCrouchingLimit, kCrouchingLimit});
    }
}

void PlayerDirection::onPhysicsStep() {
    const float dt = time().fixedDeltaTime;

    // 1. Steering.
    if (!AI) {
        engine::Vec2 stick = leftJoystick ? leftJoystick->value() : engine::Vec2{};
        engine::Vec3 n = engine::Vec3{stick.x, stick.y, 0}.normalized();
        direction = {n.x, n.y};
    }
    const float y = direction.y;
    // 2.
    direction2 = direction;
    // 3-5. Posture.
    bool crouchRequest = false;
    if (y > 0 && !control) {
        direction.y = 0; // no footing: the hand cannot rise
    } else if (y < -0.8f) {
        state = 1;
        ChangeState = true;
        crouchRequest = true;
    }
    if (crouchRequest) {
        applyPosture();
    } else {
        if (state == 1) {
            state = 0;
            ChangeState = true;
        }
        if (ChangeState)
            applyPosture();
    }

    // 6. Hand.
    if (stunBras <= 1) {
        if (rb)
            rb->movePosition(rb->position() + direction * speed * dt);
    } else {
        stunBras /= 1.4f;
    }

    // 7. Kick force phase.
    if (Kick) {
        if (Pied1)
            Pied1->addForce(DirFrappe * 10);
        if (Pied2)
            Pied2->addForce(DirFrappe * 10);
        if (Joueur && SlowTime)
            SlowTime->setActive(false);
        --KickTime;
        if (KickTime <= 0) {
            Kick = false;
            for (engine::Component* c : {static_cast<engine::Component*>(corpsScript1.get()),
                                         static_cast<engine::Component*>(corpsScript2.get()),
                                         static_cast<engine::Component*>(piedScript1.get()),
                                         static_cast<engine::Component*>(piedScript2.get()),
                                         static_cast<engine::Component*>(jambe1.get()),
                                         static_cast<engine::Component*>(jambe2.get())})
                if (c)
                    c->setEnabled(true);
        }
    }

    // 8. Cooldown; the sprite returns one step before the kick is allowed again.
    if (CooldownKick >= 1) {
        --CooldownKick;
        if (CooldownKick == 1 && Joueur && BoutonBas)
            BoutonBas->setEnabled(true);
    }
}

void PlayerDirection::recupState() {
    float m = ManaPoint;
    if (m < 1)
        m += PosArme ? 0.08f : 0.1f;
    else if (m < 3)
        m += PosArme ? 0.18f : 0.2f;
    else
        m = 3;
    ManaPoint = m;
    if (ManaColor) {
        if (m < 1)
            ManaColor->color = {1, 0, 0, 0.56f};
        else if (m < 3)
            ManaColor->color = {0, 0.5f, 1, (3 - m) * 0.25f};
        else
            ManaColor->color = {0, 0, 0, 0};
    }
    if (ManaBar)
        ManaBar->transform().setLocalScale({m, 0.55f, 1});
}

} // namespace game
