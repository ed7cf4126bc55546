// What only the game knows, joined to a run of the executable: the saved settings reached
// by the components, the simulated ad network with its configuration, how --level starts
// a level of the play scene, and the --preview picture of a level's layout.
#pragma once

#include "app/Options.h"
#include "engine/ads/AdConfig.h"
#include "game/ui/MenuLinks.h"

#include <memory>
#include <string>

namespace engine {
class ContentLibrary;
class Engine;
class Subsystem;
} // namespace engine

namespace app {

// content/ads.json of the content folder (when there is one), then the --ads flag over it.
// False with the reason when either is wrong.
bool adConfigFor(const Options& options, engine::ads::AdConfig& out, std::string& error);

// content/links.json of the content folder: the addresses of the menu's link buttons (none
// when the folder has no such file).
bool linksFor(const Options& options, game::LinkValues& out, std::string& error);

// Installs the --level starter: the level goes to the game manager (made from its template
// when no menu scene brought one), advertising is initialised when --ads asks for it, and
// the play scene loads. `content` must outlive the run.
void installLevelStarter(const Options& options,
                         const std::unique_ptr<engine::ContentLibrary>& content);

// For --preview: once the level's layout is built, frames all of it with the main camera,
// hides the screen controls and fades, and outlines the triggers, spawners and elevators.
// Joins the engine's frame loop until destroyed.
std::unique_ptr<engine::Subsystem> makeLayoutPreview(engine::Engine& engine);

} // namespace app
