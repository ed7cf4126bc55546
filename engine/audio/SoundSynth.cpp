/*
 * Renders a SoundParams into 16-bit mono samples, one at a time. Each pass of the loop works out
 * the slid frequency, advances the phase, picks the wave's value, blends in noise, applies the
 * envelope, filters, and then scales and clips. Phase, filter states and held noise carry over
 * between samples, so the samples must be made in order. Every random draw comes from one
 * generator started with the seed, so adding or moving a draw changes the noise after it.
 */
#include "engine/audio/SoundSynth.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioClip synthesize(std::string name, const SoundParams& p, std::uint32_t seed, int sampleRate) {
    sampleRate = std::clamp(sampleRate, 8000, 96000);
    float attack = std::max(p.attack, 0.0f), sustain = std::max(p.sustain, 0.0f),
          decay = std::max(p.decay, 0.0f);
    // Clips longer than this are a mistake in the parameters, not a sound effect.
    float total = std::min(attack + sustain + decay, 10.0f);
    // Rounded down: the default 0.205 s at 22050 Hz gives 4520 samples, and zero lengths give an
    // empty clip.
    auto count = static_cast<std::size_t>(total * static_cast<float>(sampleRate));
    std::vector<std::int16_t> out(count);
    Random rng(seed);

    const float dt = 1.0f / static_cast<float>(sampleRate);
    // At least 1 Hz, which keeps f1 / f0 defined and positive for the slide.
    float f0 = std::max(p.startFrequency, 1.0f), f1 = std::max(p.endFrequency, 1.0f);
    float phase = 0;
    // One-pole filters: enough to darken or thin the sound.
    float lpState = 0, hpState = 0, hpPrevIn = 0;
    float lpK = p.lowPass > 0 ? 1 - std::exp(-2 * kPi * p.lowPass * dt) : 1;
    float hpK = p.highPass > 0 ? 1 / (1 + 2 * kPi * p.highPass * dt) : 0;
    float noiseHold = 0;
    // Starts full so that the first sample already draws a noise value.
    float noisePhase = 1;

    for (std::size_t i = 0; i < count; ++i) {
        float t = static_cast<float>(i) * dt;
        float slideT = p.repeatEvery > 0 ? std::fmod(t, p.repeatEvery) / p.repeatEvery
                                         : (total > 0 ? t / total : 0);
        // Equal ratios in equal times: from 440 to 110 Hz, halfway is 220 Hz.
        float freq = f0 * std::pow(f1 / f0, slideT);
        if (p.vibratoDepth > 0)
            freq *= 1 + p.vibratoDepth * std::sin(2 * kPi * p.vibratoRate * t);
        phase += freq * dt;
        phase -= std::floor(phase);

        float osc = 0;
        switch (p.wave) {
        case Waveform::Square:
            osc = phase < p.dutyCycle ? 1.0f : -1.0f;
            break;
        case Waveform::Saw:
            osc = 2 * phase - 1;
            break;
        case Waveform::Sine:
            osc = std::sin(2 * kPi * phase);
            break;
        case Waveform::Triangle:
            osc = 1 - 4 * std::fabs(phase - 0.5f);
            break;
        case Waveform::Noise:
            // Noise held per period, so its pitch still follows the slide.
            noisePhase += freq * dt;
            if (noisePhase >= 1) {
                noisePhase -= std::floor(noisePhase);
                noiseHold = rng.range(-1.0f, 1.0f);
            }
            osc = noiseHold;
            break;
        }
        if (p.noiseMix > 0)
            osc = osc * (1 - p.noiseMix) + rng.range(-1.0f, 1.0f) * p.noiseMix;

        // With punch 0.5 the sustain starts at 2 and falls to 1, where the decay takes over
        // without a jump.
        float env;
        if (t < attack)
            env = attack > 0 ? t / attack : 1;
        else if (t < attack + sustain)
            env = 1 + p.punch * (1 - (t - attack) / std::max(sustain, dt)) * 2;
        else
            env = decay > 0 ? std::max(0.0f, 1 - (t - attack - sustain) / decay) : 0;

        float s = osc * env;
        lpState += (s - lpState) * lpK;
        s = lpState;
        if (p.highPass > 0) {
            hpState = hpK * (hpState + s - hpPrevIn);
            hpPrevIn = s;
            s = hpState;
        }
        s = std::clamp(s * p.volume, -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return AudioClip(std::move(name), sampleRate, std::move(out));
}

} // namespace engine
