// A small sound-effect synthesizer: one oscillator (square, saw, sine, triangle or noise)
// with a pitch slide and vibrato, an attack/sustain/decay envelope with a punch, a noise
// mix, and low-pass and high-pass filters. The game's clips are made with it at start-up.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>

namespace engine {

enum class Waveform { Square, Saw, Sine, Triangle, Noise };

struct SoundParams {
    Waveform wave = Waveform::Square;
    float attack = 0.005f;      // seconds to full volume
    float sustain = 0.05f;      // seconds at full volume
    float decay = 0.15f;        // seconds back to silence
    float punch = 0;            // 0..1: extra volume at the start of the sustain, falling off
    float startFrequency = 440; // Hz
    float endFrequency = 440;   // Hz at the end; the slide is exponential
    float vibratoDepth = 0;     // fraction of the frequency
    float vibratoRate = 0;      // Hz
    float dutyCycle = 0.5f;     // square waves: fraction of the period that is high
    float noiseMix = 0;         // 0..1: white noise blended into the oscillator
    float lowPass = 0;          // Hz; 0 = off
    float highPass = 0;         // Hz; 0 = off
    float volume = 0.8f;        // 0..1 peak
    float repeatEvery = 0;      // seconds; restarts the pitch slide (electric buzz, alarms)
};

// Renders the parameters into a clip; the same parameters and seed give the same samples.
AudioClip synthesize(std::string name, const SoundParams& params, std::uint32_t seed = 1,
                     int sampleRate = 22050);

} // namespace engine
