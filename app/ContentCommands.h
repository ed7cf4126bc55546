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
class FolderSource;
} // namespace engine

namespace app {

// --content DIR, else the installed content beside the executable, else the content folder
// of the source tree the game was built from (see ContentFolder.h).
std::filesystem::path contentFolder(const Options& options);

// Checks every file under the content folder and prints each problem to `err`; returns the
// exit status (0 when there is none, 1 otherwise).
int checkContent(const Options& options, std::FILE* out = stdout, std::FILE* err = stderr);

// The content of a run on its way: the folder listed and its files being parsed on worker
// threads from early in the start-up, while the devices open. loadContent finishes it.
struct ContentStart {
    ContentStart();
    ContentStart(ContentStart&&) noexcept;
    ContentStart& operator=(ContentStart&&) noexcept;
    ~ContentStart();
    std::unique_ptr<engine::FolderSource> source; // none when no content folder was found
    std::unique_ptr<engine::ContentLibrary> library;
};
ContentStart startContent(engine::Engine& engine, const Options& options);

// Loads all content for a run and registers its scenes with the engine. On any problem
// prints them all to `err` and returns nullptr: the game never starts on partial content.
std::unique_ptr<engine::ContentLibrary> loadContent(engine::Engine& engine, const Options& options,
                                                    std::FILE* err = stderr);
// The same, going on from startContent.
std::unique_ptr<engine::ContentLibrary> loadContent(engine::Engine& engine, const Options& options,
                                                    ContentStart started, std::FILE* err = stderr);

} // namespace app
