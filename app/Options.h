// The executable's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<long> frames;       // stop after this many frames
    std::uint64_t seed = 1;
    std::optional<std::string> settingsDir;
    bool checkContent = false;
    std::optional<std::string> contentDir;
};

// Parses argv; on a bad command line returns false and says what is wrong in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string helpText();

} // namespace app
