// The ranges the physics layer keeps every value in before Box2D sees it, so that nothing a
// component, a content file or a bug hands over can make Box2D assert or go non-finite.
// Included only by this folder's sources. The reasons for each range are in README.md.
#pragma once

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail::limits {

inline constexpr float kMinMass = 0.0001f;
inline constexpr float kMaxMass = 1e6f;
inline constexpr float kDefaultMass = 1;
inline constexpr float kMaxCoordinate = 1e5f; // positions, anchors, targets, shape points
inline constexpr float kMinExtent = 0.01f;    // full width of the smallest collider
inline constexpr float kMaxExtent = 1e4f;
inline constexpr float kMaxScale = 1e4f;
inline constexpr float kMaxAngle = 1e6f;        // degrees, never wrapped
inline constexpr float kMaxSpeed = 1e4f;        // units per second
inline constexpr float kMaxAngularSpeed = 1e5f; // degrees per second
inline constexpr float kMaxForce = 1e8f;        // forces and torques
inline constexpr float kMaxImpulse = 1e6f;      // impulses and angular impulses
inline constexpr float kMaxGravity = 1e4f;      // each axis, units per second squared
inline constexpr float kMaxGravityScale = 1e3f;
inline constexpr float kMaxDrag = 1e4f;
inline constexpr float kMaxFriction = 1e3f;
inline constexpr float kMaxBounciness = 10;
inline constexpr float kMaxDensity = 1e9f;
inline constexpr float kMaxFrequency = 1e3f; // hertz, joint springs
inline constexpr float kMaxDampingRatio = 1e3f;
inline constexpr float kMaxMotorTorque = 1e9f;
inline constexpr float kMaxAnchorReach = 10; // a joint's anchor from its body's origin

inline bool finite(float v) {
    return std::isfinite(v);
}
inline bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Within [lo, hi]; infinities go to the nearer end, NaN to the fallback.
inline float clamp(float v, float lo, float hi, float fallback) {
    if (std::isnan(v))
        return fallback;
    return std::clamp(v, lo, hi);
}

// Each axis within +-limit, NaN to the fallback's axis.
inline Vec2 clampAxes(Vec2 v, float limit, Vec2 fallback = {}) {
    return {clamp(v.x, -limit, limit, fallback.x), clamp(v.y, -limit, limit, fallback.y)};
}

// The same direction, at most `limit` long; anything non-finite becomes the fallback.
inline Vec2 clampLength(Vec2 v, float limit, Vec2 fallback = {}) {
    if (!finite(v))
        return fallback;
    const float len = std::hypot(v.x, v.y);
    return len > limit ? v * (limit / len) : v;
}

inline float position(float v, float fallback = 0) {
    return clamp(v, -kMaxCoordinate, kMaxCoordinate, fallback);
}
inline Vec2 position(Vec2 v, Vec2 fallback = {}) {
    return clampAxes(v, kMaxCoordinate, fallback);
}
inline float angle(float degrees, float fallback = 0) {
    return clamp(degrees, -kMaxAngle, kMaxAngle, fallback);
}
// A designer's mass: zero, negative or NaN mean "not set" and take the default.
inline float mass(float m) {
    if (!(m > 0))
        return kDefaultMass;
    return std::clamp(m, kMinMass, kMaxMass);
}
// A collider's full size along one axis: the smallest collider still holds its body up.
inline float extent(float size) {
    if (std::isnan(size))
        return kMinExtent;
    return std::clamp(std::fabs(size), kMinExtent, kMaxExtent);
}
inline Vec2 scale(Vec2 s) {
    return {clamp(s.x, -kMaxScale, kMaxScale, 1), clamp(s.y, -kMaxScale, kMaxScale, 1)};
}
inline float nonNegative(float v, float hi, float fallback = 0) {
    return clamp(v, 0, hi, fallback);
}

} // namespace engine::physics_detail::limits
