// soak: the whole game headless for a long time.
//
//   soak --time 120                      every level and Endless, an even share of 2 minutes
//                                        each, autopilot with random input mixed in
//   soak --time 1800 --levels 1-30,0     the long run (30 minutes of play)
//   soak --levels 5,0 --slice 60 --chaos 0 --draw
//   soak --wander --frames 100000        random input alone from the menu: no crash, no
//                                        screen without a way out
//
// Prints what happened at the end; exits 1 when the run found a dead end or could not be
// made, 2 on a bad command line. A crash is the process's own (run it in build-sanitize/ for
// the sanitizers' report).
#include "tools/soak/Soak.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool wholeNumber(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "1-30,0" -> 1, 2, ..., 30, 0; empty on a mistake.
std::vector<int> levelList(const std::string& text, std::string& error) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        int a = 0, b = 0;
        const bool ok = dash == std::string::npos ? wholeNumber(item, a) && (b = a, true)
                                                  : wholeNumber(item.substr(0, dash), a) &&
                                                        wholeNumber(item.substr(dash + 1), b);
        if (!ok || a < 0 || b > 30 || a > b) {
            error = "--levels takes level numbers 0..30 (0: Endless) and ranges like 1-30, "
                    "comma-separated, not '" +
                    item + "'";
            return {};
        }
        for (int l = a; l <= b; ++l)
            out.push_back(l);
        start = comma + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C and a kill stop the run: SDL would otherwise turn them into a quit event that
    // nothing here reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    CLI::App cli{"The whole game headless for a long time: levels played by the autopilot with "
                 "random input mixed in, or (--wander) random input alone from the menu.",
                 "soak"};
    soak::SoakSetup soakSetup;
    soak::WanderSetup wander;
    bool wandering = false;
    std::string levels;
    std::string content;
    std::uint64_t seed = 1;
    bool draw = false;
    cli.add_option("--time", soakSetup.seconds, "seconds of play (frames of 1/60 s), default 120")
        ->check(CLI::PositiveNumber)
        ->option_text("SECONDS");
    cli.add_option("--slice", soakSetup.slice,
                   "at most this many seconds on one level before the next (default: an even "
                   "share of --time)")
        ->check(CLI::NonNegativeNumber)
        ->option_text("SECONDS");
    cli.add_option("--levels", levels,
                   "levels in the order played, 0 for Endless: 1-30,0 (default)")
        ->option_text("LIST");
    cli.add_option("--difficulty", soakSetup.difficulty, "0, 1 or 2 (default 1)")
        ->check(CLI::Range(0, 2))
        ->option_text("0|1|2");
    cli.add_option("--chaos", soakSetup.chaos,
                   "how much random input is mixed in: 0 none, 1 the default, 2 twice as much")
        ->check(CLI::Range(0.0f, 20.0f))
        ->option_text("X");
    cli.add_flag("--wander", wandering, "random input alone, from the menu, for --frames frames");
    cli.add_option("--frames", wander.frames, "frames of the wander run (default 100000)")
        ->check(CLI::PositiveNumber)
        ->option_text("N");
    cli.add_option("--patience", wander.patience,
                   "wander: frames on one screen that count as a dead end (default 10800, 3 "
                   "minutes)")
        ->check(CLI::PositiveNumber)
        ->option_text("FRAMES");
    bool fresh = false;
    cli.add_flag("--fresh", fresh,
                 "wander: a first run's settings (only level 1 open) rather than every level "
                 "open");
    cli.add_option("--seed", seed, "seed of the game and of the random input (default 1)")
        ->option_text("N");
    cli.add_flag("--draw", draw, "draw every frame into a 1280x720 image, as --headless does");
    cli.add_option("--content", content, "the game's content from this folder")
        ->check(CLI::ExistingDirectory)
        ->option_text("DIR");
    bool showLog = false;
    cli.add_flag("--log", showLog, "print the game's log lines as they come");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        // The library's own words, with our exit status for a bad command line.
        std::fprintf(stderr, "soak: %s (see --help)\n", e.what());
        return 2;
    }

    if (!levels.empty()) {
        std::string error;
        soakSetup.levels = levelList(levels, error);
        if (soakSetup.levels.empty()) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 2;
        }
    }
    if (wandering) {
        wander.seed = seed;
        wander.draw = draw;
        wander.contentDir = content;
        wander.unlocked = !fresh;
        wander.progress = stderr;
        wander.log = showLog ? stderr : nullptr;
        const soak::WanderReport r = soak::runWander(wander);
        soak::printWander(r, stdout);
        return r.error.empty() && r.deadEnds.empty() ? 0 : 1;
    }
    soakSetup.seed = seed;
    soakSetup.draw = draw;
    soakSetup.contentDir = content;
    soakSetup.progress = stderr;
    soakSetup.log = showLog ? stderr : nullptr;
    const soak::SoakReport r = soak::runSoak(soakSetup);
    soak::printSoak(r, stdout);
    return r.error.empty() ? 0 : 1;
}
