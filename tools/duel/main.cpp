// duel: the autopilot against the enemies of templates/enemies/, headless, with fixed seeds.
//
//   duel                                 every enemy at every difficulty, seeds 1..10
//   duel --enemy brawler --difficulty 1 --seeds 5 --verbose
//   duel --idle --difficulty 1           the player stands still: can every enemy kill it?
//   duel --enemy thrower --seed 3 --screenshot throw.png --at 6.5
//   duel --enemy giant --idle --seed 2 --log   every change of either life, as it happens
//   duel --enemy seeker --seed 4 --trace  the enemy's states, kicks and lean as they happen
//
// Prints one row per enemy and difficulty: wins of each side, duels with no result within
// the time limit, the median time to a result and the longest stretch in which neither
// fighter was hurt.
#include "tools/duel/Duel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every entry needs a two-digit number and a dash in front: the name lookup cuts off exactly three
// characters. The order here is the row order of a full table.
const char* const kRoster[] = {"01-timid", "02-brawler", "03-seeker", "04-gunner",
                               "05-quick", "06-thrower", "07-heavy",  "08-giant"};

// The whole text must be the number: "5x" stops at the x and fails, as do an empty text and a
// value too large for the type. For an unsigned type a minus sign fails as well, so a seed of -1
// is refused.
template <class T> bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// stof throws on text that is no number or is out of range, which becomes false here. It also
// accepts a number followed by other text, so the length used is compared: "6.5s" uses 3 of 4
// characters and is refused.
bool parseFloat(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// "brawler", "02-brawler" or a template path.
std::string templateFor(const std::string& name) {
    // A path is passed on without looking for it; a wrong one shows up later as an error from the
    // duel itself.
    if (name.find('/') != std::string::npos)
        return name;
    for (const char* r : kRoster) {
        const std::string entry = r;
        // For "02-brawler", both the full entry and "brawler", the part after the third character,
        // match.
        if (entry == name || entry.substr(3) == name)
            return "templates/enemies/" + entry + ".json";
    }
    // An empty result means an unknown name, and the option parsing tests for it.
    return {};
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "duel: %s\nusage: duel [--enemy NAME]... [--difficulty 0|1|2]... [--seeds N | "
                 "--seed S] [--idle] [--limit SECONDS] [--scene NAME] [--content DIR] "
                 "[--screenshot FILE --at SECONDS] [--log] [--trace] [--verbose]\n",
                 why);
    // 2 marks a wrong command line, apart from the 1 returned when a duel could not be run.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> enemies;
    std::vector<int> difficulties;
    std::vector<std::uint64_t> seeds;
    duel::Setup base;
    bool verbose = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves the loop's index past it, so a value is not read again
        // as an option. It does not look at the text: in "--enemy --idle" the name would be
        // "--idle", which the roster lookup then refuses.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--enemy") {
            if (!value(v) || templateFor(v).empty())
                return usage(("--enemy needs one of the roster's names, not '" + v + "'").c_str());
            // Repeated options add up, and duplicates are kept: the same enemy given twice is
            // played twice and gets two rows.
            enemies.push_back(templateFor(v));
        } else if (a == "--difficulty") {
            int d = 0;
            if (!value(v) || !number(v, d) || d < 0 || d > 2)
                return usage("--difficulty needs 0, 1 or 2");
            difficulties.push_back(d);
        } else if (a == "--seeds") {
            int n = 0;
            if (!value(v) || !number(v, n) || n < 1)
                return usage("--seeds needs a count, 1 or more");
            // Appends to the seeds already given: "--seeds 5 --seed 9" plays 1 to 5 and then 9.
            for (int s = 1; s <= n; ++s)
                seeds.push_back(static_cast<std::uint64_t>(s));
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!value(v) || !number(v, s))
                return usage("--seed needs a whole number");
            seeds.push_back(s);
        } else if (a == "--idle") {
            base.idle = true;
        } else if (a == "--limit") {
            if (!value(v) || !parseFloat(v, base.timeLimit) || base.timeLimit <= 0)
                return usage("--limit needs seconds, above 0");
        } else if (a == "--scene") {
            if (!value(v) || v.empty())
                return usage("--scene needs a scene name");
            base.scene = v;
        } else if (a == "--content") {
            if (!value(v) || v.empty())
                return usage("--content needs a folder");
            base.contentDir = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty())
                return usage("--screenshot needs a file name");
            base.screenshot = v;
        } else if (a == "--at") {
            // The time has an effect only together with --screenshot, as nothing is drawn without
            // it.
            if (!value(v) || !parseFloat(v, base.screenshotAt) || base.screenshotAt < 0)
                return usage("--at needs seconds, 0 or more");
        } else if (a == "--log") {
            base.log = true;
        } else if (a == "--trace") {
            base.trace = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            return usage(("unknown option '" + a + "'").c_str());
        }
    }
    // Defaults fill only the lists left empty, so naming an enemy still plays it at all three
    // difficulties with ten seeds. With no option at all that is 8 x 3 x 10 = 240 duels.
    if (enemies.empty())
        for (const char* r : kRoster)
            enemies.push_back(templateFor(r));
    if (difficulties.empty())
        difficulties = {0, 1, 2};
    if (seeds.empty())
        for (std::uint64_t s = 1; s <= 10; ++s)
            seeds.push_back(s);
    // There is one file name for the whole run, so it must come down to a single duel. Checked
    // after the defaults are filled in: a missing --seed has become ten seeds by now and is
    // refused, while "--seeds 1" passes.
    if (base.screenshot && (enemies.size() != 1 || difficulties.size() != 1 || seeds.size() != 1))
        return usage("--screenshot needs one --enemy, one --difficulty and one --seed");

    std::printf("%-36s %4s %7s %6s %8s %9s %9s\n", "enemy", "diff", "player", "enemy", "neither",
                "median s", "quiet s");
    int failures = 0;
    for (const std::string& enemy : enemies) {
        for (int d : difficulties) {
            // Indexed by the value of Outcome, so the three slots and the printed columns depend
            // on the order of that enum: player, enemy, neither.
            int wins[3] = {0, 0, 0};
            std::vector<float> times;
            float quiet = 0;
            for (std::uint64_t seed : seeds) {
                // A fresh copy for each duel keeps the shared options and changes only these three
                // fields.
                duel::Setup s = base;
                s.enemy = enemy;
                s.difficulty = d;
                s.seed = seed;
                duel::Result r = duel::run(s);
                // A duel that failed to run counts in no column, so a row's three counts can add
                // up to fewer than the number of seeds. The others still run, and the exit code
                // tells of it at the end.
                if (!r.error.empty()) {
                    std::fprintf(stderr, "duel: %s\n", r.error.c_str());
                    ++failures;
                    continue;
                }
                ++wins[static_cast<int>(r.outcome)];
                // Duels stopped by the limit are left out of the median, but their quiet stretch
                // still counts below.
                if (r.outcome != duel::Outcome::Neither)
                    times.push_back(r.time);
                quiet = std::max(quiet, r.longestQuiet);
                if (verbose)
                    std::printf("  seed %llu: %s after %.1f s (life %.0f / %.0f, quiet %.1f s, "
                                "%ld kicks prepared, %ld answered)\n",
                                static_cast<unsigned long long>(seed), duel::outcomeName(r.outcome),
                                r.time, r.playerLife, r.enemyLife, r.longestQuiet, r.prepared,
                                r.dodges);
            }
            std::sort(times.begin(), times.end());
            // Stays 0 when no duel was decided. An odd count takes the middle time; an even one
            // the mean of the middle two, so 10, 20, 30 and 50 give 25.
            float median = 0;
            if (!times.empty())
                median = times.size() % 2
                             ? times[times.size() / 2]
                             : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
            std::printf("%-36s %4d %7d %6d %8d %9.1f %9.1f\n", enemy.c_str(), d, wins[0], wins[1],
                        wins[2], median, quiet);
            // Shows each row as soon as it is done, even when the output goes to a pipe or a file
            // and would be buffered.
            std::fflush(stdout);
        }
    }
    return failures ? 1 : 0;
}
