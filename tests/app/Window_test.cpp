// The desktop window: --fullscreen and --window WxH on the command line, Ctrl+Q, and the
// window's icon and full-screen start on SDL's dummy video driver.
#include "app/Options.h"
#include "app/WindowIcon.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using app::Options;

// Follows the window options from the command line to a real window. parseOptions turns arguments
// into an Options or an error text, the built executable turns a refusal into an exit status,
// hand-made SDL key events go through SdlInput to a quit hook, and WindowBackend opens on SDL's
// dummy driver. The parser tests look only at return values, fields and messages, so they need no
// display.
TEST(WindowFlags, FullscreenAndWindowSize) {
    Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions({"--fullscreen"}, o, err)) << err;
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.width);

    // parseOptions writes into the caller's object, so a fresh Options keeps the full-screen flag
    // of the first parse from deciding the checks below.
    o = {};
    ASSERT_TRUE(app::parseOptions({"--window", "1920x1080", "--scene", "sandbox"}, o, err)) << err;
    EXPECT_FALSE(o.fullscreen);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    o = {};
    ASSERT_TRUE(app::parseOptions({"--window=800x600"}, o, err)) << err;
    EXPECT_EQ(o.width, 800);
}

TEST(WindowFlags, BadUsesSayWhatIsWrongAndPointAtHelp) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--window"}, "--window needs a value WxH (see --help)"},
        {{"--window", "big"}, "--window needs WIDTHxHEIGHT in pixels, each 16..16384, not 'big'"},
        {{"--window", "800x"}, "not '800x'"},
        {{"--window", "8x600"}, "16..16384"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value (see --help)"},
        {{"--fullscreen", "--window", "800x600"}, "give one (see --help)"},
        {{"--window", "800x600", "--size", "640x480"}, "--window and --size both"},
        {{"--size", "640x480", "--window", "800x600"}, "--window and --size both"},
        {{"--headless", "--fullscreen"}, "--fullscreen is for a window; --headless has none"},
        {{"--window", "800x600", "--headless"}, "--window is for a window"},
    };
    // Each row's text is only a fragment of the message. The pointer to --help is checked
    // separately because rows such as "not '800x'" leave it out.
    for (auto& c : cases) {
        Options o;
        std::string err;
        EXPECT_FALSE(app::parseOptions(c.args, o, err)) << c.mentions;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
        EXPECT_NE(err.find("--help"), std::string::npos) << err;
    }
}

TEST(WindowFlags, TheExecutableRefusesABadOneWithStatus2) {
    // The single quotes keep a path with spaces as one shell word. 0x0 lies below the 16 pixel
    // minimum, and the message is discarded because only the status matters here.
    std::string cmd = std::string("'") + RB_GAME_EXE + "' --window 0x0 >/dev/null 2>&1";
    int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS means something only after
    // a normal exit, hence the ASSERT before it.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
}

TEST(CtrlQ, QuitsByTheKeyLabelledQWithControlOnly) {
    engine::Engine engine;
    engine::Input input(engine);
    int quits = 0;
    engine::WindowHooks hooks;
    hooks.quit = [&] { ++quits; };
    engine::SdlInput sdl(nullptr, hooks);
    // Sends a press and its release, so no key stays down for the next call and a quit counted on
    // both would show up as 2.
    auto key = [&](SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        sdl.handle(input, e);
        e.type = SDL_KEYUP;
        sdl.handle(input, e);
    };
    // Each half of the shortcut alone, Q without Control and then Control with another key, must
    // leave the counter at 0.
    key(SDL_SCANCODE_Q, SDLK_q, KMOD_NONE);
    key(SDL_SCANCODE_W, SDLK_w, KMOD_LCTRL);
    EXPECT_EQ(quits, 0);
    key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL);
    EXPECT_EQ(quits, 1);
    key(SDL_SCANCODE_A, SDLK_q, KMOD_RCTRL); // the Q of an AZERTY keyboard
    EXPECT_EQ(quits, 2);
}

TEST(Window, StartsInFullScreenAndTakesTheGamesIcon) {
    // SDL reads the driver hint when its video subsystem starts, so it has to be set before the
    // window is created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string err;
    auto win = engine::WindowBackend::create("icon test", 320, 240, false, err, true);
    ASSERT_TRUE(win) << err;
    EXPECT_TRUE(win->fullscreen());
    EXPECT_TRUE(win->setIcon(app::windowIconPng(), app::windowIconPngSize(), err)) << err;
    // Four bytes cannot even hold the eight-byte PNG signature, so setIcon has to fail and name
    // the window icon in err.
    const unsigned char notPng[] = {1, 2, 3, 4};
    EXPECT_FALSE(win->setIcon(notPng, sizeof notPng, err));
    EXPECT_NE(err.find("window icon"), std::string::npos) << err;
}
