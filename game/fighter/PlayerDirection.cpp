#include "game/fighter/PlayerDirection.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/BeganTouches.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Main.h"
#include "game/fighter/Mana.h"
#include "game/fighter/Pied.h"
#include "game/flow/WorldVar.h"
#include "game/objects/Carry.h"
#include "game/view/Cam.h"
#include "game/weapons/WeaponHold.h"
#include "game/weapons/arme.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// Switches the components that are set, in the order given (their callbacks run in it).
template <class... Ts> void setEnabledIf(bool on, Ts*... cs) {
    ((cs ? cs->setEnabled(on) : void()), ...);
}
} // namespace

void PlayerDirection::describe(engine::FieldTable<PlayerDirection>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    using P = PlayerDirection;
    t.field("Joueur", &P::Joueur)
        .field("Ally", &P::Ally)
        .field("Perso", &P::Perso)
        .field("Cam2", &P::Cam2, "camera component, found at creation")
        .field("Tete", &P::Tete, "the head")
        .field("direction", &P::direction)
        .field("direction2", &P::direction2)
        .field("speed", &P::speed, R::nonNegative(L::kSpeed))
        .field("state", &P::state, R::between(0, 1))
        .field("ChangeState", &P::ChangeState, "posture switch pending")
        .field("rb", &P::rb)
        .field("rb2", &P::rb2)
        .field("leftJoystick", &P::leftJoystick, "source of the player's steering")
        .field("rightJoystick", &P::rightJoystick)
        .field("control", &P::control)
        .field("stunBras", &P::stunBras, R::nonNegative(L::kSteps),
               "arm stun, decays by 1.4 per step")
        .field("countJump", &P::countJump)
        .field("piedScript1", &P::piedScript1)
        .field("Pied1", &P::Pied1)
        .field("piedScript2", &P::piedScript2)
        .field("Pied2", &P::Pied2)
        .field("doubleSautvide", &P::doubleSautvide, "a kick started without footing")
        .field("corpsScript1", &P::corpsScript1)
        .field("corpsScript2", &P::corpsScript2)
        .field("BoutonGrab", &P::BoutonGrab, "sprite of the take/throw button")
        .field("BoutonBas", &P::BoutonBas, "sprite of the kick button")
        .field("AI", &P::AI, "steered by the AI")
        .field("mainSecondaire", &P::mainSecondaire)
        .field("jambe1", &P::jambe1)
        .field("jambe2", &P::jambe2)
        .field("ManaPoint", &P::ManaPoint, R::between(0, 3), "mana, 0..3")
        .field("ManaColor", &P::ManaColor, "the mana bar's sprite")
        .field("ManaBar", &P::ManaBar)
        .field("powerTimeKick", &P::powerTimeKick, R::count(L::kSteps),
               "kick force phase, physics steps")
        .field("powerIntensityKick", &P::powerIntensityKick, R::count(1000000), "kick strength")
        .field("Hit", &P::Hit)
        .field("DirHit", &P::DirHit)
        .field("PowerHit", &P::PowerHit)
        .field("DistanceArme", &P::DistanceArme, "squared distance of the last weapon in reach")
        .field("PosArme", &P::PosArme)
        .field("Kick", &P::Kick)
        .field("KickTime", &P::KickTime, R::count(L::kSteps), "steps left in the force phase")
        .field("CooldownKick", &P::CooldownKick, R::count(L::kSteps), "steps until the next kick")
        .field("DirFrappe", &P::DirFrappe)
        .field("PowerKick", &P::PowerKick, R::finite(L::kForce),
               "strength DirFrappe was built with")
        .field("Kick1", &P::Kick1, "first kick hitbox")
        .field("Kick2", &P::Kick2, "second kick hitbox")
        .field("JointArme", &P::JointArme, "hinge of the held weapon")
        .field("ShootButton", &P::ShootButton, "the shoot button")
        .field("RangeWeapon", &P::RangeWeapon)
        .field("source", &P::source, "defaults to the camera's audio source")
        .field("JetArme", &P::JetArme, "throw sound")
        .field("Dash", &P::Dash, "kick sound")
        .field("Grab", &P::Grab, "take sound")
        .field("cantDash", &P::cantDash, "refused-kick sound")
        .field("grabObjectName", &P::grabObjectName, "the grab point holding this fighter")
        .field("armeMap", &P::armeMap, "weapons cached for the take button")
        .field("SlowTime", &P::SlowTime, "slow-motion screen effect")
        .field("Viseur", &P::Viseur, "aim reticle")
        .field("PermaLevel", &P::PermaLevel);
}

void PlayerDirection::onCreate() {
    weaponScratch_.reserve(64); // every weapon of a crowded level, without growing in play
    // The second hand: the first active object carrying Main, from the parent down.
    if (engine::SceneObject* parent = object().parent()) {
        Main* hand = parent->getComponentInChildren<Main>();
        if (hand)
            mainSecondaire = hand->object().getComponent<engine::RigidBody>();
    }
    if (Joueur) {
        WorldVar::Ennemy = 0;
        invokeRepeating("AffichageGrab", 1.0f, 0.5f, [this] { AffichageGrab(); });
        invokeRepeating("recupState", 1.0f, 0.5f, [this] { recupState(); });
        // The player's controller is where a play scene sets the world gravity; the value
        // is the physics settings' (content/physics.json), the one the fighter is tuned for.
        if (auto* world = engine().subsystem<engine::PhysicsWorld>())
            world->setGravity(world->settings().gravity);
    }
    if (auto* camObj = scene().find(names::MainCamera))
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
            setLayer(*Perso, layers::PlayerBody);
    } else {
        setLayer(object(), layers::EnemyBody);
    }
    // The hitboxes are usually inactive; they get their layer whatever their state.
    const int hitLayer = Ally ? layers::PlayerHit : layers::EnemyHit;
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
        setEnabledIf(true, piedScript1.get(), corpsScript1.get(), piedScript2.get(),
                     corpsScript2.get());
        if (posture)
            posture->setLimits({-kStandingLimit, kStandingLimit});
    } else if (state == 1) {
        setEnabledIf(false, piedScript1.get(), piedScript2.get(), corpsScript1.get(),
                     corpsScript2.get());
        if (posture)
            posture->setLimits({-kCrouchingLimit, kCrouchingLimit});
    }
}

void PlayerDirection::onPhysicsStep() {
    const float dt = time().fixedDeltaTime;

    // Steering: the player's comes from the stick; the AI writes direction itself.
    if (!AI) {
        engine::Vec2 stick = leftJoystick ? leftJoystick->value() : engine::Vec2{};
        engine::Vec3 n = engine::Vec3{stick.x, stick.y, 0}.normalized();
        direction = {n.x, n.y};
    }
    const float y = direction.y;
    // Throws and kicks aim along the steering as it was before the upward cut below.
    direction2 = direction;
    // Posture: without footing the hand cannot rise; the stick well down crouches, and
    // anything else stands the fighter back up.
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

    // The hand follows the steering unless the arm is stunned; the stun decays meanwhile.
    if (stunBras <= 1) {
        if (rb)
            rb->movePosition(rb->position() + direction * speed * dt + carry::stepOf(*this));
    } else {
        stunBras /= 1.4f;
    }

    // Kick force phase: both feet are pushed along the kick; balance, feet and legs come
    // back when it ends.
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
            setEnabledIf(true, corpsScript1.get(), corpsScript2.get(), piedScript1.get(),
                         piedScript2.get(), jambe1.get(), jambe2.get());
        }
    }

    // Cooldown; the sprite returns one step before the kick is allowed again.
    if (CooldownKick >= 1) {
        --CooldownKick;
        if (CooldownKick == 1 && Joueur && BoutonBas)
            BoutonBas->setEnabled(true);
    }
}

void PlayerDirection::recupState() {
    mana::regenerate(*this);
    const float m = ManaPoint;
    // The bar: red while a kick is out of reach, blue fading out as it fills, hidden full.
    if (ManaColor) {
        if (m < mana::kKickThreshold)
            ManaColor->color = {1, 0, 0, 0.56f};
        else if (m < mana::kFull)
            ManaColor->color = {0, 0.5f, 1, (mana::kFull - m) * 0.25f};
        else
            ManaColor->color = {0, 0, 0, 0};
    }
    if (ManaBar)
        ManaBar->transform().setLocalScale({m, 0.55f, 1});
}

void PlayerDirection::onFrame() {
    // Only the player's controller reads the screen buttons: a fighter without its AI yet
    // (a training dummy) must not act on the player's taps.
    if (AI || !Joueur)
        return;
    auto* input = engine().subsystem<engine::Input>();
    if (!input)
        return;
    // Holding a finger on a button acts once.
    forEachBeganTouch(*input, [this](engine::Vec3 at) { checkTouch(at); });
}

void PlayerDirection::play(const engine::AudioClipRef& clip, float volume) {
    if (source)
        source->playOneShot(clip, volume);
}

void PlayerDirection::checkTouch(engine::Vec3 pos) {
    engine::Camera* cam = engine::Camera::main(scene());
    auto* world = engine().subsystem<engine::PhysicsWorld>();
    if (!cam || !world)
        return;
    const engine::Vec3 p = cam->screenToWorldPoint(pos);
    engine::Collider* hit = world->pointQuery({p.x, p.y});
    if (!hit)
        return;
    const std::string& name = hit->object().name();

    if (name == names::Hit && !Hit) {
        if (PosArme)
            throwWeapon();
        else
            takeWeapon();
    }

    if (name == names::Kick && !Kick && !(Kick1 && Kick1->activeInHierarchy())) {
        if (direction.x == 0 && direction.y == 0)
            refuseKick(KickRefusal::NoDirection);
        else if (!(control || direction.y < 0.5f))
            refuseKick(KickRefusal::UpwardWithoutFooting);
        else
            startKick();
    }

    if (name == names::Shoot && JointArme)
        if (auto* weapon = JointArme->object().getComponent<arme>())
            weapon->Shoot = true;
}

void PlayerDirection::throwWeapon() {
    play(JetArme, 0.8f);
    if (Cam2) {
        Cam2->joystickRatio = 10;
        Cam2->DefaultZoom = 11;
    }
    weaponHold::release(*this, weaponHold::Release::Throw);
}

void PlayerDirection::takeWeapon() {
    weaponScratch_.clear();
    scene().findAllWithTag(tags::Arme, weaponScratch_);
    const engine::Vec3 me = object().transform().position();
    for (engine::SceneObject* weapon : weaponScratch_) {
        const float d2 = (weapon->transform().position() - me).sqrMagnitude();
        if (!(d2 < kReach2))
            continue;
        arme* a = weapon->getComponent<arme>();
        if (!a)
            continue; // tagged as a weapon but carries none: nothing to hold
        DistanceArme = d2;
        RangeWeapon = a;
        if (a->Equiped)
            continue;
        if (!weaponHold::take(*this, *a))
            continue; // no hinge to hang it from the hand
        a->SlowActive = true;
        play(Grab, 1);
        if (Joueur && a->rangeWeapon) {
            if (Viseur)
                Viseur->setActive(true);
            if (Cam2) {
                Cam2->joystickRatio = 25;
                Cam2->DefaultZoom = 12;
            }
            speed = 12;
            if (ShootButton)
                ShootButton->setActive(true);
        }
        break;
    }
    weaponScratch_.clear();
}

void PlayerDirection::startKick() {
    if (CooldownKick > 0 || !mana::canKick(*this)) {
        refuseKick(CooldownKick > 0 ? KickRefusal::Cooldown : KickRefusal::NoMana);
        play(cantDash, 1);
        return;
    }
    mana::payKick(*this);

    // A kick always brings the game back to normal speed.
    time().timeScale = 1;
    time().fixedDeltaTime = 0.02f;
    if (SlowTime)
        SlowTime->setActive(false);
    play(Dash, 1);

    Kick = true;
    KickTime = powerTimeKick;
    PowerKick = static_cast<float>(powerIntensityKick);
    if (!control)
        doubleSautvide = true;
    CooldownKick = kKickCooldown;
    setEnabledIf(false, BoutonBas.get());

    DirFrappe = direction2 * PowerKick;
    arme* held = PosArme && JointArme ? JointArme->object().getComponent<arme>() : nullptr;
    if (held && !held->rangeWeapon)
        DirFrappe = DirFrappe / 1.5f;

    if (rb2) {
        // Braking: a kick against the current movement first cancels part of it.
        const engine::Vec2 a = DirFrappe.normalized();
        const engine::Vec2 b = rb2->velocity().normalized();
        if (std::abs(a.x - b.x) > 1.3f || std::abs(a.y - b.y) > 1.3f) {
            const float k = std::clamp(rb2->velocity().sqrMagnitude() / 15, 0.0f, 8.0f);
            rb2->addImpulse(DirFrappe * k);
        }
        rb2->addImpulse(-DirFrappe); // recoil
    }

    setEnabledIf(false, corpsScript1.get(), corpsScript2.get(), piedScript1.get(),
                 piedScript2.get(), jambe1.get(), jambe2.get());
    if (Kick1)
        Kick1->setActive(true);
    if (Kick2)
        Kick2->setActive(true);
}

void PlayerDirection::AffichageGrab() {
    // The cache is filled once; weapons that appear later are not in it.
    if (armeMap.empty()) {
        weaponScratch_.clear();
        scene().findAllWithTag(tags::Arme, weaponScratch_);
        for (engine::SceneObject* w : weaponScratch_)
            armeMap.emplace_back(w);
        weaponScratch_.clear();
    }
    bool visible = false;
    if (!PosArme) {
        const engine::Vec3 me = object().transform().position();
        for (const auto& entry : armeMap) {
            // A weapon that was destroyed or vanished (an empty firearm) cannot be taken,
            // so it does not light the button.
            if (!entry || !entry->activeInHierarchy())
                continue;
            if ((entry->transform().position() - me).sqrMagnitude() >= kReach2)
                continue;
            auto* a = entry->getComponent<arme>();
            if (a && !a->Equiped) {
                visible = true;
                break;
            }
        }
    }
    if (BoutonGrab)
        BoutonGrab->setEnabled(visible || PosArme);
}

} // namespace game
