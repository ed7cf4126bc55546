/*
 * Feeds argument lists, without the program name, to app::parseOptions and checks the three things
 * it hands back: the bool result, the filled Options and the error text. Accepted lists are judged
 * by the Options fields, refused ones by a piece of the message a player would read. Nothing is
 * launched and no file named in the arguments has to exist, so names such as "in.jsonl" are plain
 * text here. The help text is checked the same way, as a string.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

using app::Options;

TEST(Options, ParsesKnownFlagsInBothSpellings) {
    Options o;
    std::string err;
    // A value may follow its flag as the next argument or be joined to it with '='; the list mixes
    // both so that one call covers the two paths.
    ASSERT_TRUE(app::parseOptions({"--headless", "--frames", "120", "--seed=9"}, o, err)) << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 9u);
}

TEST(Options, BadCommandLinesSayWhatIsWrongAndPointAtHelp) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the expected message, searched for with find, so the wording around it can
        // change without touching the table.
        const char* mentions;
    } cases[] = {
        {{"--fly"}, "unknown option '--fly' (see --help)"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "not 'ten'"},
        {{"--frames", "-4"}, "0 or more"},
        {{"--headless=yes"}, "takes no value"},
    };
    for (auto& c : cases) {
        // Options and err are new for each case: text left over from the case before could
        // otherwise satisfy the search below.
        Options o;
        std::string err;
        EXPECT_FALSE(app::parseOptions(c.args, o, err));
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
}

TEST(Options, RunToolFlags) {
    Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions({"--scene",
                                   "render-test",
                                   "--size",
                                   "800x600",
                                   "--screenshot",
                                   "a.png",
                                   "--screenshot-frame=12",
                                   "--input",
                                   "in.jsonl",
                                   "--record",
                                   "rec.jsonl",
                                   "--trace",
                                   "t.jsonl",
                                   "--trace-objects",
                                   "Perso, Main Camera",
                                   "--trace-objects",
                                   "Hit",
                                   "--trace-fields",
                                   "Perso:UnitLife.MaxHp",
                                   "--trace-every",
                                   "step",
                                   "--mute",
                                   "--show-fps"},
                                  o, err))
        << err;
    EXPECT_EQ(o.scene, "render-test");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.screenshotFrame, 12);
    // The list flag adds up where "--seed" replaces: "Perso, Main Camera" is cut at the comma into
    // two names, the blank after the comma is dropped, the one inside "Main Camera" stays, and the
    // second "--trace-objects" appends "Hit".
    EXPECT_EQ(o.traceObjects, (std::vector<std::string>{"Perso", "Main Camera", "Hit"}));
    EXPECT_EQ(o.traceFields, (std::vector<std::string>{"Perso:UnitLife.MaxHp"}));
    EXPECT_EQ(o.traceEvery, app::TraceEvery::Step);
    EXPECT_TRUE(o.mute && o.showFps);
    // No "--seed" was in the list, and that must stay distinguishable from a seed that was typed.
    EXPECT_FALSE(o.seedGiven);

    // Three kinds of refusal: values out of range or badly formed ("8x8" is below the minimum of
    // 16), flags that lack a partner ("--screenshot-frame" without "--screenshot"), and flags that
    // are fine alone but clash together ("--scene" with "--level"). In "Perso.UnitLife" the colon
    // is missing, in "Perso:UnitLife." the field name after the dot is empty.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--scene", "a", "--level", "2"}, "give one"},
        {{"--level", "-1"}, "0 (Endless) or more"},
        {{"--size", "800"}, "WIDTHxHEIGHT"},
        {{"--size", "8x8"}, "16..16384"},
        {{"--screenshot-frame", "3"}, "needs --screenshot"},
        {{"--trace-objects", "Perso"}, "need --trace FILE"},
        {{"--trace", "t", "--trace-objects", "a,,b"}, "empty name"},
        {{"--trace", "t", "--trace-fields", "Perso.UnitLife"}, "Object:Component.field"},
        {{"--trace", "t", "--trace-fields", "Perso:UnitLife."}, "Object:Component.field"},
        {{"--trace-every", "tick"}, "'step' or 'frame'"},
        {{"--input", "x", "--record", "x"}, "same file"},
        {{"--ads", "fill=2"}, "--ads: fill=2 is outside 0..1"},
        {{"--ads", "fil=0.5"}, "unknown setting 'fil'"},
        {{"--preview", "p.png"}, "--preview needs --level N"},
        {{"--level", "1", "--preview", "p.png", "--screenshot", "s.png"}, "leave out --screenshot"},
    };
    for (auto& c : cases) {
        Options bad;
        std::string why;
        EXPECT_FALSE(app::parseOptions(c.args, bad, why)) << c.mentions;
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
    }
}

TEST(Options, DifficultyAndAutoplay) {
    Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions({"--difficulty", "2", "--autoplay"}, o, err)) << err;
    EXPECT_EQ(o.difficulty, 2);
    EXPECT_TRUE(o.autoplay);
    Options plain;
    ASSERT_TRUE(app::parseOptions({}, plain, err));
    EXPECT_FALSE(plain.difficulty) << "left to the menu";
    EXPECT_FALSE(plain.autoplay);
    // One above the range, one below, a word, a fraction and an empty text. "1.5" must not pass as
    // 1, so the whole text has to be a number, and "-1" is taken as the value of the flag, not as
    // another option.
    for (const char* bad : {"3", "-1", "one", "1.5", ""}) {
        Options b;
        EXPECT_FALSE(app::parseOptions({"--difficulty", bad}, b, err)) << bad;
        EXPECT_NE(err.find("--difficulty needs 0, 1 or 2"), std::string::npos) << err;
    }
    EXPECT_FALSE(app::parseOptions({"--autoplay=yes"}, o, err));
}

TEST(Options, HelpListsEveryFlagWithItsValueAndRepeatsTakeTheLast) {
    const std::string help = app::helpText();
    // A position of 0 means the help starts with this text, not merely that it contains it.
    EXPECT_EQ(
        help.find("Usage: ragdoll-brawl [options]\n\nA physics-driven stickman fighting game."), 0u)
        << help;
    for (const char* line : {"  --help ", "  --frames N ", "  --trace-every step|frame",
                             "  --difficulty 0|1|2 ", "  --window WxH ", "  --autoplay "})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions({"--help"}, o, err)) << err;
    EXPECT_TRUE(o.help);
    // The same Options is used again on purpose: the flag occurs twice, once in each spelling, and
    // the later value, 2, is the one kept.
    ASSERT_TRUE(app::parseOptions({"--seed", "1", "--seed=2"}, o, err)) << err;
    EXPECT_EQ(o.seed, 2u);
    // "--frames" takes one value only, the 1; the 2 left over is then read as an option of its
    // own, which the exact message below confirms.
    EXPECT_FALSE(app::parseOptions({"--frames", "1", "2"}, o, err));
    EXPECT_EQ(err, "unknown option '2' (see --help)");
}
