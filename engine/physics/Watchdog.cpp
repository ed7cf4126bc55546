#include "engine/physics/Watchdog.h"

#include "engine/core/Scene.h"
#include "engine/device/Log.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace physics_detail {

namespace {

bool finite(b2Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// What is wrong with a body's state, or nullptr when nothing is.
const char* bodyFault(const b2Body& b) {
    const b2Vec2 p = b.GetPosition(), v = b.GetLinearVelocity();
    if (!finite(p) || !std::isfinite(b.GetAngle()))
        return "a position that is not a number";
    if (std::fabs(p.x) > Watchdog::kMaxCoordinate || std::fabs(p.y) > Watchdog::kMaxCoordinate)
        return "a position far outside any world";
    if (!finite(v) || !std::isfinite(b.GetAngularVelocity()))
        return "a velocity that is not a number";
    if (v.LengthSquared() > Watchdog::kMaxSpeed * Watchdog::kMaxSpeed ||
        std::fabs(b.GetAngularVelocity()) > Watchdog::kMaxAngularSpeed)
        return "an absurd velocity";
    return nullptr;
}

bool movable(const b2Body* b) {
    return b && b->GetType() != b2_staticBody && WorldImpl::bodyOf(b);
}

// The object a unit of bodies hangs from: the object holding the body's live collision
// group (a fighter's root), or null for a loose body.
SceneObject* assemblyRoot(SceneObject& object) {
    const std::uint32_t group = WorldImpl::groupOf(object);
    if (group == 0)
        return nullptr;
    for (SceneObject* o = &object; o; o = o->parent())
        if (auto* g = o->getComponent<CollisionGroup>(); g && g->id() == group)
            return o;
    return nullptr;
}

bool inUnit(const SceneObject& object, const SceneObject& unit) {
    return &object == &unit || object.isDescendantOf(unit);
}

std::string quoted(const SceneObject& o) {
    return "'" + o.name() + "'";
}

constexpr std::size_t kJointHeadroom = 32; // and bodies

} // namespace

void Watchdog::check(WorldImpl& world) {
    ++steps_;
    if (RigidBody* rb = forced_.body.get()) {
        for (b2Body* b = world.world_.GetBodyList(); b; b = b->GetNext())
            if (WorldImpl::bodyOf(b) == rb) {
                b->SetTransform(toB2(forced_.position), forced_.angle);
                b->SetLinearVelocity(toB2(forced_.velocity));
            }
        forced_ = {};
    }
    current_.clear();
    faults_.clear();
    // Bodies come in play too (an enemy made, a weapon dropped): the same room to grow.
    if (current_.capacity() < world.bodies_.size())
        current_.reserve(2 * world.bodies_.size() + kJointHeadroom);
    mended_ = false;
    // The world's body list rather than Box2D's: a stream to read, not a chain to follow.
    const std::vector<BodySlot>& bodies = world.bodies_;
    const std::size_t n = bodies.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n)
            prefetchBody(bodies[i + kPrefetchAhead].body);
        const BodySlot& slot = bodies[i];
        const b2Body* b = slot.body;
        if (!b->IsEnabled() || b->GetType() == b2_staticBody) {
            current_.push_back({nullptr, slot.rb});
            continue;
        }
        if (const char* what = bodyFault(*b))
            faults_.push_back({b, slot.object, nullptr, what});
        current_.push_back({b, slot.rb, fromB2(b->GetPosition()), b->GetAngle(),
                            fromB2(b->GetWorldCenter()), b->IsAwake()});
    }
    if (jointsChanged_) {
        jointsNow_.clear();
        // Joints come and go in play (a weapon taken is a joint made): room for twice as
        // many as now, so that taking one more than ever before does not allocate mid-fight.
        const auto count = static_cast<std::size_t>(world.world_.GetJointCount());
        if (jointsNow_.capacity() < count + 1)
            jointsNow_.reserve(2 * count + kJointHeadroom);
        for (b2Joint* j = world.world_.GetJointList(); j; j = j->GetNext()) {
            jointsNow_.push_back(watch(*j));
            // A joint tears from a whole state: one made with its anchors apart (a hinge told
            // to snap two bodies together, a distance joint shorter than the gap) is closing.
            if (!jointsNow_.back().whole && wasWhole(j, jointsNow_.size() - 1))
                noteTorn(*j);
        }
        std::swap(jointsLast_, jointsNow_);
        jointsChanged_ = false;
        gone_.clear();
        forgetJoints_ = false;
    } else {
        // The same joints as after the last step, in the same order: their states are
        // updated where they are kept.
        const std::size_t count = jointsLast_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kPrefetchAhead < count) {
                prefetch(jointsLast_[i + kPrefetchAhead].bodyA);
                prefetch(jointsLast_[i + kPrefetchAhead].bodyB);
            }
            JointState& js = jointsLast_[i];
            const bool was = js.whole;
            js.whole = withinReach(js);
            if (!js.whole && was)
                noteTorn(*static_cast<b2Joint*>(const_cast<void*>(js.joint)));
        }
    }
    if (!faults_.empty()) {
        mend();
        mended_ = true;
        // The mended units are back in a pose where their joints were whole.
        // (What the mending destroyed took its joints with it: those are not read.)
        for (JointState& js : jointsLast_)
            if (!js.whole && !forgetJoints_ &&
                std::find(gone_.begin(), gone_.end(), js.joint) == gone_.end())
                js.whole = withinReach(js);
    }
    std::swap(last_, current_);
}

void Watchdog::noteTorn(b2Joint& j) {
    // NaN gaps land here too. The joint's own object is named, with the other side.
    b2Body* body = movable(j.GetBodyA()) ? j.GetBodyA() : j.GetBodyB();
    if (!movable(body))
        return;
    const auto* joint = reinterpret_cast<const Joint*>(j.GetUserData().pointer);
    const SceneObject* named = joint ? &joint->object() : &WorldImpl::bodyOf(body)->object();
    b2Body* otherBody = body == j.GetBodyA() ? j.GetBodyB() : j.GetBodyA();
    const SceneObject* other = nullptr;
    if (movable(otherBody))
        other = &WorldImpl::bodyOf(otherBody)->object();
    if (other == named)
        other = &WorldImpl::bodyOf(body)->object();
    faults_.push_back({body, named, other, "a torn joint"});
}

Watchdog::JointState Watchdog::watch(b2Joint& j) {
    JointState js;
    js.joint = &j;
    js.bodyA = j.GetBodyA();
    js.bodyB = j.GetBodyB();
    auto anchors = [&](const auto& typed, float allowed) {
        js.localA = fromB2(typed.GetLocalAnchorA());
        js.localB = fromB2(typed.GetLocalAnchorB());
        js.allowed = allowed;
    };
    // A hinge's and a fixed joint's anchors meet; a distance joint's stay within its length.
    // Our joints change none of this without making their Box2D joint again.
    switch (j.GetType()) {
    case e_revoluteJoint:
        anchors(static_cast<const b2RevoluteJoint&>(j), 0);
        break;
    case e_weldJoint:
        anchors(static_cast<const b2WeldJoint&>(j), 0);
        break;
    case e_distanceJoint: {
        const auto& d = static_cast<const b2DistanceJoint&>(j);
        anchors(d, d.GetMaxLength());
        break;
    }
    default:
        break;
    }
    js.whole = withinReach(js);
    return js;
}

bool Watchdog::withinReach(const JointState& js) {
    if (js.allowed < 0)
        return true;
    const auto* a = static_cast<const b2Body*>(js.bodyA);
    const auto* b = static_cast<const b2Body*>(js.bodyB);
    if (!a->IsEnabled() || !b->IsEnabled())
        return true;
    const b2Vec2 anchorA = b2Mul(a->GetTransform(), toB2(js.localA));
    const b2Vec2 anchorB = b2Mul(b->GetTransform(), toB2(js.localB));
    return (anchorB - anchorA).Length() <= js.allowed + kTornDistance;
}

bool Watchdog::wasWhole(const void* joint, std::size_t hint) const {
    if (forgetJoints_ || std::find(gone_.begin(), gone_.end(), joint) != gone_.end())
        return false; // made since the last step where a destroyed one was
    if (hint < jointsLast_.size() && jointsLast_[hint].joint == joint)
        return jointsLast_[hint].whole;
    for (const JointState& js : jointsLast_)
        if (js.joint == joint)
            return js.whole;
    return false; // new since the last step
}

const Watchdog::Pose* Watchdog::lastPose(const void* body, const void* component,
                                         std::size_t hint) const {
    auto matches = [&](const Pose& p) { return p.body == body && p.component == component; };
    if (hint < last_.size() && matches(last_[hint]))
        return &last_[hint];
    for (const Pose& p : last_)
        if (matches(p))
            return &p;
    return nullptr;
}

bool Watchdog::spendRestore(const SceneObject& unit) {
    for (Restores& r : restores_)
        if (r.unit.get() == &unit) {
            if (steps_ - r.firstStep > static_cast<std::uint64_t>(kRepeatSteps)) {
                r.count = 0;
                r.firstStep = steps_;
            }
            return ++r.count <= kMaxRestores;
        }
    restores_.erase(std::remove_if(restores_.begin(), restores_.end(),
                                   [](const Restores& r) { return !r.unit.get(); }),
                    restores_.end());
    restores_.push_back({Handle<SceneObject>(const_cast<SceneObject*>(&unit)), 1, steps_});
    return true;
}

void Watchdog::mend() {
    std::vector<const SceneObject*> done;
    for (const Fault& f : faults_) {
        auto* body = static_cast<b2Body*>(const_cast<void*>(f.body));
        SceneObject& object = WorldImpl::bodyOf(body)->object();
        SceneObject* root = assemblyRoot(object);
        SceneObject& unit = root ? *root : object;
        if (std::find(done.begin(), done.end(), &unit) != done.end())
            continue;
        done.push_back(&unit);
        const bool again = hasBrokenDown(unit);

        // Every body of the unit, with its place in this step's list.
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < current_.size(); ++i) {
            const Pose& p = current_[i];
            if (p.body && inUnit(static_cast<const RigidBody*>(p.component)->object(), unit))
                members.push_back(i);
        }
        bool restorable = !again;
        for (std::size_t i : members)
            restorable = restorable && lastPose(current_[i].body, current_[i].component, i);
        restorable = restorable && spendRestore(unit);

        std::string line = f.other ? "physics: the joint of " + quoted(*f.named) + " to " +
                                         quoted(*f.other) + " was torn"
                                   : "physics: " + quoted(*f.named) + " had " + f.what;
        if (restorable) {
            for (std::size_t i : members) {
                Pose& now = current_[i];
                const Pose sound = *lastPose(now.body, now.component, i);
                auto* b = static_cast<b2Body*>(const_cast<void*>(now.body));
                b->SetTransform(toB2(sound.position), sound.angle);
                b->SetLinearVelocity(b2Vec2(0, 0));
                b->SetAngularVelocity(0);
                b->SetAwake(true);
                now.position = sound.position;
                now.angle = sound.angle;
                now.center = fromB2(b->GetWorldCenter());
                now.awake = true;
            }
            line += "; " + quoted(unit) + " was put back in its last sound pose";
        } else {
            // Out of the simulation where it was last drawn, so that nothing it touches
            // takes its numbers, and so that a later activation brings back a sane pose.
            for (std::size_t i : members) {
                auto* b = static_cast<b2Body*>(const_cast<void*>(current_[i].body));
                const auto* rb = static_cast<const RigidBody*>(current_[i].component);
                const NativePose pose = nativePose(rb->object().transform());
                b->SetTransform(pose.position, pose.angle);
                b->SetLinearVelocity(b2Vec2(0, 0));
                b->SetAngularVelocity(0);
                b->SetEnabled(false);
                current_[i].body = nullptr;
            }
            if (root) {
                if (!again)
                    brokenDown_.push_back(Handle<SceneObject>(root));
                line += "; " + quoted(unit) + " was taken out of the simulation";
            } else {
                if (!object.destroyed())
                    object.scene().destroy(object);
                line += "; it was destroyed";
            }
        }
        if (!again)
            logLine(line);
    }
}

bool Watchdog::hasBrokenDown(const SceneObject& object) const {
    for (const Handle<SceneObject>& h : brokenDown_)
        if (const SceneObject* root = h.get())
            if (inUnit(object, *root) || root->isDescendantOf(object))
                return true;
    return false;
}

} // namespace physics_detail

bool PhysicsWorld::hasBrokenDown(const SceneObject& object) const {
    return impl_->watchdog_.hasBrokenDown(object);
}

void forceBodyStateForTest(PhysicsWorld& world, RigidBody& body, Vec2 position, float degrees,
                           Vec2 velocity) {
    world.impl().watchdog_.force(
        {Handle<RigidBody>(body), position, degrees * kDegToRad, velocity});
}

} // namespace engine
