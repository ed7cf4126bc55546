// The executable's content: which folder it reads (--content DIR), the checker
// (--check-content) and the loading of every template and scene before a run.
#pragma once

#include "app/Options.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace engine {
class ContentLibrary;
class Engine;
} // namespace engine

namespace app {

// --content DIR, else the installed content beside the executable, else the content folder
// of the source tree the game was built from (see ContentFolder.h).
std::filesystem::path contentFolder(const Options& options);

// Checks every file under the content folder and prints each problem to `err`; returns the
// exit status (0 when there is none, 1 otherwise).
int checkContent(const Options& options, std::FILE* out = stdout, std::FILE* err = stderr);

// Loads all content for a run and registers its scenes with the engine. On any problem
// prints them all to `err` and returns nullptr: the game never starts on partial content.
std::unique_ptr<engine::ContentLibrary> loadContent(engine::Engine& engine, const Options& options,
                                                    std::FILE* err = stderr);

} // namespace app
