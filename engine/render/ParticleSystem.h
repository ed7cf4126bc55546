// A burst of small round particles: sparks, blood, dust. It plays each time it is enabled
// (so a pooled effect bursts whenever its object is switched on), emitting from a cone
// along the object's up axis or from a sphere, and fades the particles out over their life.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/render/Renderable.h"

#include <vector>

namespace engine {

enum class ParticleShape { Cone, Sphere };

class ParticleSystem : public Renderable {
public:
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25;            // half-angle of the cone around the object's up axis, degrees
    float radius = 0.1f;             // emission radius around the object, world units
    float startSize = 0.2f;          // particle diameter, world units
    float startSpeed = 5;            // world units per second
    float startLifetime = 0.6f;      // seconds of game time
    float randomness = 0.3f;         // 0..1: how far speed, size and life vary below the start
    Vec2 velocityOverLifetime{0, 0}; // added velocity, world units per second
    Vec2 gravity{0, 0};              // acceleration, world units per second squared
    Color startColor{1, 1, 1, 1};
    bool fadeOut = true;      // alpha falls to 0 over the particle's life
    bool shrink = false;      // size falls to 0 over the particle's life
    int burstCount = 20;      // particles emitted when the system plays
    float rateOverTime = 0;   // further particles per second while playing and looping
    bool looping = false;     // keeps emitting at rateOverTime
    bool playOnEnable = true; // plays each time the component is enabled
    int maxParticles = 200;

    static void describe(FieldTable<ParticleSystem>& t);

    void play();
    void stop();  // no more emission; living particles finish
    void clear(); // removes every particle
    void emit(int count);
    bool isPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    void onCreate() override;
    void onAttached() override; // the pool is reserved here: no burst allocates
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void render(DrawContext& dc) override;

    // Moves the particles on by dt seconds (the frame callback calls it with game time).
    void simulate(float dt);

    struct Particle {
        Vec2 position, velocity; // world units, per second
        float age = 0, lifetime = 1, size = 0.2f;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void reserve();

    std::vector<Particle> particles_;
    Random random_;
    float emitDebt_ = 0;
    bool playing_ = false;
};

} // namespace engine
