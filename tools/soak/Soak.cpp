/*
 * Plays the game headless at a fixed 1/60 s step and gathers what happened into a report. The soak
 * walks a list of levels in slices under an autopilot and random input, and starts a level again
 * when play falls back to the menu or stays dead. The wander lets random input roam from the first
 * scene, noting each screen and any stay that lasts too long. Both capture the log, keep saved
 * settings in a temporary folder and drive a Game, whose ok() has to be checked before a frame is
 * run.
 */
#include "tools/soak/Soak.h"

#include "app/Autopilot.h"
#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "app/GameWiring.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"
#include "engine/device/SettingsStore.h"
#include "engine/input/FocusGroup.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/Names.h"
#include "game/RegisterComponents.h"
#include "game/combat/UnitLife.h"
#include "game/flow/GameManag.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/LevelNum.h"
#include "game/flow/WorldVar.h"
#include "game/ui/MenuLinks.h"
#include "tools/soak/RandomInput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace soak {

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f; // as `ragdoll-brawl --headless` plays
constexpr const char* kManagerTemplate = "templates/flow/game-manager.json";
constexpr int kLevels = 30;
// A dead player's revive panel is given this long before the soak taps its "Restart", and
// the level is started again by hand after this long without a panel.
constexpr int kDeadFrames = 180;
// Has to stay above kDeadFrames (10 s against 3 s here), or the level would be started again
// before the panel got its tap.
constexpr int kDeadGiveUp = 600;
// The play scene's pause panel, and how long a pause in the soak lasts.
constexpr const char* kPausePanel = "Pause Panel";
constexpr int kPauseFrames = 120;
// Without a layout this long after the play scene started, the level is not in this build.
constexpr int kLayoutFrames = 60;
// The start's memory is read once the first level has been played this long.
constexpr long kWarmFrames = 600;
constexpr std::size_t kKeptWatchdogLines = 10;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A folder of the run's own for the saved settings, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "rb-soak-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own writable buffer.
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot make a temporary folder from " + tmpl);
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form reports failure without throwing, which a destructor must not do; a
        // folder that cannot be removed is left behind.
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The game's log, counted rather than printed: the watchdog's lines are kept.
class LogCapture {
public:
    explicit LogCapture(std::FILE* echo) {
        // The sink holds this, so the object must stay where it is until the destructor puts the
        // old sink back.
        old_ = engine::setLogSink([this, echo](std::string_view line) {
            ++lines;
            if (echo)
                std::fprintf(echo, "log: %.*s\n", static_cast<int>(line.size()), line.data());
            // These lines are known by their text alone: the prefix, and either " was torn" or "
            // had ". If the physics log were reworded, the count would drop without any error.
            if (line.starts_with("physics: ") &&
                (line.find(" was torn") != std::string_view::npos ||
                 line.find(" had ") != std::string_view::npos)) {
                ++watchdog;
                if (kept.size() < kKeptWatchdogLines)
                    kept.emplace_back(line);
            }
        });
    }
    ~LogCapture() { engine::setLogSink(std::move(old_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    long lines = 0;
    int watchdog = 0;
    std::vector<std::string> kept;

private:
    engine::LogSink old_;
};

// The game as the executable wires it, headless.
struct Game {
    // Wires up the parts in order and stops at the first failure with error set, so a Game may be
    // only partly built. The destructor runs in either case.
    Game(const fs::path& settingsDir, const std::string& contentDir, std::uint64_t seed, bool draw)
        : store(settingsDir), engine(seed) {
        // A static is initialised once per process, so the components are registered once even
        // though a wander run can build one Game after another.
        static const bool registered = [] {
            app::registerEngineComponents();
            game::registerComponents();
            return true;
        }();
        (void)registered;

        app::Options options;
        if (!contentDir.empty())
            options.contentDir = contentDir;
        game::LinkValues linkValues;
        engine::ads::AdConfig adConfig;
        if (!app::linksFor(options, linkValues, error) ||
            !app::adConfigFor(options, adConfig, error))
            return;
        // A link button counts; no browser starts.
        links = std::make_unique<game::MenuLinks>(engine, linkValues, [this](std::string_view) {
            ++linksOpened;
            return true;
        });
        settings = std::make_unique<game::GameSettings>(engine, store);
        ads = std::make_unique<engine::ads::SimulatedAdNetwork>(engine, adConfig);
        if (draw) {
            image = engine::ImageBackend::create(1280, 720, error);
            if (!image)
                return;
        }
        input = std::make_unique<engine::Input>(engine);
        engine.addSubsystem(physics);
        // Set only once the subsystem is in: the returns above leave before that, and the
        // destructor must not remove what was never added.
        physicsAdded = true;
        if (image)
            render = std::make_unique<engine::RenderSystem>(engine, *image);
        audio = std::make_unique<engine::AudioSystem>(engine, silent);
        content = app::loadContent(engine, options);
        if (!content) {
            error = "the content has problems (listed above)";
            return;
        }
        managerTemplate = content->findTemplate(kManagerTemplate);
        if (!managerTemplate) {
            error = std::string("the content has no ") + kManagerTemplate;
            return;
        }
        // Scene 0 is the menu and scene 1 the play scene, here and in both runs.
        if (engine.hasScene(0))
            engine.loadScene(0);
    }
    ~Game() {
        // Shutdown comes first, while the parts built on the engine still exist. Physics is taken
        // off the engine by hand, because this member is destroyed before the engine is.
        engine.shutdown();
        render.reset();
        if (physicsAdded)
            engine.removeSubsystem(physics);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool ok() const { return error.empty(); }

    // As the menu's tile (or its Endless button) starts a level: the manager takes the
    // number and the play scene loads. A carrier left from the last level goes first, as
    // "Return Menu" takes it away, so the new play scene takes its number from the manager.
    bool startLevel(int level, int difficulty) {
        if (game::LevelNum* carrier = game::LevelNum::instance.get())
            engine.scene().destroy(carrier->object());
        if (engine.activeScene() != 0 && engine.hasScene(0)) {
            engine.loadScene(0);
            // One frame in the menu, counted in frames: it uses up the run's time, and a row's too
            // when a level is started again inside its slice.
            engine.runFrame(kFrame);
            ++frames;
        }
        game::GameManag* manager = game::GameManag::instance.get();
        if (!manager)
            manager = engine.scene().instantiate(*managerTemplate).getComponent<game::GameManag>();
        if (!manager)
            return false;
        manager->level = level;
        manager->difficultyLevel = difficulty;
        game::WorldVar::DifficultyLevel = difficulty;
        // A time scale left over from the last level, such as that of a pause, must not carry into
        // this one.
        engine.time().timeScale = 1;
        return engine.loadScene(1);
    }

    void frame() {
        engine.runFrame(kFrame);
        ++frames;
    }

    // The order of declaration matters: members are destroyed from the bottom up, so the parts
    // built on the engine go before it, audio before silent and render before image. The engine in
    // turn goes before the store.
    engine::SettingsStore store;
    engine::Engine engine;
    std::unique_ptr<game::MenuLinks> links;
    std::unique_ptr<game::GameSettings> settings;
    std::unique_ptr<engine::ads::SimulatedAdNetwork> ads;
    std::unique_ptr<engine::ImageBackend> image;
    engine::NullAudioBackend silent;
    std::unique_ptr<engine::Input> input;
    engine::PhysicsWorld physics;
    bool physicsAdded = false;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::ContentLibrary> content;
    engine::SceneObject* managerTemplate = nullptr;
    long frames = 0;
    int linksOpened = 0;
    std::string error;
};

game::UnitLife* playerLife(engine::Scene& scene) {
    engine::SceneObject* perso = scene.find(names::Perso);
    return perso ? perso->getComponent<game::UnitLife>() : nullptr;
}

std::string levelName(int level) {
    return level == 0 ? "Endless" : "level " + std::to_string(level);
}

} // namespace

// Reads the process's own status from Linux's /proc. Where that file cannot be opened the loop
// body does not run, and Memory keeps its default values.
Memory memoryNow() {
    Memory m;
    std::ifstream in("/proc/self/status");
    std::string line;
    // Both names are 6 characters long with the colon; atol skips the blanks that follow and stops
    // before kB, so the line shown below gives 21508.
    while (std::getline(in, line)) {
        // "VmHWM:	   21508 kB"
        if (line.starts_with("VmHWM:"))
            m.peakKb = std::atol(line.c_str() + 6);
        else if (line.starts_with("VmRSS:"))
            m.currentKb = std::atol(line.c_str() + 6);
    }
    return m;
}

// Each round of the outer loop plays one level for one slice, going round the list until the
// frames are used up. The inner loop runs a frame, then looks at the scene to see whether the
// level was left, finished, missing, paused or lost.
SoakReport runSoak(const SoakSetup& setup) {
    SoakReport report;
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<int> levels = setup.levels;
    if (levels.empty()) {
        for (int l = 1; l <= kLevels; ++l)
            levels.push_back(l);
        levels.push_back(0);
    }
    const long totalFrames = std::lround(setup.seconds / kFrame);
    // Without a slice the time is shared out evenly: 3100 s over the default 31 entries is 100 s
    // each, or 6000 frames.
    const double slice = setup.slice > 0 ? setup.slice : setup.seconds / levels.size();
    // At least one frame, so that a round moves the frame count on and the outer loop can end.
    const long sliceFrames = std::max(1L, std::lround(slice / kFrame));

    // Made before the game and so destroyed after it: log lines from the game's construction and
    // shutdown reach this sink too. The folder likewise outlives the game that saves into it.
    LogCapture log(setup.log);
    TempFolder settingsDir;
    Game game(settingsDir.path(), setup.contentDir, setup.seed, setup.draw);
    if (!game.ok()) {
        report.error = game.error;
        return report;
    }
    app::Autopilot pilot(game.engine, setup.seed);
    game.input->addSource(pilot);
    // Fingers anywhere, keys and the stick; no aimed taps on the screen buttons (the wander
    // run's part), so a level is played on rather than restarted over and over.
    RandomInput::Mix mix;
    mix.buttons = 0;
    mix.touches *= setup.chaos;
    mix.keys *= setup.chaos;
    mix.pad *= setup.chaos;
    mix.focus *= setup.chaos;
    RandomInput random(game.engine, setup.seed * 7919 + 1, mix);
    // With chaos at 0 the source is left out; its counts stay 0 and are still added to the report.
    if (setup.chaos > 0)
        game.input->addSource(random);

    std::set<int> skipped;
    bool memoryTaken = false;
    for (std::size_t round = 0; game.frames < totalFrames; ++round) {
        // Distinct levels are compared, since the list may name one twice. Without this stop a
        // list of skipped levels would loop forever, as no frame is run for them.
        if (skipped.size() == std::set<int>(levels.begin(), levels.end()).size())
            break;
        const int level = levels[round % levels.size()];
        if (skipped.count(level))
            continue;
        LevelRow row;
        row.level = level;
        if (!game.startLevel(level, setup.difficulty)) {
            report.error = "the play scene did not start for " + levelName(level);
            break;
        }
        ++report.levelsPlayed;
        // Read after startLevel(), so a menu frame run there is not charged to the row.
        const long roundStart = game.frames;
        const long roundEnd = std::min(totalFrames, roundStart + sliceFrames);
        engine::Handle<game::LevelNum> carrier;
        int conseq = 0;
        engine::Handle<game::UnitLife> lastLife;
        bool dead = false;
        int deadFrames = 0;
        int pausedFrames = 0;
        bool sawLayout = false;
        while (game.frames < roundEnd) {
            game.frame();
            // frames counts the whole run, so with slices under 600 frames this falls in a later
            // level than the first.
            if (!memoryTaken && game.frames >= kWarmFrames) {
                report.memoryStart = memoryNow();
                memoryTaken = true;
            }
            engine::Scene& scene = game.engine.scene();
            if (game.engine.activeScene() == 0) {
                // Random input took the player back to the menu: the level is chosen again.
                ++report.menuVisits;
                if (!game.startLevel(level, setup.difficulty))
                    break;
                // Forgets the old carrier, so the one from the new start is taken up as a fresh
                // baseline.
                carrier = {};
                continue;
            }
            // The exit took the player on: the next level, or the next Endless corridor.
            if (game::LevelNum* c = game::LevelNum::instance.get()) {
                // A carrier seen for the first time only sets the baseline. Later frames compare
                // with it: level 5 was asked for and it now reads 6, or conseq has gone from 0 to
                // 1, and the row counts as finished.
                if (c != carrier.get()) {
                    carrier = engine::Handle<game::LevelNum>(c);
                    conseq = c->conseq;
                } else if (c->Level != level || c->conseq > conseq) {
                    row.finished = true;
                    break;
                }
            }
            if (!sawLayout) {
                auto* gen = scene.findObjectOfType<game::LevelGenerator>();
                sawLayout = gen && gen->built();
                if (!sawLayout && game.frames - roundStart >= kLayoutFrames) {
                    row.note = "no layout in this build: skipped";
                    report.skipped.push_back(levelName(level) + ": the play scene built no "
                                                                "layout for it");
                    skipped.insert(level);
                    break;
                }
            }
            // A pause (Escape, Start, a finger on the pause button) lasts a moment: the
            // player resumes as a press of "Pause" does, the panel's resume button.
            engine::SceneObject* panel = scene.find(kPausePanel);
            // Counts frames in a row with the panel present. The test for equality gives a single
            // press; a panel that stays gets no second one until it has been gone for a frame.
            pausedFrames = panel ? pausedFrames + 1 : 0;
            if (pausedFrames == kPauseFrames)
                game.input->press("Pause");
            game::UnitLife* life = playerLife(scene);
            // Another life object means a new fighter, so the count starts over and a later death
            // is counted again.
            if (life != lastLife.get()) {
                lastLife = engine::Handle<game::UnitLife>(life);
                dead = false;
                deadFrames = 0;
            }
            if (life && life->MaxHp < 0) {
                if (!dead) {
                    dead = true;
                    ++row.deaths;
                }
                ++deadFrames;
                // Equality makes this one press per death. If no new fighter follows, the count
                // runs on to 600 and the level is started by hand.
                if (deadFrames == kDeadFrames)
                    game.input->press("Restart"); // the revive panel's, as a player taps it
                if (deadFrames >= kDeadGiveUp) {
                    row.note = "restarted by hand: no revive panel after death";
                    if (!game.startLevel(level, setup.difficulty))
                        break;
                    carrier = {};
                }
            }
        }
        row.frames = game.frames - roundStart;
        row.seconds = row.frames * kFrame;
        report.deaths += row.deaths;
        report.levelsFinished += row.finished ? 1 : 0;
        if (setup.progress)
            std::fprintf(setup.progress, "soak: %-9s %6.1f s  %s  %d death%s%s%s\n",
                         levelName(level).c_str(), row.seconds,
                         row.finished ? "finished" : "        ", row.deaths,
                         row.deaths == 1 ? "" : "s", row.note.empty() ? "" : "  ",
                         row.note.c_str());
        report.rows.push_back(row);
        if (!report.error.empty())
            break;
    }
    // A run shorter than 600 frames has no warm reading, so start and end are then read one right
    // after the other and say nothing about growth.
    if (!memoryTaken)
        report.memoryStart = memoryNow();
    report.memoryEnd = memoryNow();
    report.frames = game.frames;
    report.seconds = game.frames * kFrame;
    report.gameSeconds = game.engine.time().time;
    report.inputEvents = random.counts().total() + pilot.presses();
    // Copied before the function returns; lines logged while the game is being shut down come too
    // late for the report.
    report.watchdogEvents = log.watchdog;
    report.watchdogLines = log.kept;
    report.logLines = log.lines;
    report.wallSeconds = seconds(wallStart);
    return report;
}

// An error does not replace the figures: what was gathered before it is still printed below.
void printSoak(const SoakReport& r, std::FILE* out) {
    if (!r.error.empty())
        std::fprintf(out, "soak: %s\n", r.error.c_str());
    std::fprintf(out,
                 "soak: %ld frames (%.1f s of play, %.1f s of game time) in %.1f s\n"
                 "soak: levels played %d, finished %d; deaths %d; back to the menu %d\n"
                 "soak: physics watchdog events %d; log lines %ld; input events %ld\n"
                 "soak: memory at start: peak %ld kB, now %ld kB; at the end: peak %ld kB, now "
                 "%ld kB\n",
                 r.frames, r.seconds, r.gameSeconds, r.wallSeconds, r.levelsPlayed,
                 r.levelsFinished, r.deaths, r.menuVisits, r.watchdogEvents, r.logLines,
                 r.inputEvents, r.memoryStart.peakKb, r.memoryStart.currentKb, r.memoryEnd.peakKb,
                 r.memoryEnd.currentKb);
    for (const std::string& s : r.skipped)
        std::fprintf(out, "soak: skipped %s\n", s.c_str());
    for (const std::string& w : r.watchdogLines)
        std::fprintf(out, "soak: watchdog: %s\n", w.c_str());
}

namespace {

// The autopilot for stretches of play: it takes the fighter to the enemies, so the random
// input sees fights too, not only the first steps of a level; now and then, in the thick of
// a fight, the player puts the controls down for a while, so deaths and the revive panel
// come as well.
class Stretches : public engine::InputSource {
public:
    Stretches(engine::Engine& engine, std::uint64_t seed, RandomInput& random)
        : engine_(engine), pilot_(engine, seed), random_(seed + 17), input_(random) {}
    void pump(engine::Input& input) override {
        // 1 in 720 per frame: the pilot switches on or off about every 12 s on average.
        if (random_.value() < 1.0f / (12 * 60))
            on_ = !on_;
        const bool fighting = on_ && engine_.activeScene() == 1;
        // Set in each frame, so calm also ends when the play scene is left during a stretch.
        input_.setCalm(fighting);
        // hurt() is asked only when the tests before it hold, so its last look may be many frames
        // old. A loss of life it sees has a 15% chance to start a rest of 1200 to 2699 frames.
        if (fighting && !input_.resting() && hurt() && random_.value() < 0.15f)
            input_.rest(random_.range(20 * 60, 45 * 60));
        if (fighting && !input_.resting())
            pilot_.pump(input);
    }

private:
    // The player's life went down since the last look: an enemy is at it.
    bool hurt() {
        engine::SceneObject* perso = engine_.scene().find(names::Perso);
        auto* life = perso ? perso->getComponent<game::UnitLife>() : nullptr;
        const float now = life ? life->MaxHp : 0;
        // The same life object has to be seen twice: a new fighter that starts with less than the
        // old one had is no hit.
        const bool down = life && life == lastLife_.get() && now < lastHp_;
        lastLife_ = engine::Handle<game::UnitLife>(life);
        lastHp_ = now;
        return down;
    }

    engine::Engine& engine_;
    app::Autopilot pilot_;
    engine::Random random_;
    RandomInput& input_;
    bool on_ = false;
    engine::Handle<game::UnitLife> lastLife_;
    float lastHp_ = 0;
};

// Where the player is: the scene, an ad over it, and the page of buttons that takes the
// keys (the focus group of the highest order).
std::string screenName(Game& game) {
    // The result is the key into report.screens, built as scene, then ad, then page, so an ad over
    // the menu is a screen of its own.
    std::string s = game.engine.activeSceneName();
    if (game.ads->showing())
        s += game.ads->showingFormat() == engine::ads::SimulatedAdNetwork::Format::Interstitial
                 ? " + interstitial"
                 : " + rewarded video";
    std::vector<engine::FocusGroup*> groups;
    game.engine.scene().findObjectsOfType(groups);
    // Among groups of equal order the one found last wins, by the >= below; disabled groups do not
    // count. With no group at all the page is left out of the name.
    engine::FocusGroup* best = nullptr;
    for (engine::FocusGroup* g : groups)
        if (g->enabled() && (!best || g->order >= best->order))
            best = g;
    if (best)
        s += "/" + best->object().name();
    return s;
}

} // namespace

WanderReport runWander(const WanderSetup& setup) {
    WanderReport report;
    const auto wallStart = std::chrono::steady_clock::now();
    LogCapture log(setup.log);
    TempFolder settingsDir;
    if (setup.unlocked) {
        // The saved settings of a player who has finished every level: every tile and
        // Endless mode open.
        engine::SettingsStore store(settingsDir.path());
        // One past the last level, so 31. The block ends this store before a Game opens its own on
        // the same folder.
        store.setInt(game::GameSettings::LevelMax, kLevels + 1);
    }
    std::set<std::string> tapped;
    long total = 0;
    std::uint64_t run = 0;
    while (total < setup.frames && report.error.empty()) {
        // The menu's Exit ends a game; the next one starts where a player would restart it.
        // Each game of the run has its own seeds, apart from those of other --seed values.
        const std::uint64_t seed = setup.seed * 1000003 + run;
        // All games of the run share one folder, so what one saves the next one finds. With --seed
        // 1 the third game gets 1000003 + 2 = 1000005 as its seed.
        Game game(settingsDir.path(), setup.contentDir, seed, setup.draw);
        if (!game.ok()) {
            report.error = game.error;
            break;
        }
        RandomInput::Mix mix;
        mix.rests = 0.03f; // now and then the fighter is left alone long enough to be beaten
        RandomInput random(game.engine, seed * 7919 + 1, mix);
        game.input->addSource(random);
        Stretches stretches(game.engine, seed, random);
        game.input->addSource(stretches);
        std::string screen;
        long enteredAt = 0;
        bool reported = false;
        std::set<std::string> tappedHere;
        // Filled anew before each use; its pointers must not be relied on in a later frame.
        std::vector<engine::SceneObject*> inReach;
        int scene = -1;
        while (total < setup.frames && !game.engine.quitRequested()) {
            game.frame();
            ++total;
            if (game.engine.activeScene() != scene) {
                scene = game.engine.activeScene();
                report.levelStarts += scene == 1 ? 1 : 0;
            }
            const std::string now = screenName(game);
            if (now != screen) {
                if (!screen.empty()) {
                    // The stay that just ended is closed under the old name: entered at 500 and
                    // left at 740, it lasted 240 frames. The first screen of a game has no old
                    // one, so it makes no transition.
                    ScreenStats& was = report.screens[screen];
                    was.longest = std::max(was.longest, total - enteredAt);
                    ++report.transitions;
                }
                screen = now;
                enteredAt = total;
                reported = false;
                ScreenStats& s = report.screens[screen];
                ++s.visits;
                // Buttons are gathered on the first frame of each visit and joined by name over
                // the visits.
                RandomInput::buttonsInReach(game.engine, inReach);
                for (engine::SceneObject* b : inReach)
                    if (std::find(s.buttons.begin(), s.buttons.end(), b->name()) == s.buttons.end())
                        s.buttons.push_back(b->name());
            }
            ++report.screens[screen].frames;
            // The flag keeps this to one line for each stay. The buttons are looked up again,
            // since those in reach may have changed since the screen came up.
            if (!reported && total - enteredAt > setup.patience) {
                reported = true;
                std::string line = screen + ": no way out in " + std::to_string(total - enteredAt) +
                                   " frames; in reach:";
                RandomInput::buttonsInReach(game.engine, inReach);
                for (engine::SceneObject* b : inReach)
                    line += " \"" + b->name() + "\"";
                report.deadEnds.push_back(line);
                if (setup.progress)
                    std::fprintf(setup.progress, "wander: dead end? %s\n", line.c_str());
            }
            if (setup.progress && total % 10000 == 0)
                std::fprintf(setup.progress, "wander: %ld frames, %zu screens, now %s\n", total,
                             report.screens.size(), screen.c_str());
        }
        // The stay cut off by a quit or by the end of the run counts towards the longest too, but
        // not as a transition.
        if (!screen.empty()) {
            ScreenStats& was = report.screens[screen];
            was.longest = std::max(was.longest, total - enteredAt);
        }
        if (game.engine.quitRequested())
            ++report.quits;
        report.linksOpened += game.linksOpened;
        report.inputEvents += random.counts().total();
        tapped.insert(random.buttonsTapped().begin(), random.buttonsTapped().end());
        ++run;
    }
    report.frames = total;
    report.buttonsTapped.assign(tapped.begin(), tapped.end());
    report.watchdogEvents = log.watchdog;
    report.memoryEnd = memoryNow();
    report.wallSeconds = seconds(wallStart);
    return report;
}

void printWander(const WanderReport& r, std::FILE* out) {
    // Figures from games played before an error are still printed after it.
    if (!r.error.empty())
        std::fprintf(out, "wander: %s\n", r.error.c_str());
    std::fprintf(out,
                 "wander: %ld frames in %.1f s; %zu screens, %ld changes of screen; play scene "
                 "entered %d times; Exit %d times; links %d; input events %ld; watchdog events "
                 "%d; peak memory %ld kB\n",
                 r.frames, r.wallSeconds, r.screens.size(), r.transitions, r.levelStarts, r.quits,
                 r.linksOpened, r.inputEvents, r.watchdogEvents, r.memoryEnd.peakKb);
    for (const auto& [name, s] : r.screens) {
        std::fprintf(out, "wander:   %-36s %7ld frames, %5ld visits, longest %6ld; buttons:",
                     name.c_str(), s.frames, s.visits, s.longest);
        for (const std::string& b : s.buttons)
            std::fprintf(out, " \"%s\"", b.c_str());
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "wander: %zu buttons tapped:", r.buttonsTapped.size());
    for (const std::string& b : r.buttonsTapped)
        std::fprintf(out, " \"%s\"", b.c_str());
    std::fprintf(out, "\n");
    for (const std::string& d : r.deadEnds)
        std::fprintf(out, "wander: DEAD END %s\n", d.c_str());
    if (r.deadEnds.empty())
        std::fprintf(out, "wander: no dead end\n");
}

} // namespace soak
