// End-to-end runs of the executable: headless screenshots, scripted input, recordings
// replayed into the same trace, and the errors of bad files and names.
#include "engine/render/PngImage.h"
#include "tests/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a test learns from a run: the exit code, or -1 when the shell did not end normally, and all
// the text written to stderr.
struct Outcome {
    int status = -1;
    std::string err;
};

// Gives a test its own temporary folder and a way to start the real executable in it. Scripts,
// recordings, traces and pictures live there under short names that path() makes absolute. Runs
// within one test share the folder, so a later run can read what an earlier one recorded, while
// stdout.txt and stderr.txt hold the latest run only.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // path() and run() build on dir_, so this comes before anything else in the fixture.
        dir_ = temp_.path();
        // These runs test the tools on the built-in test scenes, not the game's content.
        fs::create_directories(dir_ / "content");
    }

    // Only joins the names, so it also serves for files that are still to be written and for ones
    // that must not exist, such as "no-dir/r.jsonl".
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Arguments are our own fixed strings and temp paths; quoted for the shell.
    Outcome run(const std::vector<std::string>& args) {
        // The dummy audio driver lets the run start on a machine without a sound device.
        std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + RB_GAME_EXE + "'";
        // Settings go into the temporary folder, so the player's own are left out of the run. Both
        // defaults stand before the test's arguments, which lets a test name "--content" or
        // "--settings-dir" again and have its own value count.
        cmd += " --settings-dir '" + path("settings") + "' --content '" + path("content") + "'";
        // The single quotes keep an argument with blanks in one piece; an argument must therefore
        // contain no single quote itself.
        for (auto& a : args)
            cmd += " '" + a + "'";
        cmd += " >'" + path("stdout.txt") + "' 2>'" + path("stderr.txt") + "'";
        Outcome r;
        // system() returns a wait status, not the exit code: on Linux an exit code of 2 arrives as
        // 512, which WEXITSTATUS turns back into 2.
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(path("stderr.txt"));
        std::stringstream ss;
        ss << in.rdbuf();
        r.err = ss.str();
        return r;
    }

    // Returns the whole file as one string, and an empty string when the file cannot be opened, so
    // callers check the run's status first.
    static std::string read(const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempDir temp_{"rb-run"};
    fs::path dir_;
};

// A PNG loaded for reading single pixels. It owns the surface and frees it when it goes out of
// scope. After a failed load s stays null, so a test must check s before it calls world().
struct Image {
    SDL_Surface* s = nullptr;
    explicit Image(const std::string& path) {
        std::string error;
        if (SDL_Surface* raw = engine::loadPngFile(path, error)) {
            // Converting to one known format makes a pixel exactly four bytes, whatever the PNG
            // held; world() depends on that when it reads Uint32 values. The conversion makes a
            // new surface, so the loaded one is freed here.
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Image() {
        if (s)
            SDL_FreeSurface(s);
    }
    // The pixel showing world point (x, y) for the test scene's camera (size 5 at the
    // origin on 1280 x 720: 72 pixels per unit).
    SDL_Color world(float x, float y) const {
        // World y grows upwards and picture rows grow downwards, hence the minus. The point (-6,
        // 2.5) gives column 640 - 432 = 208 and row 360 - 180 = 180. Points must lie inside the
        // picture, about 8.8 units to either side and 5 up or down, since the index is not
        // checked.
        int px = static_cast<int>(640 + x * 72), py = static_cast<int>(360 - y * 72);
        // The pitch is the length of a row in bytes and may include padding, so a row is pitch / 4
        // pixels long, not necessarily the width.
        Uint32 v = static_cast<Uint32*>(s->pixels)[py * (s->pitch / 4) + px];
        SDL_Color c;
        SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

// Allows a difference of 6 per channel for blending and rounding, so 128 accepts 122 to 134. Alpha
// is not compared.
void expectColor(SDL_Color c, int r, int g, int b, const char* what) {
    EXPECT_NEAR(c.r, r, 6) << what;
    EXPECT_NEAR(c.g, g, 6) << what;
    EXPECT_NEAR(c.b, b, 6) << what;
}

} // namespace

TEST_F(RunTest, HeadlessScreenshotOfTheRenderTestSceneHasTheExpectedColours) {
    Outcome r = run({"--headless", "--scene", "render-test", "--frames", "20", "--screenshot",
                     path("shot.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    Image img(path("shot.png"));
    ASSERT_NE(img.s, nullptr);
    EXPECT_EQ(img.s->w, 1280);
    EXPECT_EQ(img.s->h, 720);
    expectColor(img.world(-6, 2.5f), 255, 0, 0, "red box");
    expectColor(img.world(-2, 2.5f), 0, 255, 0, "green circle");
    // Diagonally about 1.56 units from the centre of the circle: a square reaching 1.1 units each
    // way would cover this point, a circle drawn as a circle leaves the background showing.
    expectColor(img.world(-2 + 1.1f, 2.5f + 1.1f), 26, 26, 31, "outside the circle");
    expectColor(img.world(2, 2.5f), 0, 0, 255, "blue capsule");
    // Overlapping shapes are probed twice, once where both lie and once where only the lower one
    // does; the second probe proves that the lower one was drawn at all.
    expectColor(img.world(-5, -1.8f), 255, 255, 255, "white (order 1) over magenta");
    expectColor(img.world(-6, -1), 255, 0, 255, "magenta alone");
    expectColor(img.world(-1, -1.8f), 255, 128, 0, "orange (nearer) over cyan");
    expectColor(img.world(-2, -1), 0, 255, 255, "cyan alone");
    expectColor(img.world(3.5f, -1.5f), 128, 128, 128, "half-black over white");
    expectColor(img.world(0, 0.5f), 26, 26, 31, "background");
    // The flipped arrow points left: its tip at x 4.8 is yellow, and right of its tail too.
    expectColor(img.world(6 - 1.2f, 2.5f), 255, 255, 0, "arrow tip");
    expectColor(img.world(6 + 1.0f, 2.5f), 255, 255, 0, "arrow tail");

    // The screenshot of a chosen frame, at a chosen size.
    r = run({"--headless", "--scene", "render-test", "--size", "640x480", "--screenshot-frame", "3",
             "--screenshot", path("early.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    Image early(path("early.png"));
    ASSERT_NE(early.s, nullptr);
    EXPECT_EQ(early.s->w, 640);
}

TEST_F(RunTest, ARecordedRunReplaysIntoTheSameTrace) {
    // The script mixes entries placed by frame and by time: at 60 frames a second, time 1.0 falls
    // near frame 60, between the entries around it. The "end" entry sets the length of the run, so
    // no "--frames" is needed.
    std::ofstream(path("script.jsonl")) << R"({"frame": 5, "joystick": [1, 0.5]}
{"frame": 30, "press": "Hit"}
{"frame": 40, "press": ["Kick", "Shoot"]}
{"time": 1.0, "joystick": [0, 0]}
{"frame": 70, "touch": {"id": 0, "phase": "down", "x": 200, "y": 200}}
{"frame": 80, "touch": {"id": 0, "phase": "move", "x": 150, "y": 260}}
{"frame": 95, "touch": {"id": 0, "phase": "up", "x": 150, "y": 260}}
{"end": 120}
)";
    // Both runs get the same trace arguments, otherwise their lines could not be compared as text.
    // The adjacent literals join into one comma-separated argument.
    std::vector<std::string> trace = {"--trace-objects", "Pawn", "--trace-fields",
                                      "Pawn:TestPawn.hits,Pawn:TestPawn.kicks,Pawn:TestPawn.shots,"
                                      "Pawn:TestPawn.misses"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), trace.begin(), trace.end());
        return a;
    };
    Outcome first = run(with({"--headless", "--scene", "input-test", "--seed", "77", "--input",
                              path("script.jsonl"), "--record", path("rec.jsonl"), "--trace",
                              path("first.jsonl")}));
    ASSERT_EQ(first.status, 0) << first.err;
    // The replay takes seed, scene and screen from the recording.
    Outcome second =
        run(with({"--headless", "--input", path("rec.jsonl"), "--trace", path("second.jsonl")}));
    ASSERT_EQ(second.status, 0) << second.err;

    std::string a = read(path("first.jsonl")), b = read(path("second.jsonl"));
    // One line per frame up to the script's end at 120. Checking the count first keeps two empty
    // files from passing as equal.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 120);
    EXPECT_EQ(a, b);
    // The input did reach the scene: the pawn moved and every button counted once.
    std::string last = a.substr(a.rfind('\n', a.size() - 2) + 1);
    // The search for the last line starts at size - 2 to step over the newline that closes the
    // file. Kick and Shoot were pressed in the same entry and must still count once each.
    EXPECT_NE(last.find("\"TestPawn.hits\":1,\"TestPawn.kicks\":1,\"TestPawn.shots\":1"),
              std::string::npos)
        << last;
    // The second half of the text covers roughly the frames from 60 on; the stick has been pushed
    // since frame 5, so the pawn must no longer be at the origin there.
    EXPECT_EQ(a.find("\"position\":[0.0,0.0,0.0]", a.size() / 2), std::string::npos);
    std::string rec = read(path("rec.jsonl"));
    // The header has to be the first thing in the recording; it is what lets the second run do
    // without "--seed" and "--scene".
    EXPECT_EQ(rec.find("{\"seed\":77,\"scene\":\"input-test\",\"screen\":[1280,720]}"), 0u) << rec;
    EXPECT_NE(rec.find("{\"end\":120}"), std::string::npos);
}

TEST_F(RunTest, BadFilesAndNamesStopTheRunWithAClearError) {
    std::ofstream(path("bad.jsonl")) << "{\"frame\": 1}\n{\"frame\": 2, \"jump\": 1}\n";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--headless", "--input", path("bad.jsonl")}, "bad.jsonl:2: unknown key \"jump\""},
        {{"--headless", "--input", path("missing.jsonl")}, "missing.jsonl' cannot be read"},
        // A folder used to play as an empty script: 0 frames and success.
        {{"--headless", "--input", path("content")}, "content' is a folder, not an input script"},
        {{"--headless", "--record", path("no-dir/r.jsonl")}, "its folder '" + path("no-dir")},
        {{"--headless", "--record", path("content")},
         "--record '" + path("content") + "' is a folder"},
        {{"--headless", "--trace", path("no-dir/t.jsonl")}, "its folder '" + path("no-dir")},
        {{"--headless", "--screenshot", path("no-dir/x.png")}, "its folder '" + path("no-dir")},
        {{"--headless", "--screenshot", path("bad.jsonl/x.png")}, "bad.jsonl' is not a folder"},
        {{"--headless", "--settings-dir", path("bad.jsonl")}, "bad.jsonl' is a file, not a folder"},
        {{"--headless", "--scene", "no-such-scene"}, "there is no scene named 'no-such-scene'"},
        {{"--headless", "--trace", path("t.jsonl"), "--trace-fields", "Pawn:TestPawn.hp"},
         "TestPawn has no field 'hp'"},
        {{"--headless", "--frames", "5", "--screenshot-frame", "9", "--screenshot", path("x.png")},
         "past the last frame"},
    };
    for (auto& c : cases) {
        Outcome r = run(c.args);
        // The exact code matters: 2 marks a refused run, which a mere "not 0" could not tell from
        // a crash.
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(RunTest, StepTracesHaveOneLinePerPhysicsStep) {
    Outcome r = run({"--headless", "--scene", "input-test", "--frames", "30", "--trace",
                     path("steps.jsonl"), "--trace-every", "step", "--trace-objects", "Pawn"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(path("steps.jsonl"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before the comparison, so the first line must carry step 1 and the following
        // ones go up without a gap. A frame of 1/60 s is shorter than a step of 0.02 s, so some
        // frames add no line.
        ++n;
        EXPECT_NE(line.find("\"step\":" + std::to_string(n) + ","), std::string::npos) << line;
    }
    EXPECT_EQ(n, 25); // 30 frames of 1/60 s hold 25 steps of 0.02 s
}

// The autopilot plays through the stick and the screen buttons only: its recording, played
// back without it, gives the same run.
TEST_F(RunTest, AnAutoplayedDuelReplaysFromItsRecordingAlone) {
    const char* source = std::getenv("RB_SOURCE_DIR");
    ASSERT_TRUE(source);
    const std::string content = std::string(source) + "/content";
    // This "--content" follows the empty folder that run() passes, and the real content takes its
    // place.
    std::vector<std::string> trace = {
        "--content",     content,          "--trace-objects",
        "Perso,Brawler", "--trace-fields", "Perso:UnitLife.MaxHp,Brawler:UnitLife.MaxHp"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), trace.begin(), trace.end());
        return a;
    };
    Outcome played = run(with({"--headless", "--scene", "brawl", "--difficulty", "1", "--seed", "3",
                               "--frames", "400", "--autoplay", "--record", path("rec.jsonl"),
                               "--trace", path("played.jsonl")}));
    ASSERT_EQ(played.status, 0) << played.err;
    // Difficulty is passed again because the recording's header holds only seed, scene and screen.
    // The number of frames is not: the recording's end stops the replay, and the comparison below
    // fails if it stops elsewhere.
    Outcome replayed = run(with({"--headless", "--difficulty", "1", "--input", path("rec.jsonl"),
                                 "--trace", path("replayed.jsonl")}));
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string a = read(path("played.jsonl")), b = read(path("replayed.jsonl"));
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 400);
    EXPECT_EQ(a, b);
    const std::string rec = read(path("rec.jsonl"));
    // Two runs without any input would also match, so the recording must be shown to contain some.
    EXPECT_NE(rec.find("\"press\""), std::string::npos) << "it pressed buttons";
    EXPECT_NE(rec.find("\"joystick\""), std::string::npos) << "and steered";
    // The duel was fought: by the end the brawler is hurt (or gone).
    const std::string last = a.substr(a.rfind('\n', a.size() - 2) + 1);
    // 160.0 is the brawler's unhurt value. The two closing braces tie the match to the last object
    // on the line, Brawler; after Perso's value a comma follows the first brace. A brawler that is
    // gone has no such value and passes too.
    EXPECT_EQ(last.find("\"UnitLife.MaxHp\":160.0}}"), std::string::npos) << last;
}
