// Services of the device the game runs on: its language, links, quitting, the log.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Engine;

namespace device {

// The system language as an English name ("French", "German", "English", ...), from the
// locale (LC_ALL, LC_MESSAGES, LANG). "Unknown" when it cannot be told.
std::string systemLanguage();
// The language name for a locale string such as "fr_FR.UTF-8"; exposed for tests.
std::string languageFromLocale(std::string_view locale);

// Opens an http or https link with the desktop's URL opener, started directly (never
// through a shell, the link its one argument) so the link cannot turn into a command.
// Returns at once, without waiting for the opener. False for other schemes or characters,
// and when no opener could be started.
bool openLink(std::string_view url);
bool isSafeLink(std::string_view url);

// Asks the frame loop to stop.
void quit(Engine& engine);

} // namespace device
} // namespace engine
