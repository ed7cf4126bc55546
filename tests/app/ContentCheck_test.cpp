// The content checker on the game's own content with one fault each: the executable's
// `--check-content` must refuse it and say where, in the same words a designer reads.
#include <gtest/gtest.h>

#include "tests/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The content folder of this source tree.
const fs::path kContent = fs::path(__FILE__).parent_path().parent_path().parent_path() / "content";

// The outcome of one run of the checker. The status stays -1 unless the run ended with an exit
// code, so it can't be mistaken for 0 (accepted) or 1 (refused).
struct Checked {
    int status = -1;
    std::string err;
};

// Each test gets a temporary folder of its own, holding the edited content copy and the two output
// files. The checker runs as a separate process, so a test sees only its exit code and what it
// printed to the error stream.
class ContentCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<TempDir>("rb-check");
        dir_ = temp_->path();
    }
    // Destroying the TempDir here removes the folder with the content copy and the outputs in it.
    void TearDown() override { temp_.reset(); }

    // A fresh copy of the game's content, changed by `edit`, checked by the executable.
    Checked check(const std::function<void(const fs::path&)>& edit) {
        fs::path content = dir_ / "content";
        // One test may call check many times with the same folder: without this, the fault of the
        // previous call would still be there. On the first call there is nothing to remove, which
        // is no error.
        fs::remove_all(content);
        fs::copy(kContent, content, fs::copy_options::recursive);
        edit(content);
        // Our own temp paths, quoted for the shell.
        std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + RB_GAME_EXE +
                          "' --check-content --content '" + content.string() + "' >'" +
                          (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
        // Blocks until the checker has ended, so err.txt is complete when it is read below.
        int raw = std::system(cmd.c_str());
        Checked c;
        // std::system returns a wait status, not the exit code: an exit with 1 is usually 256 in
        // it, and WEXITSTATUS takes the 1 out.
        c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(dir_ / "err.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        c.err = ss.str();
        return c;
    }

    std::unique_ptr<TempDir> temp_;
    fs::path dir_;
};

// Creates the file or replaces its whole content. The temporary stream is closed at the end of the
// statement, so the text is on disk before the checker starts. The string's own length counts, not
// a terminator: "123" with a NUL is written as 4 bytes, which is why that fault is reported at
// 1:4.
void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Returns the bytes unchanged, or an empty string if the file can't be opened.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Changes the first occurrence only, so `from` must be long enough to hit the intended place.
void replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = read(file);
    auto at = text.find(from);
    // Stops the edit if the content no longer holds the expected text. The assertion leaves only
    // this function: the caller goes on, with the test already marked as failed.
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    write(file, text.replace(at, from.size(), to));
}

// A scene holding the player's fighter with these overrides.
std::string fighterScene(const std::string& overrides) {
    // The fighter is the scene's only object, so the checker's pointers into these scenes begin
    // with /objects/0/overrides.
    return R"({"objects": [{"instance": "templates/fighter/player.json", "overrides": {)" +
           overrides + "}}]}";
}

// One way to break the content: the name labels failure messages, and the edit is applied to a
// fresh copy.
struct Fault {
    const char* name;
    std::function<void(const fs::path&)> edit;
    std::vector<std::string> says; // each a whole line of the checker's output
};

// The baseline for the faults below: since the unedited content passes, a refusal there comes from
// the edit.
TEST_F(ContentCheckTest, TheGameContentHasNoProblems) {
    Checked c = check([](const fs::path&) {});
    EXPECT_EQ(c.status, 0) << c.err;
}

TEST_F(ContentCheckTest, EachFaultIsRefusedWithFilePointerAndField) {
    const Fault faults[] = {
        {"a fighter body far too heavy",
         [](const fs::path& d) {
             // 3e38 still fits a float, whose largest value is about 3.4e38, so it is the field's
             // range that refuses it.
             write(d / "scenes/broken.json", fighterScene(R"("bout:RigidBody": {"mass": 3e38})"));
         },
         {"scenes/broken.json:/objects/0/overrides/bout:RigidBody/mass: object 'Perso/bout': "
          "RigidBody.mass: out of range: expected more than 0 and at most 10000, got the number "
          "3e+38"}},
        {"a negative mass",
         [](const fs::path& d) {
             // The override's key contains a slash, which a JSON pointer writes as ~1: bout/Tete
             // becomes bout~1Tete in the expected line.
             write(d / "scenes/broken.json",
                   fighterScene(R"("bout/Tete:RigidBody": {"mass": -1})"));
         },
         {"scenes/broken.json:/objects/0/overrides/bout~1Tete:RigidBody/mass: object "
          "'Perso/bout/Tete': RigidBody.mass: out of range: expected more than 0 and at most "
          "10000, got the number -1"}},
        {"colliders of no size",
         [](const fs::path& d) {
             // Three faults in one file, and a line is expected for each, so the checker must not
             // stop at the first. The pointer's last index matches the named axis: size/1 is y,
             // size/0 is x.
             write(d / "templates/flat.json", R"({"root": {"name": "Flat", "components": [
                 {"type": "BoxCollider", "fields": {"size": [2, 0]}},
                 {"type": "CircleCollider", "fields": {"radius": 0}},
                 {"type": "CapsuleCollider", "fields": {"size": [0, 1]}}]}})");
         },
         {"templates/flat.json:/root/components/0/fields/size/1: object 'Flat': "
          "BoxCollider.size: out of range: expected more than 0 and at most 1000, got the number "
          "0 for y",
          "templates/flat.json:/root/components/1/fields/radius: object 'Flat': "
          "CircleCollider.radius: out of range: expected more than 0 and at most 1000, got the "
          "number 0",
          "templates/flat.json:/root/components/2/fields/size/0: object 'Flat': "
          "CapsuleCollider.size: out of range: expected more than 0 and at most 1000, got the "
          "number 0 for x"}},
        {"a transform scaled to nothing",
         [](const fs::path& d) {
             write(d / "scenes/broken.json", fighterScene(R"("bout": {"scale": [0, 1]})"));
         },
         {"scenes/broken.json:/objects/0/overrides/bout/scale/0: object 'Perso/bout': scale: out "
          "of range: expected a size from 0.001 to 1000 (negative mirrors), got the number 0 "
          "for x"}},
        {"gravity beyond any level",
         [](const fs::path& d) {
             replace(d / "physics.json", R"("gravity": [0, -8])", R"("gravity": [0, -3e38])");
         },
         {"physics.json:/gravity/1: gravity: out of range: expected from -1000 to 1000, got the "
          "number -3e+38 for y"}},
        {"gravity past what a float holds",
         [](const fs::path& d) {
             // 1e308 fits a double but not a float. The expected line quotes it as written, so the
             // range has to be checked before the value is narrowed.
             replace(d / "physics.json", R"("gravity": [0, -8])", R"("gravity": [1e308, 0])");
         },
         {"physics.json:/gravity/0: gravity: out of range: expected from -1000 to 1000, got the "
          "number 1e+308 for x"}},
        {"no physics settings",
         [](const fs::path& d) { fs::remove(d / "physics.json"); },
         {"physics.json: the file is missing; it holds the layer names, which layers collide, "
          "gravity and solver iterations"}},
        {"images outside the assets folder",
         [](const fs::path& d) {
             write(d / "templates/pic.json", R"({"root": {"name": "Pic", "components": [
                 {"type": "SpriteRenderer", "fields": {"shape": "image", "image": "../x.png"}},
                 {"type": "SpriteRenderer", "fields": {"shape": "image", "image": "/etc/x.png"}}]}})");
         },
         {"templates/pic.json:/root/components/0/fields/image: object 'Pic': "
          "SpriteRenderer.image: bad asset path \"../x.png\": the path leaves the content folder "
          "('..' is not allowed)",
          "templates/pic.json:/root/components/1/fields/image: object 'Pic': "
          "SpriteRenderer.image: bad asset path \"/etc/x.png\": absolute paths are not allowed; "
          "write the path relative to the content folder"}},
        {"a clip the sounds file does not have",
         [](const fs::path& d) {
             // The expected pointer has components/3 in it, so reordering the components of
             // bat.json means changing this case too.
             replace(d / "templates/weapons/bat.json", R"("colStickmanSound": "hit1")",
                     R"("colStickmanSound": "hit9")");
         },
         {"templates/weapons/bat.json:/root/components/3/fields/colStickmanSound: object 'Batte': "
          "arme.colStickmanSound: expected the name of a known audio clip, got the string "
          "\"hit9\""}},
        {"a broken sounds file",
         [](const fs::path& d) {
             // The pointer counts from 0, so clips/4 is the fifth clip; moving "kick" within
             // sounds.json changes the expected line.
             replace(d / "sounds.json", R"("name": "kick",)", R"("name": "kick", "seed": -3,)");
         },
         {"sounds.json:/clips/4/seed: kick.seed: out of range: expected from 0 to 2147483647, got "
          "the number -3"}},
        {"no sounds file",
         [](const fs::path& d) { fs::remove(d / "sounds.json"); },
         {"sounds.json: the file is missing; it holds the game's sound effects"}},
        {"a NUL byte after a value",
         [](const fs::path& d) { write(d / "templates/nul.json", std::string("123\0", 4)); },
         {"templates/nul.json:1:4: the file holds a NUL byte (binary data?); content files are "
          "UTF-8 text"}},
        {"raw bytes of a broken file",
         [](const fs::path& d) {
             // The 0xFF byte can't occur in UTF-8. It is the 21st byte of the line, after 18 bytes
             // up to the value, its quote and the R, hence 1:21.
             write(d / "templates/raw.json", "{\"root\": {\"name\": \"R\xff\"}}");
             write(d / "templates/key.json", R"({"root": {"name": "K", "\u001b]0;x\u0007": 1}})");
         },
         {"templates/key.json:/root/\\x1B]0;x\\x07: unknown key \"\\x1B]0;x\\x07\" in an object; "
          "expected one of 'name', 'tag', 'layer', 'active', 'position', 'rotation', 'scale', "
          "'components', 'children', 'note'",
          "templates/raw.json:1:21: malformed JSON: invalid string: ill-formed UTF-8 byte; last "
          "read: '\"R\\xFF'"}},
    };
    for (const Fault& f : faults) {
        Checked c = check(f.edit);
        // Exactly 1 is asked for, so a checker that crashes does not pass as one that refuses.
        EXPECT_EQ(c.status, 1) << f.name << "\n" << c.err;
        // The added newline makes the match run to the end of the printed line, so extra words
        // after the expected text fail it. Further lines in the output are allowed.
        for (auto& line : f.says)
            EXPECT_NE(c.err.find(line + "\n"), std::string::npos)
                << f.name << ": missing\n  " << line << "\nin\n"
                << c.err;
        // Text from content files must reach the terminal with control characters spelled out, as
        // \x1B, or a file could change how the terminal behaves.
        EXPECT_EQ(c.err.find('\x1b'), std::string::npos) << f.name << ": raw escape printed";
    }
}

// A byte-order mark (as some editors write) is no fault, in settings or in templates.
TEST_F(ContentCheckTest, AByteOrderMarkIsAccepted) {
    Checked c = check([](const fs::path& d) {
        // One settings file and one template get the three bytes in front. The old text is read in
        // full before write empties the file, so reading and writing the same path works.
        for (const char* f : {"physics.json", "templates/pickups/coin.json"})
            write(d / f, "\xEF\xBB\xBF" + read(d / f));
    });
    EXPECT_EQ(c.status, 0) << c.err;
}

} // namespace
