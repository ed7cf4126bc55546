#include "app/Options.h"

#include <gtest/gtest.h>

using app::Options;

TEST(Options, ParsesKnownFlagsInBothSpellings) {
    Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions({"--headless", "--frames", "120", "--seed=9"}, o, err)) << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 9u);
}

TEST(Options, BadCommandLinesSayWhatIsWrongAndPointAtHelp) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--fly"}, "unknown option '--fly' (see --help)"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "not 'ten'"},
        {{"--frames", "-4"}, "0 or more"},
        {{"--headless=yes"}, "takes no value"},
    };
    for (auto& c : cases) {
        Options o;
        std::string err;
        EXPECT_FALSE(app::parseOptions(c.args, o, err));
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
}
