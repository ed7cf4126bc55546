// The content folder on disk: every file checked, links that leave the folder refused.
#include "TestTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;
using namespace contenttest;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh content folder with templates and scenes in it, plus a sibling folder
// that stands for the rest of the disk.
class ContentFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        base = temp.path();
        root = base / "content";
        fs::create_directories(root / "templates");
        fs::create_directories(root / "scenes");
        fs::create_directories(base / "outside");
        // A valid template, so when a test sees it refused, the reason can only be where it stands
        // and not what it holds.
        write(base / "outside/secret.json", R"({"root": {"name": "Secret"}})");
    }
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file. The text is on disk before the library reads it.
        std::ofstream(p) << text;
    }

    TempDir temp{"rb-content"};
    // Empty until SetUp fills them from temp.
    fs::path base, root;
};

TEST_F(ContentFolderTest, LoadsEveryFileAndRefusesLinksThatLeaveTheFolder) {
    write(root / "templates/a.json",
          R"({"root": {"name": "A", "components": [{"type": "TBody"}]}})");
    write(root / "scenes/s.json",
          R"({"number": 1, "objects": [{"instance": "templates/a.json"}]})");
    write(root / "README.txt", "not content");
    // Parsing fails at the b, after the brace and the space, hence 1:3 in the wanted message.
    write(root / "physics.json", "{ broken");
    // The target comes first and the new link second, as in the calls below.
    fs::create_symlink(base / "outside/secret.json", root / "templates/evil.json");
    fs::create_symlink(base / "outside", root / "templates/linked");
    fs::create_symlink(root / "templates/a.json", root / "templates/alias.json");
    // Names a file behind the refused folder link directly. The listing does not offer that file,
    // so the check has to be made again when an instance asks for it.
    write(root / "scenes/t.json", R"({"objects": [{"instance": "templates/linked/secret.json"}]})");

    Engine engine;
    ContentLibrary library(engine);
    // The FolderSource lives only until this statement ends. The checks below work on what the
    // library has kept.
    EXPECT_FALSE(library.load(FolderSource(root)));
    std::string text = library.errors().text();
    for (const char* want :
         {"templates/evil.json: a link that leaves the content folder",
          "templates/linked: a link that leaves the content folder",
          "physics.json:1:3: malformed JSON",
          "templates/linked/secret.json: cannot read the file: the path leads outside the "
          "content folder",
          "scenes/t.json:/objects/0/instance: the template \"templates/linked/secret.json\" has "
          "problems"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // The good files load; a link inside the folder is an ordinary file.
    EXPECT_NE(library.findTemplate("templates/a.json"), nullptr);
    // The link counts as a template of its own, under the path of the link and not that of its
    // target.
    EXPECT_NE(library.findTemplate("templates/alias.json"), nullptr);
    EXPECT_EQ(library.findTemplate("templates/evil.json"), nullptr);
    ASSERT_NE(library.findScene("s"), nullptr);
    EXPECT_EQ(library.findScene("t"), nullptr);
    // Five .json files stand in the folder or link to something within it: a.json, alias.json,
    // s.json, t.json and physics.json. The last two are among them despite their problems, while
    // the two links that lead out are not.
    EXPECT_EQ(library.fileCount(), 5u); // README.txt is not content
}

// Links written relative to where they stand: one that stays inside (through a folder and
// back up) reads as its target does, one that climbs out is refused when listed and when read.
TEST_F(ContentFolderTest, RelativeLinksReadInsideAndAreRefusedOutside) {
    write(root / "templates/a.json", R"({"root": {"name": "A"}})");
    fs::create_directories(root / "templates/sub");
    // A relative target starts from the folder that holds the link: templates/sub and one step up
    // gives templates/a.json.
    fs::create_symlink("../a.json", root / "templates/sub/up.json");
    // From templates, the first step up reaches content and the second leaves it.
    fs::create_symlink("../../outside/secret.json", root / "templates/out.json");
    FolderSource source(root);
    std::vector<std::string> problems;
    const std::vector<std::string> files = source.files(problems);
    // An exact comparison, so the order counts as well. The refused link is missing here and turns
    // up in problems instead.
    EXPECT_EQ(files, (std::vector<std::string>{"templates/a.json", "templates/sub/up.json"}));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "templates/out.json: a link that leaves the content folder");
    std::string why;
    EXPECT_EQ(source.read("templates/sub/up.json", why), R"({"root": {"name": "A"}})") << why;
    // Reading does its own check and does not rely on the caller having used only listed paths.
    EXPECT_EQ(source.read("templates/out.json", why), std::nullopt);
    EXPECT_EQ(why, "the path leads outside the content folder (through a link)");
    // Each failed read replaces the previous reason, which is why one variable can serve all of
    // them.
    EXPECT_EQ(source.read("templates/none.json", why), std::nullopt);
    EXPECT_EQ(why, "no such file in the content folder");
    EXPECT_EQ(source.read("templates/sub", why), std::nullopt);
    EXPECT_EQ(why, "not a regular file");
}

TEST_F(ContentFolderTest, AMissingFolderIsOneClearProblem) {
    Engine engine;
    ContentLibrary library(engine);
    EXPECT_FALSE(library.load(FolderSource(base / "nowhere")));
    // Exactly one problem: the absent folder must not bring further messages about what would have
    // been in it.
    ASSERT_EQ(library.errors().size(), 1u);
    EXPECT_NE(library.errors().text().find("not a readable folder"), std::string::npos);
}

TEST(ContentPaths, OnlyPlainRelativePathsPass) {
    // An empty result means the path is good; otherwise the result is the reason.
    EXPECT_EQ(checkContentPath("templates/weapons/sword.json"), "");
    // The fourth path goes down one folder and up two, so looking only at the start of a path
    // would miss it. The last one ends in a slash and names no file.
    for (const char* bad :
         {"", "/etc/passwd", "../x.json", "templates/../../x.json", "templates//x.json",
          "templates/./x.json", "templates\\x.json", "C:/x.json", "templates/"})
        EXPECT_NE(checkContentPath(bad), "") << bad;
}

} // namespace
