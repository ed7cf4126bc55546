/*
 * Turns the touch of a player body into loose parts and a level restart. onContactBegin starts the
 * count and passes the stickman's root to takeApart, which switches off the joints and the
 * components that drive the parts, while onPhysicsStep counts down to the reload.
 */
#include "game/objects/disemblr.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "game/Layers.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Main.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"

namespace game {

namespace {
template <class T> void disable(engine::SceneObject& o) {
    if (T* c = o.getComponent<T>())
        c->setEnabled(false);
}
} // namespace

void disemblr::describe(engine::FieldTable<disemblr>& t) {
    t.field("ParentStick", &disemblr::ParentStick, "the stickman taken apart")
        .field("countRestart", &disemblr::countRestart, "physics steps before the restart")
        .field("PowerAbility", &disemblr::PowerAbility, "not played");
}

void disemblr::onContactBegin(const engine::Contact& contact) {
    engine::SceneObject* other = contact.otherObject;
    if (!other || other->layer() != layers::PlayerBody)
        return;
    // Each further touch by a loose part loads the full count again, so the restart waits for the
    // last one.
    countRestart = kRestartCount;
    // A body with no parent is a stickman of one piece: it is its own root.
    engine::SceneObject& stick = other->parent() ? *other->parent() : *other;
    ParentStick = stick;
    takeApart(stick);
}

void disemblr::takeApart(engine::SceneObject& stick) {
    // Joints are found first and the parts through them, so a body without a hinge or fixed joint
    // is left alone.
    hinges_.clear();
    stick.getComponentsInChildren<engine::HingeJoint>(hinges_, true);
    for (engine::HingeJoint* h : hinges_) {
        h->setEnabled(false);
        engine::SceneObject& part = h->object();
        disable<Pied>(part);
        disable<Main>(part);
        disable<Jambe>(part);
        disable<Equilibre>(part);
        disable<PlayerDirection>(part);
    }
    // Emptied at once so that no joint pointer is kept past this call.
    hinges_.clear();
    fixed_.clear();
    stick.getComponentsInChildren<engine::FixedJoint>(fixed_, true);
    for (engine::FixedJoint* f : fixed_) {
        f->setEnabled(false);
        disable<Equilibre>(f->object());
    }
    fixed_.clear();
}

void disemblr::onPhysicsStep() {
    if (countRestart <= 0)
        return;
    // The count moves on after the request, to 1 and then 0, so one countdown asks for the reload
    // only once.
    if (countRestart == kReloadAt)
        engine().loadScene(engine().activeSceneName());
    --countRestart;
}

} // namespace game
