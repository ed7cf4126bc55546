// The executable's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class TraceEvery { Step, Frame };

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<long> frames; // stop after this many frames
    std::uint64_t seed = 1;
    bool seedGiven = false; // --seed was on the command line (a replay keeps its own otherwise)
    std::optional<std::string> settingsDir;
    bool checkContent = false;
    std::optional<std::string> contentDir;

    std::optional<std::string> scene; // by name
    std::optional<int> level;         // the play scene at this level
    std::optional<int> width, height; // window or image size in pixels (--size WxH)
    bool fullscreen = false;          // --fullscreen: the window covers the desktop
    // --window WxH: a window of that size (width and height take it once parsed).
    std::optional<int> windowWidth, windowHeight;
    std::optional<std::string> screenshot;
    std::optional<long> screenshotFrame;
    std::optional<std::string> input;  // input script or recording to play
    std::optional<std::string> record; // where to record this run's input
    std::optional<std::string> trace;
    std::vector<std::string> traceObjects; // object names
    std::vector<std::string> traceFields;  // Object:Component.field
    TraceEvery traceEvery = TraceEvery::Frame;
    bool mute = false;
    bool showFps = false;
    std::optional<int> difficulty;      // 0..2, for runs that start outside the menu
    bool autoplay = false;              // the autopilot plays the player
    std::optional<std::string> ads;     // simulated ad network settings: fill=0.5,delay=1.5,...
    std::optional<std::string> preview; // with --level: a PNG of the whole layout
};

// Parses argv; on a bad command line returns false and says what is wrong in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The files and folders the flags name, looked at before anything runs: the input script
// must be a file that can be read, the folders of the output files must exist, the
// settings folder must not be a file. False with what is wrong, naming the flag and path.
bool checkPaths(const Options& options, std::string& error);
std::string helpText();

} // namespace app
