// Vectors, colours and the numeric conventions every part of the game shares: angles in
// degrees, normalising that gives the zero vector for (almost) zero input, and the
// approximate equality the game uses for vectors and colours.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
// Vectors this short or shorter normalise to zero instead of blowing up.
inline constexpr float kNormalizeEpsilon = 0.00001f;
// Two vectors or colours are equal when their squared distance is below this.
inline constexpr float kApproxEqualSquared = 1e-10f;

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return x += o.x, y += o.y, *this; }
    constexpr Vec2& operator-=(Vec2 o) { return x -= o.x, y -= o.y, *this; }
    constexpr Vec2& operator*=(float s) { return x *= s, y *= s, *this; }
    // Exact comparison; use approxEqual for the game's notion of equality.
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec2 normalized() const {
        float m = magnitude();
        return m > kNormalizeEpsilon ? Vec2{x / m, y / m} : Vec2{};
    }
};
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return x += o.x, y += o.y, z += o.z, *this; }
    constexpr Vec3& operator-=(Vec3 o) { return x -= o.x, y -= o.y, z -= o.z, *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec3 normalized() const {
        float m = magnitude();
        return m > kNormalizeEpsilon ? Vec3{x / m, y / m, z / m} : Vec3{};
    }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

// Red, green, blue, alpha, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
};

constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
constexpr float sqrDistance(Vec2 a, Vec2 b) {
    return (a - b).sqrMagnitude();
}
constexpr float sqrDistance(Vec3 a, Vec3 b) {
    return (a - b).sqrMagnitude();
}

constexpr bool approxEqual(Vec2 a, Vec2 b) {
    return sqrDistance(a, b) < kApproxEqualSquared;
}
constexpr bool approxEqual(Vec3 a, Vec3 b) {
    return sqrDistance(a, b) < kApproxEqualSquared;
}
// Colours compare as 4-vectors.
constexpr bool approxEqual(Color a, Color b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < kApproxEqualSquared;
}

constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
constexpr float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Rotates v by an angle in degrees, counter-clockwise.
inline Vec2 rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The z component of the orientation quaternion for a rotation of `degrees` about the
// screen axis: sin(theta / 2). Balance measures tilt with it.
inline float quaternionZ(float degrees) {
    return std::sin(degrees * kDegToRad * 0.5f);
}

// Angle of a direction in degrees, -180..180.
inline float angleOf(Vec2 v) {
    return std::atan2(v.y, v.x) * kRadToDeg;
}

} // namespace engine
