/*
 * Turns the command line into Options from one table of flags. The table sets up a CLI11 parser,
 * which splits the words into flags and values, and the table's own functions then convert the
 * values. parseOptions runs both steps and afterwards checks combinations of flags, without
 * touching the file system. checkPaths is a separate step on the finished Options that looks at
 * the named files and folders. helpText builds the same parser, so the help and the accepted flags
 * cannot drift apart.
 */
#include "app/Options.h"

#include "engine/ads/AdConfig.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// One command line flag. The name must begin with two dashes, because flagNamed skips the first
// two characters when it compares.
struct Flag {
    const char* name;
    const char* arg; // nullptr when the flag takes no value
    const char* help;
    // Stores the value in the options, or returns false with a message in the last argument. A
    // flag without a value is handed an empty string.
    std::function<bool(Options&, const std::string&, std::string&)> apply;
};

// Succeeds only when the whole text is a number that fits T: "12x", " 12", "+12" and an empty
// string all fail, as does a minus sign when T is unsigned. "12x" still leaves 12 in out, so out
// means nothing after a failure.
template <class T> bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "a,b, c" -> {"a", "b", "c"} (added to what earlier flags gave); empty items are an error.
bool splitList(const std::string& v, const char* flag, std::vector<std::string>& out,
               std::string& err) {
    std::size_t start = 0;
    while (true) {
        std::size_t comma = v.find(',', start);
        // Without a further comma the count is npos, which takes the rest of the text.
        std::string item = v.substr(start, comma == std::string::npos ? comma : comma - start);
        auto b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        // True for an empty item and for one of spaces alone, so "a,,b", "a, ,b" and a trailing
        // comma as in "a," are refused. Names before the bad one are already in out by then.
        if (b == std::string::npos) {
            err = std::string(flag) + " has an empty name in '" + v + "'";
            return false;
        }
        // For " c" both b and e are 1, so one character is taken. Spaces inside a name are kept.
        out.push_back(item.substr(b, e - b + 1));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// Built on the first call and kept for the rest of the run. Parser stores pointers to the entries,
// so the table must not change afterwards. Its order is also the order in which parseOptions
// applies the flags: of two bad values, the one whose flag stands earlier here is reported.
const std::vector<Flag>& flags() {
    // In the entries without a value, the lambda returns the result of the assignment, which is
    // true and so also means success.
    static const std::vector<Flag> table = {
        {"--version", nullptr, "show the version and exit",
         [](Options& o, const std::string&, std::string&) { return o.version = true; }},
        {"--headless", nullptr, "run without a window",
         [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--frames", "N", "stop after N frames",
         [](Options& o, const std::string& v, std::string& err) {
             // Parsed into a local, so that the option is written only once the number has passed
             // its check.
             long n = 0;
             if (!parseNumber(v, n) || n < 0) {
                 err = "--frames needs a whole number of frames, 0 or more, not '" + v + "'";
                 return false;
             }
             o.frames = n;
             return true;
         }},
        {"--seed", "S", "seed of the random generator (default 1)",
         [](Options& o, const std::string& v, std::string& err) {
             if (!parseNumber(v, o.seed)) {
                 err = "--seed needs a non-negative whole number, not '" + v + "'";
                 return false;
             }
             // Tells an explicit --seed 1 from the default, which is the same number.
             o.seedGiven = true;
             return true;
         }},
        {"--settings-dir", "DIR",
         "keep the saved settings in DIR (also RAGDOLL_BRAWL_SETTINGS_DIR)",
         [](Options& o, const std::string& v, std::string& err) {
             // An empty argument, as from an unset shell variable, is refused here. Whether the
             // name is usable on disk is left to checkPaths.
             if (v.empty()) {
                 err = "--settings-dir needs a folder";
                 return false;
             }
             o.settingsDir = v;
             return true;
         }},
        {"--check-content", nullptr,
         "check every file under the content folder, print all problems and exit",
         [](Options& o, const std::string&, std::string&) { return o.checkContent = true; }},
        {"--content", "DIR", "read the game's content from DIR instead of the built-in folder",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--content needs a folder";
                 return false;
             }
             o.contentDir = v;
             return true;
         }},
        {"--scene", "NAME", "start in the scene NAME instead of the menu",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--scene needs a scene name";
                 return false;
             }
             o.scene = v;
             return true;
         }},
        {"--level", "N", "start the play scene at level N (0: Endless mode)",
         [](Options& o, const std::string& v, std::string& err) {
             int n = 0;
             // There is no upper limit here: the level starter knows how many levels there are and
             // refuses the rest.
             if (!parseNumber(v, n) || n < 0) {
                 err = "--level needs a level number, 0 (Endless) or more, not '" + v + "'";
                 return false;
             }
             o.level = n;
             return true;
         }},
        {"--ads", "LIST",
         "simulated ad network: fill=0..1, delay=SECONDS, fail=0..1, close=SECONDS, "
         "video=SECONDS, seed=N (over content/ads.json); with --level, ads are initialised",
         [](Options& o, const std::string& v, std::string& err) {
             // The probe is thrown away; it serves to report a bad list at once. The text itself
             // is kept and parsed again by adConfigFor, over the values from ads.json. When --ads
             // is repeated, the last text replaces the earlier ones.
             engine::ads::AdConfig probe;
             if (!engine::ads::parseAdFlag(v, probe, err))
                 return false;
             o.ads = v;
             return true;
         }},
        {"--preview", "FILE",
         "with --level N: write a PNG of the whole layout, triggers, spawners and doors outlined",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--preview needs a file name";
                 return false;
             }
             o.preview = v;
             return true;
         }},
        {"--size", "WxH", "window or headless image size in pixels (default 1280x720)",
         [](Options& o, const std::string& v, std::string& err) {
             // Splits at the first x: "1280x720" gives "1280" and "720". In "1280x720x2" the
             // second part is "720x2", which parseNumber refuses because it must use up the whole
             // text.
             auto x = v.find('x');
             int w = 0, h = 0;
             // The test for a missing x has to come first, since the substr calls after it rely on
             // a real position.
             if (x == std::string::npos || !parseNumber(v.substr(0, x), w) ||
                 !parseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384) {
                 err = "--size needs WIDTHxHEIGHT in pixels, each 16..16384, not '" + v + "'";
                 return false;
             }
             o.width = w;
             o.height = h;
             return true;
         }},
        {"--fullscreen", nullptr, "start in full screen (F11 or Alt+Enter switches back)",
         [](Options& o, const std::string&, std::string&) { return o.fullscreen = true; }},
        {"--window", "WxH", "start in a window of WIDTHxHEIGHT pixels",
         [](Options& o, const std::string& v, std::string& err) {
             // The same form and limits as --size, but kept in fields of its own, so that
             // parseOptions can tell a request for a window from a plain image size.
             auto x = v.find('x');
             int w = 0, h = 0;
             if (x == std::string::npos || !parseNumber(v.substr(0, x), w) ||
                 !parseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384) {
                 err = "--window needs WIDTHxHEIGHT in pixels, each 16..16384, not '" + v +
                       "' (see --help)";
                 return false;
             }
             o.windowWidth = w;
             o.windowHeight = h;
             return true;
         }},
        {"--screenshot", "FILE", "save the last frame (or --screenshot-frame N) as a PNG",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--screenshot needs a file name";
                 return false;
             }
             o.screenshot = v;
             return true;
         }},
        {"--screenshot-frame", "N", "take the screenshot after drawing frame N (from 0)",
         [](Options& o, const std::string& v, std::string& err) {
             // Frames count from 0, so 0 is the first one. That the flag is useless without
             // --screenshot is checked in parseOptions, once all flags are in.
             long n = 0;
             if (!parseNumber(v, n) || n < 0) {
                 err = "--screenshot-frame needs a frame number, 0 or more, not '" + v + "'";
                 return false;
             }
             o.screenshotFrame = n;
             return true;
         }},
        {"--input", "FILE", "play an input script or a recording (see README)",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--input needs a file name";
                 return false;
             }
             o.input = v;
             return true;
         }},
        {"--record", "FILE", "record the seed and every frame's input, for --input",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--record needs a file name";
                 return false;
             }
             o.record = v;
             return true;
         }},
        {"--trace", "FILE", "write chosen objects and fields as JSON lines",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--trace needs a file name";
                 return false;
             }
             o.trace = v;
             return true;
         }},
        {"--trace-objects", "LIST", "comma-separated object names to trace",
         [](Options& o, const std::string& v, std::string& err) {
             return splitList(v, "--trace-objects", o.traceObjects, err);
         }},
        {"--trace-fields", "LIST",
         "comma-separated Object:Component.field to trace, e.g. Perso:UnitLife.MaxHp",
         [](Options& o, const std::string& v, std::string& err) {
             // splitList appends, so after a repeated flag the loop below goes over the earlier
             // entries again; they passed before and pass again.
             if (!splitList(v, "--trace-fields", o.traceFields, err))
                 return false;
             for (auto& f : o.traceFields) {
                 // In "Perso:UnitLife.MaxHp" the colon is at 5 and the dot at 14. The search for
                 // the dot starts at the colon, so an object name may contain dots: "A.b:C.d"
                 // splits at 3 and 5.
                 auto colon = f.find(':');
                 auto dot = f.find('.', colon == std::string::npos ? 0 : colon);
                 // All three parts must be non-empty, which refuses ":C.f", "O:.f" and "O:C." as
                 // well as entries without a colon or dot.
                 if (colon == std::string::npos || colon == 0 || dot == std::string::npos ||
                     dot == colon + 1 || dot + 1 == f.size()) {
                     err =
                         "--trace-fields entries look like Object:Component.field, not '" + f + "'";
                     return false;
                 }
             }
             return true;
         }},
        {"--trace-every", "step|frame", "one trace line per physics step or per frame (default)",
         [](Options& o, const std::string& v, std::string& err) {
             if (v == "step")
                 o.traceEvery = TraceEvery::Step;
             else if (v == "frame")
                 o.traceEvery = TraceEvery::Frame;
             else {
                 err = "--trace-every needs 'step' or 'frame', not '" + v + "'";
                 return false;
             }
             return true;
         }},
        {"--mute", nullptr, "no sound",
         [](Options& o, const std::string&, std::string&) { return o.mute = true; }},
        {"--show-fps", nullptr, "show the frame rate in the corner",
         [](Options& o, const std::string&, std::string&) { return o.showFps = true; }},
        {"--difficulty", "0|1|2",
         "difficulty of a run that starts outside the menu (--scene, --level, a recording)",
         [](Options& o, const std::string& v, std::string& err) {
             int n = 0;
             if (!parseNumber(v, n) || n < 0 || n > 2) {
                 err = "--difficulty needs 0, 1 or 2, not '" + v + "'";
                 return false;
             }
             o.difficulty = n;
             return true;
         }},
        {"--autoplay", nullptr,
         "the autopilot plays the player, through the joystick and the screen buttons",
         [](Options& o, const std::string&, std::string&) { return o.autoplay = true; }},
    };
    return table;
}

} // namespace

namespace {

constexpr const char* kUsage = "Usage: ragdoll-brawl [options]";
constexpr const char* kAbout = "A physics-driven stickman fighting game.";
constexpr std::size_t kHelpColumn = 26;

// The help as the game has always printed it: usage, what the game is, then the flags.
class HelpFormat : public CLI::Formatter {
public:
    HelpFormat() { column_width(kHelpColumn); }
    // Left empty because make_usage already prints the description; otherwise it would appear
    // twice.
    std::string make_description(const CLI::App*) const override { return ""; }
    std::string make_usage(const CLI::App*, std::string) const override {
        return std::string(kUsage) + "\n\n" + kAbout + "\n";
    }
    std::string make_footer(const CLI::App*) const override { return ""; }
};

// The parser, one CLI11 option per entry of the flag table (the help flag is CLI11's own).
// Values are read by the table's own functions afterwards, so a bad value says what the
// flag needs in the game's words rather than in the library's.
struct Parser {
    CLI::App app{kAbout, "ragdoll-brawl"};
    // The table's entries paired with their options, in table order. Both pointers are borrowed:
    // the flags belong to the static table and the options to app.
    std::vector<std::pair<const Flag*, CLI::Option*>> options;

    Parser() {
        app.formatter(std::make_shared<HelpFormat>());
        app.set_help_flag("--help", "show this help and exit");
        // The loop variable has to be a reference, because its address is stored below and must be
        // that of the table entry, not of a copy.
        for (const Flag& f : flags()) {
            CLI::Option* o = nullptr;
            if (f.arg) {
                // Given again, each value counts (lists add up, numbers take the last).
                o = app.add_option(f.name, f.help)
                        ->option_text(f.arg)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            } else {
                // --headless=yes is a mistake, not a way to say yes.
                o = app.add_flag(f.name, f.help)->disable_flag_override();
            }
            options.emplace_back(&f, o);
        }
    }

    // Accepts the name with or without its dashes, since the library's messages use both forms.
    // Returns null for a name outside the table, such as --help.
    const Flag* flagNamed(std::string name) const {
        while (name.starts_with('-'))
            name.erase(0, 1);
        for (auto& [f, o] : options)
            if (name == f->name + 2)
                return f;
        return nullptr;
    }
};

// What CLI11 found wrong, said as the game says it, pointing at --help.
std::string explain(const CLI::ParseError& e, const Parser& parser) {
    // Words that matched no option are gathered by the library; the first is quoted, so one
    // mistake is reported at a time.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const auto rest = parser.app.remaining();
        return "unknown option '" + (rest.empty() ? std::string() : rest.front()) +
               "' (see --help)";
    }
    // Its messages start with the flag's name: "--frames: 1 required N missing",
    // "headless was given a disallowed flag override".
    const std::string what = e.what();
    // find_first_of stops at a colon or a space, whichever comes first, which yields "--frames"
    // and "headless" from the two examples.
    const Flag* flag = parser.flagNamed(what.substr(0, what.find_first_of(": ")));
    // For --frames without a number this gives "--frames needs a value N (see --help)". Other
    // errors, or a name not found in the table, fall through to the library's own wording.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && flag)
        return flag->arg ? std::string(flag->name) + " needs a value " + flag->arg + " (see --help)"
                         : std::string(flag->name) + " takes no value (see --help)";
    return what + " (see --help)";
}

} // namespace

// Parses, applies the values, then checks the combinations, stopping at the first error. Values
// applied before an error stay in out, so after false it must not be used as a full set of
// options.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    Parser parser;
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 reads from the back
    try {
        parser.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so it has to be caught first or asking for help
        // would be reported as a mistake. Returning here leaves the other flags unapplied and
        // unchecked.
        out.help = true;
        return true;
    } catch (const CLI::ParseError& e) {
        error = explain(e, parser);
        return false;
    }
    for (auto& [flag, option] : parser.options) {
        // Flags that were not given leave the defaults in Options alone.
        if (option->count() == 0)
            continue;
        if (!flag->arg) {
            if (!flag->apply(out, "", error))
                return false;
            continue;
        }
        // Values come in the order they were typed: "--frames 5 --frames 9" ends with 9, while the
        // lists of names to trace grow. A bad value is an error even when a good one follows it.
        for (const std::string& value : option->results())
            if (!flag->apply(out, value, error))
                return false;
    }
    // The combination checks wait until all flags are applied, so their outcome does not depend on
    // the order on the command line.
    if (out.scene && out.level) {
        error = "--scene and --level both choose where to start; give one";
        return false;
    }
    if (out.preview && !out.level) {
        error = "--preview needs --level N (the level to draw)";
        return false;
    }
    if (out.preview && out.screenshot) {
        error = "--preview writes its own picture; leave out --screenshot";
        return false;
    }
    // Width and height of the window are set together, so testing one of them covers both.
    const bool windowed = out.windowWidth.has_value();
    if (out.fullscreen && windowed) {
        error = "--fullscreen and --window both choose how the game shows; give one (see --help)";
        return false;
    }
    if (out.headless && (out.fullscreen || windowed)) {
        // The check above has ruled out both flags together, so the message names the one that was
        // given.
        error = std::string(out.fullscreen ? "--fullscreen" : "--window") +
                " is for a window; --headless has none (the image size is --size WxH; see "
                "--help)";
        return false;
    }
    if (windowed) {
        // At this point width can come only from --size, so it shows whether that flag was used.
        // The test must stay ahead of the copy below, which fills the same field.
        if (out.width) {
            error = "--window and --size both give the window's size; give one (see --help)";
            return false;
        }
        // From here on a size given by --window is found in the same fields as one given by
        // --size.
        out.width = out.windowWidth;
        out.height = out.windowHeight;
    }
    if (out.screenshotFrame && !out.screenshot) {
        error = "--screenshot-frame needs --screenshot FILE";
        return false;
    }
    if ((!out.traceObjects.empty() || !out.traceFields.empty()) && !out.trace) {
        error = "--trace-objects and --trace-fields need --trace FILE";
        return false;
    }
    // Compares the two names as they were typed.
    if (out.input && out.record && *out.input == *out.record) {
        error = "--input and --record name the same file";
        return false;
    }
    return true;
}

namespace {

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// An output file: its folder must be there and the name must not be a folder itself.
bool checkOutput(const char* flag, const std::string& path, std::string& error) {
    struct stat st {};
    // A failing stat is no error here, because an output file usually does not exist yet. The
    // folder checks below then decide.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = std::string(flag) + " " + quoted(path) + " is a folder, not a file";
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "run.txt" has no parent path and goes into the current folder;
    // "out/run.txt" gives "out".
    if (folder.empty())
        folder = ".";
    if (::stat(folder.c_str(), &st) != 0) {
        error = std::string(flag) + " " + quoted(path) + ": its folder " + quoted(folder.string()) +
                " cannot be used (" + std::strerror(errno) + ")";
        return false;
    }
    // Reached for a path like "notes.txt/run.txt" where notes.txt is a file: the first stat fails,
    // the one on the parent succeeds, and this test catches it.
    if (!S_ISDIR(st.st_mode)) {
        error = std::string(flag) + " " + quoted(path) + ": " + quoted(folder.string()) +
                " is not a folder";
        return false;
    }
    return true;
}

} // namespace

// Checks paths before the run begins, so that a wrong name shows up at once and not after minutes
// of play. It creates and changes nothing, and stops at the first problem.
bool checkPaths(const Options& o, std::string& error) {
    if (o.input) {
        struct stat st {};
        // stat follows symbolic links, so a link is judged by what it points to.
        if (::stat(o.input->c_str(), &st) != 0) {
            error =
                "--input " + quoted(*o.input) + " cannot be read (" + std::strerror(errno) + ")";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            error = "--input " + quoted(*o.input) + " is a folder, not an input script";
            return false;
        }
        // A pipe (a script made on the fly) is let through unopened: opening it here could
        // wait for its writer, or cut it off when closed again.
        if (S_ISREG(st.st_mode)) {
            // stat succeeds on a file the user may not read, so the file is opened once to find
            // out. O_CLOEXEC keeps the descriptor out of any program started meanwhile.
            int fd = ::open(o.input->c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                error = "--input " + quoted(*o.input) + " cannot be read (" + std::strerror(errno) +
                        ")";
                return false;
            }
            ::close(fd);
        }
    }
    if (o.record && !checkOutput("--record", *o.record, error))
        return false;
    if (o.trace && !checkOutput("--trace", *o.trace, error))
        return false;
    if (o.screenshot && !checkOutput("--screenshot", *o.screenshot, error))
        return false;
    if (o.settingsDir) {
        struct stat st {};
        // A folder that does not exist yet is accepted; only a name already taken by something
        // other than a folder is refused.
        if (::stat(o.settingsDir->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            error = "--settings-dir " + quoted(*o.settingsDir) + " is a file, not a folder";
            return false;
        }
    }
    return true;
}

// Builds a parser of its own, so the text is available without parsing any arguments first.
std::string helpText() {
    Parser parser;
    return parser.app.help();
}

} // namespace app
