#include "engine/audio/ClipLibrary.h"

#include "engine/audio/SoundSynth.h"

#include <algorithm>

namespace engine {

namespace {

void addGameSounds(ClipLibrary& lib) {
    std::uint32_t seed = 1;
    auto make = [&](const std::string& name, const SoundParams& p) {
        lib.add(synthesize(name, p, seed++));
    };

    // Body hits: a low noisy thump, a little different each.
    for (int i = 0; i < 4; ++i) {
        SoundParams p;
        p.wave = Waveform::Noise;
        p.attack = 0.001f;
        p.sustain = 0.02f + 0.01f * i;
        p.decay = 0.12f + 0.03f * i;
        p.punch = 0.5f;
        p.startFrequency = 900.0f - 120.0f * i;
        p.endFrequency = 120;
        p.lowPass = 1800.0f - 250.0f * i;
        p.volume = 0.9f;
        make("hit" + std::to_string(i + 1), p);
    }
    {
        SoundParams p; // kick: a punchy sine drop with a noisy attack
        p.wave = Waveform::Sine;
        p.attack = 0.001f;
        p.sustain = 0.04f;
        p.decay = 0.2f;
        p.punch = 0.7f;
        p.startFrequency = 220;
        p.endFrequency = 45;
        p.noiseMix = 0.25f;
        p.lowPass = 2500;
        p.volume = 1;
        make("kick", p);
    }
    for (int i = 0; i < 5; ++i) {
        SoundParams p; // swings: filtered noise that rises and falls
        p.wave = Waveform::Noise;
        p.attack = 0.05f + 0.01f * i;
        p.sustain = 0.04f;
        p.decay = 0.14f + 0.02f * i;
        p.startFrequency = 2500.0f + 300.0f * i;
        p.endFrequency = 900;
        p.lowPass = 1400.0f + 200.0f * i;
        p.highPass = 250;
        p.volume = 0.6f;
        make("woosh" + std::to_string(i + 1), p);
    }
    for (int i = 0; i < 3; ++i) {
        SoundParams p; // shots: a sharp noise crack falling in pitch
        p.wave = Waveform::Noise;
        p.attack = 0.0005f;
        p.sustain = 0.03f;
        p.decay = 0.22f + 0.05f * i;
        p.punch = 0.8f;
        p.startFrequency = 6000.0f - 1000.0f * i;
        p.endFrequency = 300;
        p.lowPass = 6000;
        p.volume = 1;
        make("shot" + std::to_string(i + 1), p);
    }
    {
        SoundParams p; // empty magazine: a dry click
        p.wave = Waveform::Square;
        p.attack = 0.0005f;
        p.sustain = 0.005f;
        p.decay = 0.03f;
        p.startFrequency = 1800;
        p.endFrequency = 900;
        p.highPass = 800;
        p.volume = 0.5f;
        make("empty", p);
    }
    for (int i = 0; i < 3; ++i) {
        SoundParams p; // blades clashing: a bright ringing square with vibrato
        p.wave = Waveform::Square;
        p.dutyCycle = 0.3f;
        p.attack = 0.001f;
        p.sustain = 0.03f;
        p.decay = 0.3f + 0.05f * i;
        p.punch = 0.6f;
        p.startFrequency = 1500.0f + 250.0f * i;
        p.endFrequency = 1300.0f + 200.0f * i;
        p.vibratoDepth = 0.03f;
        p.vibratoRate = 35;
        p.noiseMix = 0.2f;
        p.highPass = 600;
        p.volume = 0.45f;
        make("clash" + std::to_string(i + 1), p);
    }
    for (int i = 0; i < 3; ++i) {
        SoundParams p; // footsteps: short soft thuds
        p.wave = Waveform::Noise;
        p.attack = 0.002f;
        p.sustain = 0.01f;
        p.decay = 0.06f;
        p.startFrequency = 500.0f + 80.0f * i;
        p.endFrequency = 200;
        p.lowPass = 900;
        p.volume = 0.5f;
        make("step" + std::to_string(i + 1), p);
    }
    for (int i = 0; i < 3; ++i) {
        SoundParams p; // death cries: a falling saw voice with vibrato
        p.wave = Waveform::Saw;
        p.attack = 0.02f;
        p.sustain = 0.2f + 0.05f * i;
        p.decay = 0.35f;
        p.startFrequency = 520.0f - 60.0f * i;
        p.endFrequency = 140.0f - 20.0f * i;
        p.vibratoDepth = 0.06f;
        p.vibratoRate = 7.0f + i;
        p.lowPass = 1600;
        p.volume = 0.55f;
        make("death" + std::to_string(i + 1), p);
    }
    {
        SoundParams p; // pick-up: a rising chirp
        p.wave = Waveform::Square;
        p.attack = 0.002f;
        p.sustain = 0.08f;
        p.decay = 0.12f;
        p.startFrequency = 600;
        p.endFrequency = 1600;
        p.volume = 0.4f;
        make("pickup", p);
    }
    {
        SoundParams p; // heal: a soft rising sine
        p.wave = Waveform::Sine;
        p.attack = 0.03f;
        p.sustain = 0.15f;
        p.decay = 0.25f;
        p.startFrequency = 440;
        p.endFrequency = 880;
        p.vibratoDepth = 0.02f;
        p.vibratoRate = 12;
        p.volume = 0.5f;
        make("heal", p);
    }
    {
        SoundParams p; // shrinking back: a falling triangle
        p.wave = Waveform::Triangle;
        p.attack = 0.01f;
        p.sustain = 0.15f;
        p.decay = 0.2f;
        p.startFrequency = 900;
        p.endFrequency = 200;
        p.volume = 0.5f;
        make("shrink", p);
    }
    {
        SoundParams p; // breaking: a long crunchy noise
        p.wave = Waveform::Noise;
        p.attack = 0.001f;
        p.sustain = 0.08f;
        p.decay = 0.35f;
        p.punch = 0.5f;
        p.startFrequency = 3000;
        p.endFrequency = 400;
        p.lowPass = 3000;
        p.volume = 0.8f;
        make("break", p);
    }
    {
        SoundParams p; // interface click
        p.wave = Waveform::Square;
        p.attack = 0.0005f;
        p.sustain = 0.01f;
        p.decay = 0.02f;
        p.startFrequency = 1200;
        p.endFrequency = 1200;
        p.lowPass = 5000;
        p.volume = 0.35f;
        make("click", p);
    }
    {
        SoundParams p; // elevator: a low hum that rises, with a soft ding at the end
        p.wave = Waveform::Triangle;
        p.attack = 0.1f;
        p.sustain = 0.9f;
        p.decay = 0.4f;
        p.startFrequency = 90;
        p.endFrequency = 160;
        p.vibratoDepth = 0.01f;
        p.vibratoRate = 5;
        p.noiseMix = 0.05f;
        p.lowPass = 800;
        p.volume = 0.6f;
        make("elevator", p);
    }
    {
        SoundParams p; // electric: a buzzing saw repeating its slide
        p.wave = Waveform::Saw;
        p.attack = 0.005f;
        p.sustain = 0.45f;
        p.decay = 0.15f;
        p.startFrequency = 140;
        p.endFrequency = 90;
        p.repeatEvery = 0.05f;
        p.noiseMix = 0.3f;
        p.highPass = 120;
        p.volume = 0.55f;
        make("electric", p);
    }
}

} // namespace

ClipLibrary& ClipLibrary::builtIn() {
    static ClipLibrary* lib = [] {
        auto* l = new ClipLibrary; // lives for the process: clip pointers sit in components
        addGameSounds(*l);
        return l;
    }();
    return *lib;
}

const AudioClip* ClipLibrary::add(AudioClip clip) {
    all_.push_back(std::make_unique<AudioClip>(std::move(clip)));
    const AudioClip* c = all_.back().get();
    for (auto& live : live_)
        if (live->name() == c->name()) {
            live = c;
            return c;
        }
    live_.push_back(c);
    return c;
}

const AudioClip* ClipLibrary::find(std::string_view name) const {
    for (const AudioClip* c : live_)
        if (c->name() == name)
            return c;
    return nullptr;
}

bool ClipLibrary::resolve(AudioClipRef& ref) const {
    ref.clip = find(ref.name);
    return ref.clip != nullptr;
}

AudioClipRef ClipLibrary::ref(std::string_view name) const {
    AudioClipRef r{std::string(name), nullptr};
    resolve(r);
    return r;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const AudioClip* c : live_)
        out.push_back(c->name());
    return out;
}

} // namespace engine
