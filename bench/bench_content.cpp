// Content loading: a synthetic 1 000-object scene file read, checked and built into the
// live scene; written out in full and with template instances. Checking files of 10 000
// and 100 000 objects shows that the check grows linearly with the file. The game's own
// content folder loaded as a run loads it (read and parsed on workers, checked, scenes
// registered, no template built yet); and its files parsed one after another on one thread,
// by the loader's reader and, for the ratio, by the JSON library's own parser.
// GCC 12 at -O3 reports false -Wrestrict warnings inside std::string's operator+ (GCC bug
// 105329); they would fail the Release build under -Werror.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "app/Options.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonReader.h"
#include "engine/core/Engine.h"
#include "game/RegisterComponents.h"
#include "tests/engine/content/TestTypes.h"

#include <cstdio>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

// Joins pieces with append (GCC 12 at -O3 warns falsely about "literal" + std::string).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts)
        s.append(p);
    return s;
}

// One group: a root with 19 children, each with a body and a linker whose references point
// at its neighbour, its own body and the group's root.
std::string group(const std::string& name, int g) {
    std::string s = cat({R"({"name": ")", name, R"(", "position": [)", std::to_string(g),
                         R"(, 0], "components": [{"type": "TBody", "fields": {"mass": 2}}], )",
                         R"("children": [)"});
    for (int i = 0; i < 19; ++i) {
        std::string self = "P" + std::to_string(i);
        std::string next = "P" + std::to_string((i + 1) % 19);
        s.append(cat({i ? ", " : "",
                      R"({"name": ")",
                      self,
                      R"(", "tag": "pied", "layer": 9, "position": [0.5, )",
                      std::to_string(i),
                      R"(], "rotation": 15, "components": [)",
                      R"({"type": "TBody", "fields": {"mass": 1.5, "frozen": true}}, )",
                      R"({"type": "TLinker", "fields": {"count": 3, "speed": 2.5, "dir": [1, 0], )",
                      R"("tint": [1, 0.5, 0.25], "label": "part", "mode": "Walk", "target": ")",
                      name,
                      "/",
                      next,
                      R"(", "body": ")",
                      name,
                      "/",
                      self,
                      R"(", "list": [")",
                      name,
                      R"(", ")",
                      name,
                      "/",
                      next,
                      R"("], "weights": [1, 2, 3]}}]})"}));
    }
    s.append("]}");
    return s;
}

std::string fullScene(int groups = 50) {
    std::string s = R"({"objects": [)";
    for (int g = 0; g < groups; ++g)
        s.append(cat({g ? ", " : "", group("G" + std::to_string(g), g)}));
    s.append("]}");
    return s;
}

std::string instancedScene() {
    std::string s = R"({"objects": [)";
    for (int g = 0; g < 50; ++g)
        s.append(cat({g ? ", " : "", R"({"instance": "templates/group.json", "name": "G)",
                      std::to_string(g), R"(", "position": [)", std::to_string(g),
                      R"(, 0], "overrides": {"P3:TBody": {"mass": 4}}})"}));
    s.append("]}");
    return s;
}

MemorySource makeSource(bool instanced) {
    contenttest::registerTestTypes();
    MemorySource source;
    source.add("templates/group.json", cat({R"({"root": )", group("G", 0), "}"}));
    source.add("scenes/big.json", instanced ? instancedScene() : fullScene());
    return source;
}

// Reading and checking the files (the group template included), then building the scene.
void loadAndBuild(benchmark::State& state, bool instanced) {
    MemorySource source = makeSource(instanced);
    Engine engine;
    for (auto _ : state) {
        ContentLibrary library(engine);
        if (!library.load(source)) {
            state.SkipWithError(library.errors().text().c_str());
            return;
        }
        library.buildScene("big", engine.scene());
        benchmark::DoNotOptimize(engine.scene().objectCount());
        state.PauseTiming();
        engine.scene().clearAll();
        state.ResumeTiming();
    }
    state.counters["objects"] = 1000;
}

void BM_ContentLoadAndBuild1000(benchmark::State& state) {
    loadAndBuild(state, false);
}
BENCHMARK(BM_ContentLoadAndBuild1000)->Unit(benchmark::kMillisecond);

void BM_ContentLoadAndBuild1000FromInstances(benchmark::State& state) {
    loadAndBuild(state, true);
}
BENCHMARK(BM_ContentLoadAndBuild1000FromInstances)->Unit(benchmark::kMillisecond);

// Reading and checking one scene file of range(0) objects (groups of 20, each object with
// three references by path), without building it: what --check-content does per file.
void BM_ContentCheck(benchmark::State& state) {
    contenttest::registerTestTypes();
    const int objects = static_cast<int>(state.range(0));
    MemorySource source;
    source.add("scenes/big.json", fullScene(objects / 20));
    Engine engine;
    for (auto _ : state) {
        ContentLibrary library(engine);
        if (!library.load(source)) {
            state.SkipWithError(library.errors().text().c_str());
            return;
        }
        benchmark::DoNotOptimize(library.document("scenes/big.json"));
    }
    state.counters["objects"] = objects;
    // Seconds per object: the same at both sizes when the check is linear.
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(objects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContentCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Only the building (creation, fields, references, the batch's callbacks) of a loaded scene.
void BM_ContentBuild1000(benchmark::State& state) {
    MemorySource source = makeSource(false);
    Engine engine;
    ContentLibrary library(engine);
    if (!library.load(source)) {
        state.SkipWithError(library.errors().text().c_str());
        return;
    }
    for (auto _ : state) {
        library.buildScene("big", engine.scene());
        state.PauseTiming();
        engine.scene().clearAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContentBuild1000)->Unit(benchmark::kMillisecond);

// Instantiating a loaded 20-object template 50 times (what spawners do at run time).
void BM_InstantiateTemplate1000(benchmark::State& state) {
    MemorySource source = makeSource(false);
    Engine engine;
    ContentLibrary library(engine);
    if (!library.load(source)) {
        state.SkipWithError(library.errors().text().c_str());
        return;
    }
    SceneObject* tpl = library.findTemplate("templates/group.json");
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            engine.scene().instantiate(*tpl, Vec3(static_cast<float>(i), 0), 0);
        state.PauseTiming();
        engine.scene().clearAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate1000)->Unit(benchmark::kMillisecond);

// The game's content folder, loaded as a run loads it before its first scene.
void BM_GameContentLoad(benchmark::State& state) {
    app::registerEngineComponents();
    game::registerComponents();
    app::Options options;
    options.contentDir = RB_CONTENT_DIR;
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        Engine engine;
        auto library = app::loadContent(engine, options, quiet ? quiet : stderr);
        if (!library) {
            state.SkipWithError("the game's content has problems (run --check-content)");
            break;
        }
        benchmark::DoNotOptimize(library->fileCount());
    }
    if (quiet)
        std::fclose(quiet);
}
BENCHMARK(BM_GameContentLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The texts of the game's content files, read once.
const std::vector<std::string>& gameFileTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(RB_CONTENT_DIR)) {
            if (entry.path().extension() != ".json")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back(std::move(text).str());
        }
        return out;
    }();
    return texts;
}

void countBytes(benchmark::State& state) {
    std::size_t bytes = 0;
    for (const std::string& t : gameFileTexts())
        bytes += t.size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(gameFileTexts().size());
}

// What each worker does with a file: its text into a value, with the checks of form.
void BM_GameContentParse(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : gameFileTexts()) {
            ContentErrors errors;
            auto value = parseContentJson(text, "file.json", errors);
            benchmark::DoNotOptimize(value);
        }
    }
    countBytes(state);
}
BENCHMARK(BM_GameContentParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files through the JSON library's parser (no checks of form): the yardstick.
void BM_GameContentParseLibrary(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : gameFileTexts()) {
            auto value = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(value);
        }
    }
    countBytes(state);
}
BENCHMARK(BM_GameContentParseLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
