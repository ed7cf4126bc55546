/*
 * Emits, moves and draws short-lived particles. play() starts over with a burst, onFrame() passes
 * the frame's time to simulate(), which emits by rate, moves the particles and removes the expired
 * ones, and render() draws what is left. Positions are world positions fixed at emission, so
 * living particles do not follow their object when it moves. Emission goes through emit(), which
 * keeps the list within maxParticles.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/DrawContext.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace engine {

void ParticleSystem::describe(FieldTable<ParticleSystem>& t) {
    t.enumField("shape", &ParticleSystem::shape, {"cone", "sphere"})
        .field("coneAngle", &ParticleSystem::coneAngle, FieldRange::between(0, 180))
        .field("radius", &ParticleSystem::radius, FieldRange::nonNegative(fieldLimits::kSize))
        .field("startSize", &ParticleSystem::startSize, FieldRange::nonNegative(fieldLimits::kSize))
        .field("startSpeed", &ParticleSystem::startSpeed, FieldRange::finite(fieldLimits::kSpeed))
        .field("startLifetime", &ParticleSystem::startLifetime,
               FieldRange::positive(fieldLimits::kSeconds))
        .field("randomness", &ParticleSystem::randomness, FieldRange::between(0, 1))
        .field("velocityOverLifetime", &ParticleSystem::velocityOverLifetime,
               FieldRange::finite(fieldLimits::kSpeed))
        .field("gravity", &ParticleSystem::gravity, FieldRange::finite(fieldLimits::kSpeed))
        .field("startColor", &ParticleSystem::startColor)
        .field("fadeOut", &ParticleSystem::fadeOut)
        .field("shrink", &ParticleSystem::shrink)
        .field("burstCount", &ParticleSystem::burstCount,
               FieldRange::count(fieldLimits::kParticles))
        .field("rateOverTime", &ParticleSystem::rateOverTime,
               FieldRange::nonNegative(fieldLimits::kParticles))
        .field("looping", &ParticleSystem::looping)
        .field("playOnEnable", &ParticleSystem::playOnEnable)
        .field("maxParticles", &ParticleSystem::maxParticles,
               FieldRange::count(fieldLimits::kParticles))
        .field("sortingOrder", static_cast<int ParticleSystem::*>(&ParticleSystem::sortingOrder));
}

void ParticleSystem::reserve() {
    // The limit is written back to the field. Room for that many is taken ahead, so that emitting
    // does not have to grow the list.
    maxParticles = std::clamp(maxParticles, 0, 100000);
    if (particles_.capacity() < static_cast<std::size_t>(maxParticles))
        particles_.reserve(static_cast<std::size_t>(maxParticles));
}

void ParticleSystem::onCreate() {
    // Particles draw from their own generator so that effects never shift the game's random
    // sequence; seeded from the game's seed and the object, so runs still repeat.
    std::uint64_t h = std::hash<std::string>{}(object().name());
    Vec3 p = object().transform().position();
    std::uint32_t bits[3];
    // The position's bits go into the seed so that objects of the same name in different places do
    // not share a sequence.
    std::memcpy(bits, &p, sizeof bits);
    h ^= (std::uint64_t(bits[0]) << 32 | bits[1]) * 0x9E3779B97F4A7C15ull ^ bits[2];
    random_.setSeed(engine().random().seed() * 0xD1B54A32D192ED03ull ^ h);
    reserve();
}

void ParticleSystem::onAttached() {
    reserve();
}

void ParticleSystem::onEnable() {
    if (playOnEnable)
        play();
}

void ParticleSystem::onDisable() {
    // The particles go as well, so an object enabled again does not show old ones.
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::play() {
    reserve();
    particles_.clear();
    playing_ = true;
    // Drops the fraction of a particle owed from an earlier run.
    emitDebt_ = 0;
    emit(burstCount);
    if (!looping && rateOverTime <= 0)
        playing_ = false; // a plain burst is done emitting at once
}

void ParticleSystem::stop() {
    // Stops the emission by rate alone: living particles still move and age in simulate() until
    // their lifetime ends.
    playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    if (count <= 0)
        return;
    reserve();
    const Transform& tr = object().transform();
    Vec2 origin = tr.position().xy();
    Vec2 up = tr.up();
    float vary = clamp01(randomness);
    // Once the list is full the rest of the count is dropped, not held back for later.
    for (int i = 0; i < count && particles_.size() < static_cast<std::size_t>(maxParticles); ++i) {
        Vec2 dir;
        if (shape == ParticleShape::Cone) {
            // The angle goes to both sides of the object's up direction, so a coneAngle of 30
            // gives a spread of 60 degrees.
            float a = random_.range(-coneAngle, coneAngle);
            dir = rotate(up, a);
        } else {
            float a = random_.range(0.0f, 360.0f);
            dir = rotate({1, 0}, a);
        }
        Particle p;
        // The order of the random draws is part of the result: a draw added, removed or moved
        // changes the effect that a given seed produces.
        p.position = origin + dir * (radius * random_.value());
        // Variation takes away from the set speed and does not add to it: a randomness of 0.4 with
        // a drawn value of 0.5 gives 0.8 of startSpeed. Lifetime and size below work the same way.
        p.velocity = dir * (startSpeed * (1 - vary * random_.value()));
        // The lower bound keeps the division by lifetime in render() away from zero.
        p.lifetime = std::max(startLifetime * (1 - vary * random_.value()), 0.001f);
        p.size = startSize * (1 - vary * random_.value());
        particles_.push_back(p);
    }
}

void ParticleSystem::onFrame() {
    simulate(time().deltaTime);
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0)
        return;
    if (playing_ && looping && rateOverTime > 0) {
        // Carries fractions from step to step, so the rate holds at any frame length. At a rate of
        // 10 and a dt of 0.25 the debt is 2.5: two are emitted, 0.5 stays, and the next step emits
        // three.
        emitDebt_ += rateOverTime * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
    // Moves the position directly and is not added to the velocity, so it is a steady drift, while
    // gravity builds up in the velocity.
    Vec2 push = velocityOverLifetime * dt;
    Vec2 fall = gravity * dt;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += fall;
        p.position += p.velocity * dt + push;
    }
    // Runs after ageing, so a particle that expires in this step is not drawn again.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::render(DrawContext& dc) {
    for (const Particle& p : particles_) {
        float t = clamp01(p.age / p.lifetime);
        Color c = startColor;
        if (fadeOut)
            c.a *= 1 - t;
        // p.size itself is not changed; the shrinking is worked out afresh from the age at each
        // drawing.
        float size = shrink ? p.size * (1 - t) : p.size;
        float px = size * 0.5f * dc.view().pixelsPerUnit();
        Vec2 s = dc.view().worldToScreen(p.position);
        // Out of the picture: nothing to draw (written so that a NaN is out too).
        float w = static_cast<float>(dc.view().pixelWidth);
        float h = static_cast<float>(dc.view().pixelHeight);
        // Half the drawn size, no less than half a pixel, with one pixel to spare.
        float reach = std::max(px, 0.5f) + 1;
        if (!(s.x > -reach && s.x < w + reach && s.y > -reach && s.y < h + reach))
            continue;
        // Tiny particles are squares: a circle of a few pixels costs more and looks the same.
        if (px < 3) {
            // At least one pixel across, so that a very small particle does not vanish.
            float h = std::max(px, 0.5f);
            Vec2 q[4] = {
                {s.x - h, s.y - h}, {s.x + h, s.y - h}, {s.x + h, s.y + h}, {s.x - h, s.y + h}};
            Vec2 w[4];
            // fillConvex() takes world points, so the pixel corners are converted there and it
            // converts them back. The square thus stays upright on screen under a turned camera.
            for (int i = 0; i < 4; ++i)
                w[i] = dc.view().screenToWorld(q[i]);
            dc.fillConvex(w, 4, c);
        } else {
            dc.fillCircleScreen(s, px, c);
        }
    }
}

} // namespace engine
