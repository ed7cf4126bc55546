/*
 * Checks the sound recipes of a JSON file and keeps the clips they describe, rendering the samples
 * later. readSounds() turns parsed JSON into recipes; setSounds() registers an empty clip for each
 * and queues its recipe in pending_. ready() renders a queued clip on demand and synthesizeNext()
 * works through the rest, both filling the AudioClip object that already exists, so pointers
 * handed out before stay good. all_ owns the clips, while live_ holds those that name lookups see.
 */
#include "engine/audio/ClipLibrary.h"

#include "engine/content/ContentError.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/JsonReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef RB_SOUNDS_FILE
#define RB_SOUNDS_FILE "content/sounds.json"
#endif

namespace engine {

namespace {

using json = nlohmann::json;

// The parameters a sounds file may set, with the values the synthesizer works with.
struct Param {
    const char* name;
    // A pointer to member lets one piece of code check and store whichever parameter the key
    // names.
    float SoundParams::*member;
    FieldRange range;
};
// Hearing ends near 20 kHz; every clip is rendered at 22 050 Hz or more.
constexpr double kMaxHz = 20000;
const Param kParams[] = {
    {"attack", &SoundParams::attack, FieldRange::nonNegative(10)},
    {"sustain", &SoundParams::sustain, FieldRange::nonNegative(10)},
    {"decay", &SoundParams::decay, FieldRange::nonNegative(10)},
    {"punch", &SoundParams::punch, FieldRange::between(0, 1)},
    {"startFrequency", &SoundParams::startFrequency, FieldRange::between(1, kMaxHz)},
    {"endFrequency", &SoundParams::endFrequency, FieldRange::between(1, kMaxHz)},
    {"vibratoDepth", &SoundParams::vibratoDepth, FieldRange::between(0, 1)},
    {"vibratoRate", &SoundParams::vibratoRate, FieldRange::nonNegative(1000)},
    {"dutyCycle", &SoundParams::dutyCycle, FieldRange::between(0, 1)},
    {"noiseMix", &SoundParams::noiseMix, FieldRange::between(0, 1)},
    {"lowPass", &SoundParams::lowPass, FieldRange::nonNegative(kMaxHz)},
    {"highPass", &SoundParams::highPass, FieldRange::nonNegative(kMaxHz)},
    {"volume", &SoundParams::volume, FieldRange::between(0, 1)},
    {"repeatEvery", &SoundParams::repeatEvery, FieldRange::nonNegative(10)},
};
// The index of a name here is cast to Waveform, so the order has to match that enum.
const char* const kWaves[] = {"square", "saw", "sine", "triangle", "noise"};
// The rate every clip of a sounds file is rendered at (the synthesizer's default).
constexpr int kSynthRate = 22050;
// The synthesizer cuts clips here; a longer one is a slip in the numbers.
constexpr double kMaxSeconds = 10;

std::string describeJson(const json& j) {
    if (j.is_string())
        return "the string " + j.dump();
    if (j.is_number())
        return "the number " + j.dump();
    if (j.is_array())
        return "an array";
    if (j.is_object())
        return "an object";
    return j.dump();
}

} // namespace

// Carries on past a bad clip or key so that one run reports as many problems as it can; only a
// wrong outer shape ends it early. The result is all or nothing: one new error and no recipes are
// returned.
std::optional<std::vector<SoundRecipe>> readSounds(const json& value, const std::string& file,
                                                   ContentErrors& errors) {
    // The caller's list may already hold errors, so success means that it has not grown since
    // here.
    std::size_t before = errors.size();
    auto fail = [&](std::string pointer, std::string field, std::string message) {
        errors.add({file, std::move(pointer), "", std::move(field), std::move(message)});
    };
    std::vector<SoundRecipe> out;
    if (!value.is_object()) {
        fail("", "", "expected an object {\"clips\": [...]}, got " + describeJson(value));
        return std::nullopt;
    }
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.key() != "clips" && it.key() != "note")
            fail("/" + pointerToken(it.key()), "",
                 "unknown key \"" + it.key() + "\"; expected \"clips\" or \"note\"");
    auto clips = value.find("clips");
    if (clips == value.end() || !clips->is_array()) {
        // A missing "clips" is reported against the whole document, one of the wrong type against
        // "/clips".
        fail(clips == value.end() ? "" : "/clips", "",
             "a sounds file needs \"clips\": the array of its clips");
        return std::nullopt;
    }
    std::vector<std::string> keys = {"name", "note", "wave", "seed"};
    for (const Param& p : kParams)
        keys.push_back(p.name);
    for (std::size_t i = 0; i < clips->size(); ++i) {
        const json& c = (*clips)[i];
        std::string ptr = "/clips/" + std::to_string(i);
        if (!c.is_object()) {
            fail(ptr, "", "expected a clip {\"name\": ..., \"wave\": ...}, got " + describeJson(c));
            continue;
        }
        SoundRecipe recipe;
        // The default seed follows the position: the first clip gets 1, the third 3. Inserting a
        // clip therefore shifts the seed of the later ones that set none.
        recipe.seed = static_cast<std::uint32_t>(i + 1);
        auto name = c.find("name");
        if (name == c.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            fail(ptr + "/name", "name", "every clip needs a \"name\", the one content uses");
        } else {
            recipe.name = name->get<std::string>();
            // Compares with every clip read so far, so a third use of a name is reported twice.
            for (const SoundRecipe& earlier : out)
                if (earlier.name == recipe.name)
                    fail(ptr + "/name", "name",
                         "the clip name \"" + recipe.name + "\" is also used by an earlier clip");
        }
        // Prefix for the field in messages: a bad seed shows as "hit1.seed", or as "clip.seed"
        // when the name is missing.
        std::string label = recipe.name.empty() ? std::string("clip") : recipe.name;
        for (auto k = c.begin(); k != c.end(); ++k) {
            const std::string& key = k.key();
            std::string kp = ptr + "/" + pointerToken(key);
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                std::string hint = closestName(key, keys);
                fail(kp, label + "." + key,
                     "unknown clip parameter" +
                         (hint.empty() ? "" : "; did you mean \"" + hint + "\"?"));
                continue;
            }
            if (key == "wave") {
                auto w = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const char* n) {
                    return k->is_string() && k->get_ref<const std::string&>() == n;
                });
                if (w == std::end(kWaves))
                    fail(kp, label + ".wave",
                         "expected one of 'square', 'saw', 'sine', 'triangle', 'noise', got " +
                             describeJson(*k));
                else
                    recipe.params.wave = static_cast<Waveform>(w - std::begin(kWaves));
            } else if (key == "seed") {
                static const FieldRange kSeeds = FieldRange::count(2147483647);
                // Tested before the range because 2.0 is a floating-point value in this JSON
                // library and is refused, while 2 passes.
                if (!k->is_number_integer())
                    fail(kp, label + ".seed", "expected a whole number, got " + describeJson(*k));
                else if (std::string why = numberProblem(*k, kSeeds); !why.empty())
                    fail(kp, label + ".seed", why);
                else
                    recipe.seed = static_cast<std::uint32_t>(k->get<std::int64_t>());
            } else if (key != "name" && key != "note") {
                // The search always succeeds: keys holds four names besides those of kParams, and
                // all four are dealt with before this point.
                const Param& p = *std::find_if(std::begin(kParams), std::end(kParams),
                                               [&](const Param& q) { return key == q.name; });
                if (!k->is_number())
                    fail(kp, label + "." + key, "expected a number, got " + describeJson(*k));
                else if (std::string why = numberProblem(*k, p.range); !why.empty())
                    fail(kp, label + "." + key, why);
                else
                    recipe.params.*p.member = static_cast<float>(k->get<double>());
            }
        }
        const SoundParams& sp = recipe.params;
        // Each part can be within its own range while the sum is not: 4 + 4 + 3 gives 11 and is
        // reported as "11.00 s". A part refused above counts with its default value.
        if (double length = double(sp.attack) + sp.sustain + sp.decay; length > kMaxSeconds) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", length);
            fail(ptr, label,
                 std::string("the clip lasts ") + seconds +
                     " s (attack + sustain + decay); sound effects last at most 10 s");
        }
        // A faulty clip is added too, so that later clips are still compared with its name; the
        // check after the loop discards the whole list.
        out.push_back(std::move(recipe));
    }
    if (errors.size() != before)
        return std::nullopt;
    return out;
}

ClipLibrary& ClipLibrary::builtIn() {
    // Runs once, on the first call; later calls return the same library.
    static ClipLibrary* lib = [] {
        auto* l = new ClipLibrary; // lives for the process: clip pointers sit in components
        std::ifstream in(RB_SOUNDS_FILE, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ContentErrors ignored; // the content checker reports the file's problems
        // Clips are set only when both parsing and checking succeed. Otherwise the library stays
        // empty and find() returns null for every name.
        if (auto value = parseContentJson(text.str(), kSoundsFile, ignored))
            if (auto sounds = readSounds(*value, kSoundsFile, ignored))
                l->setSounds(*sounds);
        return l;
    }();
    return *lib;
}

void ClipLibrary::setSounds(const std::vector<SoundRecipe>& sounds) {
    // Resets the name lookup only. Earlier clips stay in all_ and their unrendered recipes in
    // pending_, so a component that still holds an old pointer can play it through ready().
    live_.clear();
    for (const SoundRecipe& s : sounds) {
        // Named now, at the synthesizer's rate; the samples come when the clip is needed.
        add(AudioClip(s.name, kSynthRate, {}));
        // add() has just appended this clip, so back() is the right one. Each clip has its own
        // allocation, which keeps the pointer valid when all_ grows.
        pending_.push_back({all_.back().get(), s});
    }
}

void ClipLibrary::synthesize(std::size_t i) {
    // Moved out first, since the erase shifts later entries into this slot.
    Pending p = std::move(pending_[i]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    *p.clip = engine::synthesize(p.recipe.name, p.recipe.params, p.recipe.seed);
}

// Matches by address, not by name: a clip that was already rendered, or never queued, comes back
// untouched.
const AudioClip& ClipLibrary::ready(const AudioClip& clip) {
    for (std::size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i].clip == &clip) {
            synthesize(i);
            break;
        }
    return clip;
}

// Renders one clip per call, in queue order, and returns false when no live clip waits. Clips
// replaced under their name are passed over but stay queued for ready().
bool ClipLibrary::synthesizeNext() {
    for (std::size_t i = 0; i < pending_.size(); ++i)
        if (std::find(live_.begin(), live_.end(), pending_[i].clip) != live_.end()) {
            synthesize(i);
            return true;
        }
    return false;
}

const AudioClip* ClipLibrary::add(AudioClip clip) {
    all_.push_back(std::make_unique<AudioClip>(std::move(clip)));
    const AudioClip* c = all_.back().get();
    // A clip with a known name takes over the slot of the earlier one, so names() keeps its order
    // without repeats. References resolved before still point to the earlier clip until they are
    // resolved again.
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
    // Overwritten on failure as well, so a reference whose name is gone ends up null instead of
    // keeping its old clip.
    ref.clip = find(ref.name);
    return ref.clip != nullptr;
}

// An unknown name gives a reference that keeps the name with a null clip, which
// AudioSource::play() ignores and a later resolve() can fill.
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
