// The two addresses the main menu's link buttons open ("Youtube Bouton": the maker's video
// channel, "Other Games": the store page), read from content/links.json, and the way they
// are opened: through the device's link service, never a shell. Tests put in an opener of
// their own so no browser starts.
#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

struct LinkValues {
    std::string video; // "Youtube Bouton"
    std::string store; // "Other Games"
};

// Reads the JSON text of links.json over `out`. False with "file: key: reason" in `error`
// when anything is wrong (an unknown key, a value that is not a plain http(s) address);
// `out` is then unchanged.
bool parseLinks(std::string_view json, const std::string& file, LinkValues& out,
                std::string& error);

class MenuLinks : public engine::Subsystem {
public:
    using Opener = std::function<bool(std::string_view url)>;

    // Joins `engine` until destroyed. The opener defaults to the device's.
    MenuLinks(engine::Engine& engine, LinkValues values, Opener opener = {});
    ~MenuLinks() override;

    const LinkValues& values() const { return values_; }
    bool open(std::string_view url) const;

    static MenuLinks* of(engine::Engine& engine) { return engine.subsystem<MenuLinks>(); }

private:
    engine::Engine& engine_;
    LinkValues values_;
    Opener opener_;
};

} // namespace game
