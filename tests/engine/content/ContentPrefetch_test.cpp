// Files parsed on worker threads ahead of the check: the check and its problems are the
// same as when the loader reads each file itself, a file that cannot be read is refused on
// its own, and templates are built only when something asks for them.
#include "TestTypes.h"
#include "ThreadHeap.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentPrefetch.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace contenttest;

namespace {

// Its reads take a while, so the check asks for files before the workers have them.
class SlowSource : public ContentSource {
public:
    explicit SlowSource(const MemorySource& files) : files_(files) {}
    std::vector<std::string> files(std::vector<std::string>& problems) const override {
        return files_.files(problems);
    }
    std::optional<std::string> read(const std::string& path, std::string& why) const override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return files_.read(path, why);
    }

private:
    const MemorySource& files_;
};

// Forty files that use each other, a fifth of them broken in the ways a file can be: the
// problems of a file come out where the check first reaches it, between those of others.
MemorySource brokenFolder() {
    MemorySource source;
    source.add("templates/base.json", R"({"root": {"name": "Base", "components": [
        {"type": "TBody", "fields": {"mass": 2}}]}})");
    source.add("templates/cycle-a.json", R"({"root": {"instance": "templates/cycle-b.json"}})");
    source.add("templates/cycle-b.json", R"({"root": {"instance": "templates/cycle-a.json"}})");
    for (int i = 0; i < 36; ++i) {
        std::string n = std::to_string(i);
        std::string text;
        switch (i % 9) {
        case 0:
            text = R"({"root": {"name": "L)" + n + R"(", "children": [)" +
                   R"({"instance": "templates/base.json", "name": "E"}, )" +
                   R"({"instance": "templates/t)" + std::to_string(i + 1) + R"(.json"}]}})";
            break;
        case 1:
            text =
                R"({"root": {"name": "T", "components": [{"type": "TBody", "fields": {"mas": 1}}]}})";
            break;
        case 2:
            text = "{\"root\": {\"name\": \"A\",\n \"name\": \"B\"}}";
            break;
        case 3:
            text = "{\"root\": {\"name\": \"Cut\", \"children\": [\n";
            break;
        case 4:
            text = std::string("{\"root\": {\"name\": \"N\0\"}}", 22);
            break;
        case 5:
            text = R"({"root": {"instance": "templates/missing.json"}})";
            break;
        case 6:
            text = R"({"root": {"instance": "templates/cycle-a.json"}})";
            break;
        default:
            text = R"({"root": {"name": "Fine)" + n + R"(", "components": [{"type": "TBody"}]}})";
        }
        source.add("templates/t" + n + ".json", text);
    }
    source.add("scenes/s.json", R"({"objects": [{"instance": "templates/t9.json"},
        {"name": "X", "components": [{"type": "TLinker", "fields": {
            "prefab": {"template": "templates/t3.json"}}}]}]})");
    return source;
}

// What a load reports, and which files are fine, with `prefetch` or reading each file.
std::string check(const MemorySource& source, ContentPrefetch* prefetch) {
    ContentErrors errors;
    ContentLoader loader(source, {}, errors);
    loader.usePrefetch(prefetch);
    std::vector<std::string> ignored;
    for (const std::string& path : source.files(ignored))
        loader.load(path);
    loader.finish();
    std::string out = errors.text();
    for (auto& [path, doc] : loader.documents())
        out += path + (doc->ok ? " ok\n" : " refused\n");
    return out;
}

TEST(ContentPrefetch, TheCheckAndItsProblemsAreTheSameAsReadingEachFileInTurn) {
    registerTestTypes();
    MemorySource source = brokenFolder();
    const std::string alone = check(source, nullptr);
    ASSERT_NE(alone.find("templates/t3.json:2:1: malformed JSON"), std::string::npos) << alone;
    ASSERT_NE(alone.find("includes itself"), std::string::npos) << alone;
    std::vector<std::string> files;
    std::vector<std::string> ignored;
    files = source.files(ignored);
    // Workers finish in a different order on every run: several runs, several counts.
    for (unsigned threads : {1u, 2u, 4u, 4u, 4u, 8u, 8u}) {
        ContentPrefetch prefetch(source, files, threads);
        EXPECT_EQ(check(source, &prefetch), alone) << threads << " workers";
    }
}

// Fails or throws on the files it is told to.
class FaultySource : public ContentSource {
public:
    explicit FaultySource(const MemorySource& files) : files_(files) {}
    std::vector<std::string> files(std::vector<std::string>& problems) const override {
        return files_.files(problems);
    }
    std::optional<std::string> read(const std::string& path, std::string& why) const override {
        if (path == "templates/locked.json") {
            why = "permission denied";
            return std::nullopt;
        }
        if (path == "templates/huge.json")
            throw std::bad_alloc();
        return files_.read(path, why);
    }

private:
    const MemorySource& files_;
};

// The physics orders bodies by their place in memory: what the workers do, and how far
// they are, must leave no trace in the checking thread's heap. It neither allocates when it
// asks for a file, nor frees a block a worker made (its next blocks of that size would come
// from the worker's heap): not even the text kept of a file outside the content kinds, nor
// why a file could not be read.
TEST(ContentPrefetch, TheCheckingThreadsHeapOwesNothingToTheWorkers) {
    MemorySource files;
    for (int i = 0; i < 12; ++i)
        files.add("extra" + std::to_string(i) + ".json",
                  R"({"note": "a file the game only checks to be well-formed JSON"})");
    files.add("templates/locked.json", "{}");
    FaultySource faulty(files);
    SlowSource slow(files);
    std::vector<std::string> ignored;
    const std::vector<std::string> paths = files.files(ignored);
    for (const ContentSource* source :
         {static_cast<const ContentSource*>(&faulty), static_cast<const ContentSource*>(&slow)}) {
        auto prefetch = std::make_unique<ContentPrefetch>(*source, paths, 1);
        threadheap::watch();
        // Last first: the one worker is still at the start of the list.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            ASSERT_NE(prefetch->get(*it), nullptr) << *it;
        const std::size_t asking = threadheap::allocations();
        prefetch->finish();
        prefetch.reset();
        threadheap::stop();
        EXPECT_EQ(asking, 0u);
        EXPECT_EQ(threadheap::foreignFrees(), 0u);
    }
}

TEST(ContentPrefetch, AFileThatCannotBeReadIsRefusedAloneWithWhy) {
    registerTestTypes();
    MemorySource files;
    const char* fine = R"({"root": {"name": "Fine"}})";
    files.add("templates/fine.json", fine);
    files.add("templates/locked.json", fine);
    files.add("templates/huge.json", fine);
    files.add("templates/user.json", R"({"root": {"instance": "templates/locked.json"}})");
    files.add("notes.txt", "not content");
    FaultySource source(files);
    std::vector<std::string> ignored;
    ContentPrefetch prefetch(source, source.files(ignored), 2);
    EXPECT_EQ(prefetch.get("notes.txt"), nullptr); // only JSON files are read
    EXPECT_EQ(prefetch.get("templates/other.json"), nullptr);
    ASSERT_NE(prefetch.get("templates/huge.json"), nullptr);
    EXPECT_FALSE(prefetch.get("templates/huge.json")->readable);

    Engine engine;
    ContentLibrary library(engine);
    EXPECT_FALSE(library.load(source));
    EXPECT_EQ(library.errors().text(),
              "templates/huge.json: cannot read the file: the file cannot be read "
              "(std::bad_alloc)\n"
              "templates/locked.json: cannot read the file: permission denied\n"
              "templates/user.json:/root/instance: the template \"templates/locked.json\" has "
              "problems (listed under that file)\n");
    EXPECT_NE(library.findTemplate("templates/fine.json"), nullptr);
}

TEST(ContentPrefetch, TemplatesAreBuiltWhenFirstAskedForWithWhatTheyReferTo) {
    registerTestTypes();
    MemorySource source;
    // A weapon and its bullet refer to each other; the crate is used by nothing.
    source.add("templates/gun.json", R"({"root": {"name": "Gun", "components": [
        {"type": "TLinker", "fields": {"prefab": {"template": "templates/shot.json"}}}]}})");
    source.add("templates/shot.json", R"({"root": {"name": "Shot", "components": [
        {"type": "TLinker", "fields": {"prefab": {"template": "templates/gun.json"}}}]}})");
    source.add("templates/crate.json", R"({"root": {"name": "Crate", "children": [
        {"name": "Lid"}]}})");
    source.add("scenes/range.json", R"({"objects": [{"name": "Rack", "components": [
        {"type": "TLinker", "fields": {"prefab": {"template": "templates/gun.json"}}}]}]})");
    Engine engine;
    ContentLibrary library(engine);
    ASSERT_TRUE(library.load(source)) << library.errors().text();
    EXPECT_EQ(library.templateScene().objectCount(), 0u);

    ASSERT_TRUE(library.buildScene("range", engine.scene()));
    SceneObject* gun = library.templateScene().find("Gun");
    SceneObject* shot = library.templateScene().find("Shot");
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(library.templateScene().objectCount(), 2u); // not the crate
    EXPECT_EQ(engine.scene().find("Rack")->getComponent<TLinker>()->prefab.get(), gun);
    EXPECT_EQ(gun->getComponent<TLinker>()->prefab.get(), shot);
    EXPECT_EQ(shot->getComponent<TLinker>()->prefab.get(), gun);
    EXPECT_EQ(library.findTemplate("templates/gun.json"), gun); // built once

    SceneObject* crate = library.findTemplate("templates/crate.json");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->children().size(), 1u);
    EXPECT_EQ(library.templateScene().objectCount(), 4u);
    EXPECT_EQ(*library.templatePathOf(*crate), "templates/crate.json");
}

} // namespace
