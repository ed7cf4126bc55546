/*
 * Loads control options and key bindings from a settings store, checks them, and keeps the store
 * in step with later changes. Options are written by setOptions, while bindings are edited in
 * place by their users and come back here through the onChanged callback. As an engine subsystem
 * it can be found with of, and it lends its bindings to the engine's input by pointer, so the
 * input must let go of them before this object dies.
 */
#include "game/ui/ControlSettings.h"

#include "engine/device/Log.h"
#include "engine/input/Input.h"

#include <string>

namespace game {

namespace {
using engine::ControlOptions;
using engine::KeyBindings;

constexpr const char* kFloating = "stick.floating";
constexpr const char* kStickSize = "stick.size";
constexpr const char* kDeadZone = "stick.deadzone";
constexpr const char* kLeftHanded = "layout.lefthanded";
constexpr const char* kButtonSize = "buttons.size";
constexpr const char* kReducedShake = "camera.reducedshake";

// Joins device and action into a store key: "key" with an action named Hit gives "key.Hit", and
// "pad" gives "pad.Hit", so the two devices never share an entry.
std::string keyOf(const char* device, int action) {
    return std::string(device) + "." + KeyBindings::actionName(action);
}
} // namespace

ControlSettings::ControlSettings(engine::Engine& engine, const std::filesystem::path& directory)
    : engine_(engine), store_(directory, kFileName) {
    load();
    // Set after load, so that filling the bindings from the store cannot cause a write back to it.
    bindings_.onChanged = [this] { saveBindings(); };
    engine_.addSubsystem(*this);
    sceneLoaded();
}

ControlSettings::~ControlSettings() {
    // The input would otherwise keep a pointer to a destroyed member. The comparison leaves it
    // alone if other bindings have been set since.
    if (auto* input = engine::Input::of(engine_); input && input->bindings() == &bindings_)
        input->setBindings(nullptr);
    engine_.removeSubsystem(*this);
}

ControlSettings* ControlSettings::of(engine::Engine& engine) {
    return engine.subsystem<ControlSettings>();
}

ControlOptions ControlSettings::optionsOf(engine::Engine& engine) {
    const ControlSettings* c = of(engine);
    return c ? c->options() : ControlOptions{};
}

void ControlSettings::sceneLoaded() {
    if (auto* input = engine::Input::of(engine_))
        input->setBindings(&bindings_);
}

void ControlSettings::load() {
    const ControlOptions d;
    auto flag = [&](const char* key, bool fallback) {
        // A missing key comes back as the fallback and passes the check without a log line; a
        // stored 2 is logged and replaced. The bad value stays in the file until a later save.
        int v = store_.getInt(key, fallback ? 1 : 0);
        if (v != 0 && v != 1) {
            engine::logLine("controls: " + store_.file().string() + ": \"" + key +
                            "\" = " + std::to_string(v) + " is not 0 or 1; using the default");
            return fallback;
        }
        return v == 1;
    };
    auto step = [&](const char* key, ControlOptions::Steps steps, int fallback) {
        int v = store_.getInt(key, fallback);
        if (!steps.holds(v)) {
            engine::logLine("controls: " + store_.file().string() + ": \"" + key + "\" = " +
                            std::to_string(v) + " is not one of its steps; using the default");
            return fallback;
        }
        return v;
    };
    options_.floatingStick = flag(kFloating, d.floatingStick);
    options_.stickSize = step(kStickSize, ControlOptions::kStickSize, d.stickSize);
    options_.deadZone = step(kDeadZone, ControlOptions::kDeadZone, d.deadZone);
    options_.leftHanded = flag(kLeftHanded, d.leftHanded);
    options_.buttonSize = step(kButtonSize, ControlOptions::kButtonSize, d.buttonSize);
    options_.reducedShake = flag(kReducedShake, d.reducedShake);

    // The slots for both devices are collected in full before setAll, because whether two actions
    // share a key can be judged only over the whole set.
    KeyBindings::Slots keys{}, pads{};
    for (int a = 0; a < KeyBindings::kActionCount; ++a) {
        auto act = static_cast<KeyBindings::Action>(a);
        keys[static_cast<std::size_t>(a)] =
            store_.getInt(keyOf("key", a), KeyBindings::defaultKey(act));
        pads[static_cast<std::size_t>(a)] =
            store_.getInt(keyOf("pad", a), KeyBindings::defaultPad(act));
    }
    if (!bindings_.setAll(keys, pads))
        engine::logLine("controls: " + store_.file().string() +
                        ": the key bindings share a key or name one that cannot be bound; "
                        "using the default keys");
}

void ControlSettings::setOptions(const ControlOptions& o) {
    // Equal options return early, so a key missing from the file is not filled in by a call that
    // changes nothing.
    if (o == options_)
        return;
    options_ = o;
    saveOptions();
}

void ControlSettings::resetToDefaults() {
    options_ = ControlOptions{};
    bindings_.reset();
    saveOptions();
    // Storing does not depend on reset raising onChanged. If it does, the values already match
    // here and nothing is written twice.
    saveBindings();
}

void ControlSettings::saveOptions() {
    // Only what differs from the file is written: every write is a durable rewrite.
    auto put = [&](const char* key, int v) {
        // The hasKey test makes a missing key count as different whatever getInt returns for it,
        // so the first save writes all six options, defaults included.
        if (!store_.hasKey(key) || store_.getInt(key) != v)
            store_.setInt(key, v);
    };
    put(kFloating, options_.floatingStick ? 1 : 0);
    put(kStickSize, options_.stickSize);
    put(kDeadZone, options_.deadZone);
    put(kLeftHanded, options_.leftHanded ? 1 : 0);
    put(kButtonSize, options_.buttonSize);
    put(kReducedShake, options_.reducedShake ? 1 : 0);
}

// The callback does not say which action changed, so every key and pad slot is compared with the
// store and the differing ones are written.
void ControlSettings::saveBindings() {
    for (int a = 0; a < KeyBindings::kActionCount; ++a) {
        auto act = static_cast<KeyBindings::Action>(a);
        for (auto [key, v] : {std::pair{keyOf("key", a), bindings_.key(act)},
                              std::pair{keyOf("pad", a), bindings_.pad(act)}})
            if (!store_.hasKey(key) || store_.getInt(key) != v)
                store_.setInt(key, v);
    }
}

} // namespace game
