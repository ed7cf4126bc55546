// Holds the body at its pose relative to the connected body (or the world), rigidly or as a
// spring.
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class FixedJoint : public Joint {
public:
    static void describe(FieldTable<FixedJoint>& t);

    // Springiness in hertz (0: rigid) and its damping ratio.
    float frequency() const { return frequency_; }
    float dampingRatio() const { return dampingRatio_; }
    void setSpring(float frequency, float dampingRatio);

protected:
    void* makeNative(const physics_detail::JointBodies& bodies) override;

private:
    float frequency_ = 0;
    float dampingRatio_ = 0;
};

} // namespace engine
