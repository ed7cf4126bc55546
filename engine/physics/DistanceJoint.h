// Keeps an anchor of the body at a distance from an anchor on the connected body (or a world
// point): a rigid rod, a rope (maximum only) or a spring.
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class DistanceJoint : public Joint {
public:
    static void describe(FieldTable<DistanceJoint>& t);

    // Anchor on this body, in the object's local space.
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a);
    // Anchor on the connected body (its local space), or a world point without one.
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vec2 a);

    // Taken from the anchors' distance at creation while autoConfigureDistance is set.
    float distance() const { return distance_; }
    void setDistance(float d);
    bool autoConfigureDistance() const { return autoDistance_; }
    void setAutoConfigureDistance(bool on);
    // Only the maximum is kept: the anchors may come closer (a rope).
    bool maxDistanceOnly() const { return maxDistanceOnly_; }
    void setMaxDistanceOnly(bool on);
    // Springiness in hertz (0: rigid) and its damping ratio.
    float frequency() const { return frequency_; }
    float dampingRatio() const { return dampingRatio_; }
    void setSpring(float frequency, float dampingRatio);

    float currentDistance() const;

protected:
    void chooseAnchors(Vec2& own, Vec2& connected) override;
    void* makeNative(const physics_detail::JointBodies& bodies) override;

private:
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};
    float distance_ = 1;
    bool autoDistance_ = true;
    bool maxDistanceOnly_ = false;
    float frequency_ = 0;
    float dampingRatio_ = 0;
    float referenceLength_ = 0; // the distance kept, fixed at the first creation
};

} // namespace engine
