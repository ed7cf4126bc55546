#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/SoundSynth.h"
#include "engine/content/ContentError.h"
#include "engine/content/JsonReader.h"
#include "engine/core/Engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace engine;

namespace {

int zeroCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

float peak(const AudioClip& c) {
    int m = 0;
    for (auto v : c.samples())
        m = std::max(m, std::abs(int(v)));
    return m / 32767.0f;
}

} // namespace

TEST(SoundSynth, EnvelopeLengthPeakSlideAndDeterminism) {
    SoundParams p;
    p.wave = Waveform::Sine;
    p.attack = 0.01f;
    p.sustain = 0.2f;
    p.decay = 0.09f;
    p.startFrequency = 200;
    p.endFrequency = 800;
    p.volume = 0.5f;
    AudioClip a = synthesize("slide", p, 7, 22050);
    EXPECT_EQ(a.name(), "slide");
    EXPECT_NEAR(a.duration(), 0.3f, 1e-3f);
    EXPECT_NEAR(peak(a), 0.5f, 0.02f);
    // The pitch rises: the last tenth crosses zero far more often than the first.
    std::size_t n = a.samples().size();
    EXPECT_GT(zeroCrossings(a.samples(), n * 8 / 10, n * 9 / 10),
              2 * zeroCrossings(a.samples(), n / 10, n * 2 / 10));
    // It ends in silence, and the same parameters and seed give the same samples.
    EXPECT_LT(std::abs(int(a.samples().back())), 400);
    EXPECT_EQ(synthesize("slide", p, 7, 22050).samples(), a.samples());

    p.wave = Waveform::Noise;
    p.startFrequency = p.endFrequency = 8000;
    AudioClip n1 = synthesize("n", p, 1), n2 = synthesize("n", p, 2);
    EXPECT_NE(n1.samples(), n2.samples());
    p.lowPass = 300; // a low-pass takes most of the energy out of white noise
    EXPECT_LT(peak(synthesize("n", p, 1)), peak(n1) * 0.7f);

    // Nonsense parameters still give a bounded clip.
    p.attack = -1;
    p.sustain = 1000;
    EXPECT_LE(synthesize("long", p).duration(), 10.001f);
}

TEST(ClipLibrary, HoldsTheGameSoundsByNameAndResolvesReferences) {
    ClipLibrary& lib = ClipLibrary::builtIn();
    for (const char* name :
         {"hit1",   "hit2",   "hit3",  "hit4",  "kick",     "woosh1",  "woosh2", "woosh3",
          "woosh4", "woosh5", "shot1", "shot2", "shot3",    "empty",   "clash1", "clash2",
          "clash3", "step1",  "step2", "step3", "death1",   "death2",  "death3", "pickup",
          "heal",   "shrink", "break", "click", "elevator", "electric"}) {
        const AudioClip* c = lib.find(name);
        ASSERT_NE(c, nullptr) << name;
        lib.ready(*c);
        EXPECT_GT(c->duration(), 0.01f) << name;
        EXPECT_LT(c->duration(), 2.0f) << name;
        EXPECT_GT(peak(*c), 0.1f) << name; // audible
        EXPECT_LE(peak(*c), 1.0f) << name;
    }
    EXPECT_NE(lib.find("hit1")->samples(), lib.find("hit2")->samples());

    AudioClipRef ref{"kick", nullptr};
    EXPECT_TRUE(lib.resolve(ref));
    EXPECT_EQ(ref.clip, lib.find("kick"));
    AudioClipRef missing{"kcik", lib.find("kick")};
    EXPECT_FALSE(lib.resolve(missing));
    EXPECT_EQ(missing.clip, nullptr);

    ClipLibrary own;
    const AudioClip* first = own.add(AudioClip("x", 22050, {1, 2, 3}));
    const AudioClip* second = own.add(AudioClip("x", 22050, {4}));
    EXPECT_EQ(own.size(), 1u);
    EXPECT_EQ(own.find("x"), second);
    EXPECT_EQ(first->samples().size(), 3u); // a replaced clip stays readable
}

// The sounds file: parameters by name with their defaults, seeds by place, and every
// problem named with its pointer and field while nothing of a broken file is used.
TEST(SoundsFile, ReadsClipsAndSetsThemInPlaceOfTheOldOnes) {
    ContentErrors errors;
    auto value = parseContentJson(R"({"note": "x", "clips": [
        {"name": "a", "wave": "sine", "attack": 0.01, "sustain": 0.1, "decay": 0.1},
        {"name": "b", "seed": 9, "volume": 0.3}]})",
                                  "sounds.json", errors);
    ASSERT_TRUE(value);
    auto sounds = readSounds(*value, "sounds.json", errors);
    ASSERT_TRUE(sounds) << errors.text();
    ASSERT_EQ(sounds->size(), 2u);
    EXPECT_EQ((*sounds)[0].params.wave, Waveform::Sine);
    EXPECT_EQ((*sounds)[0].seed, 1u);
    EXPECT_EQ((*sounds)[1].seed, 9u);
    EXPECT_FLOAT_EQ((*sounds)[1].params.volume, 0.3f);
    EXPECT_FLOAT_EQ((*sounds)[1].params.decay, SoundParams().decay);

    ClipLibrary lib;
    const AudioClip* old = lib.add(AudioClip("old", 22050, {1}));
    lib.setSounds(*sounds);
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_NEAR(lib.ready(*lib.find("a")).duration(), 0.21f, 1e-3f);
    EXPECT_EQ(old->samples().size(), 1u); // still readable by whoever holds it
}

// "c" + std::to_string(i) trips GCC 12's -Wrestrict false positive at -O3.
static std::string clipName(char letter, std::size_t i) {
    std::string name(1, letter);
    name += std::to_string(i);
    return name;
}

// Clips are named at once and synthesized when first needed: a play, or one a frame after
// start-up. Either way they are the samples the synthesizer gives for their parameters.
TEST(SoundsFile, ClipsAreMadeOnFirstPlayOrOneAFrame) {
    std::vector<SoundRecipe> specs(3);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        specs[i].name = clipName('c', i);
        specs[i].seed = static_cast<std::uint32_t>(i + 1);
        specs[i].params.wave = Waveform::Noise;
    }
    ClipLibrary lib;
    lib.setSounds(specs);
    EXPECT_EQ(lib.waiting(), 3u);
    const AudioClip& c1 = *lib.find("c1");
    EXPECT_TRUE(c1.samples().empty());
    EXPECT_EQ(lib.ready(c1).samples(), synthesize("c1", specs[1].params, 2).samples());
    EXPECT_EQ(lib.waiting(), 2u);
    EXPECT_EQ(&lib.ready(c1), &c1); // once made, kept
    // A clip replaced by a newer file is no longer made in the background, but still on
    // its first play by whoever holds it.
    const AudioClip& stale = *lib.find("c2");
    specs.resize(1);
    lib.setSounds(specs);
    EXPECT_TRUE(lib.synthesizeNext()); // the new c0
    EXPECT_FALSE(lib.synthesizeNext());
    EXPECT_FALSE(lib.ready(stale).samples().empty());

    // Through the sound service: the first play makes the clip, and every frame makes one
    // more.
    ClipLibrary four;
    specs.resize(4, specs[0]);
    for (std::size_t i = 0; i < specs.size(); ++i)
        specs[i].name = clipName('d', i);
    four.setSounds(specs);
    NullAudioBackend none;
    Engine e;
    AudioSystem audio(e, none);
    audio.setClips(four);
    audio.play(*four.find("d2"), 1, 1, false);
    EXPECT_FALSE(four.find("d2")->samples().empty());
    EXPECT_TRUE(four.find("d0")->samples().empty());
    e.runFrame(0.02f);
    EXPECT_FALSE(four.find("d0")->samples().empty());
    EXPECT_TRUE(four.find("d1")->samples().empty());
    e.runFrame(0.02f);
    e.runFrame(0.02f);
    EXPECT_EQ(four.waiting(), 0u);
}

TEST(SoundsFile, ABrokenFileIsRefusedWithEveryProblem) {
    struct Case {
        const char* text;
        std::vector<std::string> says;
    } cases[] = {
        {R"([1])", {"sounds.json: expected an object {\"clips\": [...]}, got an array"}},
        {R"({"clip": []})",
         {"sounds.json:/clip: unknown key \"clip\"; expected \"clips\" or \"note\"",
          "sounds.json: a sounds file needs \"clips\": the array of its clips"}},
        {R"({"clips": [7, {"wave": "sine"}, {"name": "a", "wave": "sqare", "atack": 1,
            "volume": 2, "lowPass": "high", "seed": -1},
            {"name": "a", "attack": 0, "sustain": 9, "decay": 9},
            {"name": "b", "startFrequency": 0, "endFrequency": 1e39}]})",
         {"sounds.json:/clips/0: expected a clip {\"name\": ..., \"wave\": ...}, got the number 7",
          "sounds.json:/clips/1/name: name: every clip needs a \"name\", the one content uses",
          "sounds.json:/clips/2/wave: a.wave: expected one of 'square', 'saw', 'sine', "
          "'triangle', 'noise', got the string \"sqare\"",
          "sounds.json:/clips/2/atack: a.atack: unknown clip parameter; did you mean \"attack\"?",
          "sounds.json:/clips/2/volume: a.volume: out of range: expected from 0 to 1, got the "
          "number 2",
          "sounds.json:/clips/2/lowPass: a.lowPass: expected a number, got the string \"high\"",
          "sounds.json:/clips/2/seed: a.seed: out of range: expected from 0 to 2147483647, got "
          "the number -1",
          "sounds.json:/clips/3/name: name: the clip name \"a\" is also used by an earlier clip",
          "sounds.json:/clips/3: a: the clip lasts 18.00 s (attack + sustain + decay); sound "
          "effects last at most 10 s",
          "sounds.json:/clips/4/startFrequency: b.startFrequency: out of range: expected from 1 "
          "to 20000, got the number 0",
          "sounds.json:/clips/4/endFrequency: b.endFrequency: out of range: expected from 1 to "
          "20000, got the number 1e+39"}},
    };
    for (const Case& c : cases) {
        ContentErrors errors;
        auto value = parseContentJson(c.text, "sounds.json", errors);
        ASSERT_TRUE(value) << c.text;
        EXPECT_FALSE(readSounds(*value, "sounds.json", errors)) << c.text;
        std::string text = errors.text();
        for (auto& line : c.says)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin\n"
                                                                 << text;
    }
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(MixerTest, PlaysOnTheDummyDriverAndFinishes) {
    std::string err;
    auto mixer = MixerBackend::open(err);
    ASSERT_TRUE(mixer) << err;
    Engine e;
    AudioSystem audio(e, *mixer);
    EXPECT_TRUE(audio.hasDevice());
    const AudioClip* click = ClipLibrary::builtIn().find("click"); // 30 ms
    VoiceId v = audio.play(*click, 0.8f, 1.0f, false);
    ASSERT_NE(v, kNoVoice);
    EXPECT_TRUE(audio.playing(v));
    // Pitched copies are converted too (and cached per pitch).
    VoiceId high = audio.play(*click, 0.5f, 2.0f, false);
    EXPECT_NE(high, kNoVoice);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((audio.playing(v) || audio.playing(high)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio.playing(v));
    EXPECT_FALSE(audio.playing(high));

    // A looping voice plays until stopped; an old id never stops a newer sound.
    VoiceId loop = audio.play(*click, 1, 1, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(audio.playing(loop));
    audio.stop(v); // long finished: must not touch the loop on a reused channel
    EXPECT_TRUE(audio.playing(loop));
    audio.stop(loop);
    EXPECT_FALSE(audio.playing(loop));
}

TEST_F(MixerTest, SourcesPlayAtTheirVolumeAndStaySilentWhenOff) {
    std::string err;
    auto mixer = MixerBackend::open(err);
    ASSERT_TRUE(mixer) << err;
    Engine e;
    AudioSystem audio(e, *mixer);
    SceneObject& cam = e.scene().createObject("Main Camera");
    auto& src = cam.addComponent<AudioSource>();
    src.volume = 0.5f;
    src.pitch = 1.5f;
    const AudioClip* hit = ClipLibrary::builtIn().find("hit1");

    src.playOneShot(hit, 0.6f);
    ASSERT_NE(audio.lastPlayed(), nullptr);
    EXPECT_EQ(audio.lastPlayed()->clip, hit);
    EXPECT_NEAR(audio.lastPlayed()->volume, 0.3f, 1e-6f);
    EXPECT_NEAR(audio.lastPlayed()->pitch, 1.5f, 1e-6f);
    src.playOneShot(ClipLibrary::builtIn().ref("kick"), 3); // louder than full is full
    EXPECT_NEAR(audio.lastPlayed()->volume, 1.0f, 1e-6f);
    EXPECT_EQ(audio.totalPlayed(), 2u);

    src.playOneShot(nullptr);
    src.setEnabled(false);
    src.playOneShot(hit);
    src.setEnabled(true);
    src.mute = true;
    src.playOneShot(hit);
    src.mute = false;
    cam.setActive(false);
    src.playOneShot(hit);
    EXPECT_EQ(audio.totalPlayed(), 2u);

    // The source's own clip, looping until the object goes away.
    cam.setActive(true);
    src.clip = ClipLibrary::builtIn().ref("electric");
    src.loop = true;
    src.play();
    EXPECT_TRUE(src.isPlaying());
    cam.setActive(false);
    EXPECT_FALSE(src.isPlaying());

    audio.setMuted(true);
    EXPECT_EQ(audio.masterVolume(), 0);
    audio.setMuted(false);
    audio.setBackground(true);
    EXPECT_EQ(audio.masterVolume(), AudioSystem::kBackgroundVolume);
}

TEST(Audio, WithoutADeviceTheGameRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string err;
    EXPECT_FALSE(MixerBackend::open(err));
    EXPECT_FALSE(err.empty());
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    NullAudioBackend none;
    Engine e;
    AudioSystem audio(e, none);
    auto& src = e.scene().createObject("s").addComponent<AudioSource>();
    src.playOneShot(ClipLibrary::builtIn().find("shot1"));
    src.clip = ClipLibrary::builtIn().ref("elevator");
    src.play();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio.totalPlayed(), 2u); // still counted: the game asked for them
    e.runFrame(0.02f);

    // And with no audio system at all, sources are plain no-ops.
    Engine bare;
    auto& lone = bare.scene().createObject("s").addComponent<AudioSource>();
    lone.playOneShot(ClipLibrary::builtIn().find("shot1"));
    EXPECT_FALSE(lone.isPlaying());
}
