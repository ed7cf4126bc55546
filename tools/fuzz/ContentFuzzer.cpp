// Fuzz target of the content loader: the input is a scene file and, the same text, a
// template file, next to a fixed valid template it may instance or refer to. Whatever the
// input, loading reports problems instead of crashing, and what loads builds, instantiates,
// runs a frame and writes back.
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentWriter.h"
#include "engine/core/Engine.h"
#include "tests/engine/content/TestTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* kBase = R"({"root": {"name": "Base", "tag": "direction", "components": [
  {"type": "TLinker", "fields": {"body": "Base/Head", "foot": "Base/Foot:TFoot",
   "list": ["Base/Head", "Base/Foot"], "prefab": {"template": "templates/fuzz.json"}}}],
  "children": [{"name": "Head", "components": [{"type": "TBody"}]},
               {"name": "Foot", "components": [{"type": "TFoot"}, {"type": "THeavyBody"}]}]}})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (contenttest::registerTestTypes(), true);
    (void)registered;
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::MemorySource source;
    source.add("templates/base.json", kBase);
    source.add("templates/fuzz.json", text);
    source.add("scenes/fuzz.json", text);
    source.add("physics.json",
               R"({"layers": ["Default", "", "", "", "", "", "", "", "", "Player"]})");

    engine::Engine engine;
    engine::ContentLibrary library(engine);
    library.load(source);
    for (auto& e : library.errors().list())
        (void)e.text();
    library.registerScenes(engine);
    for (auto& s : library.scenes())
        engine.loadScene(s.number);
    if (auto* t = library.findTemplate("templates/fuzz.json")) {
        engine.scene().instantiate(*t);
        engine.scene().instantiate(*t, engine::Vec3(1, 2), 30);
    }
    engine.runFrame(0.02f);
    for (auto* root : engine.scene().roots())
        (void)engine::writeObject(*root, &library).dump();
    engine.shutdown();
    return 0;
}
