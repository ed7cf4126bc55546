// `cmake --install` of this build tree into a temporary prefix: the files a desktop needs
// are where it looks for them, and the installed game runs from another working folder on
// its installed content and assets alone.
#include "app/ContentFolder.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs `command` (our own fixed strings and temporary paths, quoted) in the folder `cwd`.
Ran runIn(const fs::path& cwd, const std::string& command, const fs::path& logs) {
    std::string cmd = "cd '" + cwd.string() + "' && " + command + " >'" +
                      (logs / "out.txt").string() + "' 2>'" + (logs / "err.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    Ran r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(logs / "out.txt");
    r.err = readFile(logs / "err.txt");
    return r;
}

TEST(Install, PutsTheGameItsDataAndTheDesktopFilesInTheStandardPlaces) {
    const std::string build = RB_BUILD_TREE;
    TempDir temp("rb-install");
    const fs::path prefix = temp.path() / "usr", logs = temp.path();
    Ran install = runIn(temp.path(),
                        std::string("'") + RB_CMAKE + "' --install '" + build + "' --prefix '" +
                            prefix.string() + "'",
                        logs);
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    const std::string id = RB_APP_ID;
    std::vector<fs::path> expected = {
        "bin/ragdoll-brawl",
        "share/ragdoll-brawl/content/physics.json",
        "share/ragdoll-brawl/content/sounds.json",
        "share/ragdoll-brawl/assets/fonts/DejaVuSans.ttf",
        "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + id + ".svg",
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        expected.push_back("share/icons/hicolor/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/" + id + ".png");
    for (const fs::path& p : expected)
        EXPECT_TRUE(fs::is_regular_file(prefix / p)) << p;
    EXPECT_NE(
        readFile(prefix / ("share/applications/" + id + ".desktop")).find("Icon=" + id + "\n"),
        std::string::npos);

    // From a folder that is neither the build nor the install, with no --content: the game
    // finds the installed content (not the source tree's) and runs a few frames.
    fs::create_directories(temp.path() / "elsewhere");
    const std::string game = "SDL_AUDIODRIVER=dummy '" + (prefix / "bin/ragdoll-brawl").string() +
                             "' --settings-dir '" + (temp.path() / "settings").string() + "'";
    Ran check = runIn(temp.path() / "elsewhere", game + " --check-content", logs);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find((prefix / "share/ragdoll-brawl/content").string() + ", no problems"),
              std::string::npos)
        << check.out;
    Ran play = runIn(temp.path() / "elsewhere",
                     game + " --headless --scene sandbox --frames 5 --screenshot shot.png", logs);
    EXPECT_EQ(play.status, 0) << play.err;
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "elsewhere/shot.png"));

    // The font is read from the installed assets: without it there, the run stops naming
    // the installed path.
    fs::remove(prefix / "share/ragdoll-brawl/assets/fonts/DejaVuSans.ttf");
    Ran noFont = runIn(temp.path() / "elsewhere", game + " --headless --frames 1", logs);
    EXPECT_NE(noFont.status, 0);
    EXPECT_NE(noFont.err.find((prefix / "share/ragdoll-brawl/assets").string()), std::string::npos)
        << noFont.err;
}

// The search order of the content folder, on folders made for the test.
TEST(ContentFolder, GivenFolderThenInstalledDataThenTheSourceTree) {
    TempDir temp("rb-content-folder");
    const fs::path bin = temp.path() / "usr/bin",
                   installed = temp.path() / "usr/share/ragdoll-brawl/content",
                   source = temp.path() / "src/content";
    fs::create_directories(bin);
    fs::create_directories(source);

    auto s = app::findContentFolder(std::nullopt, bin, source);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.folder, source) << "nothing installed: the source tree";
    ASSERT_EQ(s.tried.size(), 2u);
    EXPECT_EQ(s.tried[0], installed);

    fs::create_directories(installed);
    s = app::findContentFolder(std::nullopt, bin, source);
    EXPECT_EQ(s.folder, installed) << "the installed data comes first";

    s = app::findContentFolder(std::string("mine"), bin, source);
    EXPECT_EQ(s.folder, fs::path("mine")) << "--content wins, even when it is missing";
    EXPECT_FALSE(s.found);

    fs::remove_all(temp.path() / "usr/share");
    fs::remove_all(source);
    s = app::findContentFolder(std::nullopt, bin, source);
    EXPECT_FALSE(s.found);
    std::string message = app::notFoundMessage(s);
    EXPECT_NE(message.find(installed.string()), std::string::npos) << message;
    EXPECT_NE(message.find(source.string()), std::string::npos) << message;
    EXPECT_NE(message.find("--content DIR"), std::string::npos) << message;
}

} // namespace
