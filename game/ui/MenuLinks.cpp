/*
 * Checks the JSON text of the link addresses and keeps the result as an engine subsystem. Menu
 * finds that subsystem through MenuLinks::of, picks an address from values() and passes it to
 * open, which hands it to the opener.
 */
#include "game/ui/MenuLinks.h"

#include "engine/device/Device.h"

#include <nlohmann/json.hpp>

namespace game {

bool parseLinks(std::string_view json, const std::string& file, LinkValues& out,
                std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not a JSON object";
        return false;
    }
    // Starts as a copy, so a file with only "video" keeps the caller's store address.
    LinkValues read = out;
    for (auto& [key, value] : doc.items()) {
        std::string* slot = key == "video" ? &read.video : key == "store" ? &read.store : nullptr;
        if (key == "note")
            continue;
        if (!slot) {
            error = file + ": " + key + ": unknown key (video, store, note)";
            return false;
        }
        // The type is tested first, because get<std::string>() throws on a number or an object.
        if (!value.is_string() || !engine::device::isSafeLink(value.get<std::string>())) {
            error = file + ": " + key +
                    ": expected a plain http or https address (no spaces or quotes)";
            return false;
        }
        *slot = value.get<std::string>();
    }
    out = std::move(read);
    return true;
}

MenuLinks::MenuLinks(engine::Engine& engine, LinkValues values, Opener opener)
    : engine_(engine), values_(std::move(values)), opener_(std::move(opener)) {
    // Calling an empty std::function throws, so open relies on this default.
    if (!opener_)
        opener_ = [](std::string_view url) { return engine::device::openLink(url); };
    engine_.addSubsystem(*this);
}

MenuLinks::~MenuLinks() {
    engine_.removeSubsystem(*this);
}

bool MenuLinks::open(std::string_view url) const {
    return opener_(url);
}

} // namespace game
