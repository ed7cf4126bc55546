// level_play LEVEL [SEED...] [--difficulty D] [--trace SECONDS] [--screenshot FILE AT]
//            [--content DIR]:
// plays one level with the autopilot headless and prints, per seed, whether it was
// finished, the game time and the deaths; with --trace, the player's place every so often;
// with --content, from a copy of the content folder (a roster being tried).
#include "tests/levels/LevelPlay.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: level_play LEVEL [SEED...] [--difficulty D] [--trace S] "
                             "[--screenshot FILE AT] [--content DIR] [--limit S]\n");
        return 2;
    }
    levels::Setup setup;
    setup.level = std::atoi(argv[1]);
    std::vector<unsigned> seeds;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--difficulty" && i + 1 < argc)
            setup.difficulty = std::atoi(argv[++i]);
        else if (a == "--trace" && i + 1 < argc)
            setup.traceEvery = static_cast<float>(std::atof(argv[++i]));
        else if (a == "--screenshot" && i + 2 < argc) {
            setup.screenshot = argv[++i];
            setup.screenshotAt = static_cast<float>(std::atof(argv[++i]));
        } else if (a == "--content" && i + 1 < argc)
            setup.contentDir = argv[++i];
        else if (a == "--limit" && i + 1 < argc)
            setup.timeLimit = static_cast<float>(std::atof(argv[++i]));
        else
            seeds.push_back(static_cast<unsigned>(std::strtoul(a.c_str(), nullptr, 10)));
    }
    if (seeds.empty())
        seeds = {1, 2, 3};
    int failed = 0;
    for (unsigned seed : seeds) {
        setup.seed = seed;
        const levels::Result r = levels::play(setup);
        for (const std::string& line : r.trace)
            std::printf("  %s\n", line.c_str());
        if (!r.error.empty()) {
            std::printf("level %d seed %u: %s\n", setup.level, seed, r.error.c_str());
            return 1;
        }
        std::printf("level %d seed %u: %s in %.1f s, %d deaths, %d shots\n", setup.level, seed,
                    r.finished ? "finished" : "NOT finished", r.time, r.deaths, r.shots);
        failed += r.finished ? 0 : 1;
    }
    return failed ? 1 : 0;
}
