// Valid content: values reach the fields, templates stay dormant, instances and overrides,
// scenes built into the live scene and registered with the engine.
#include "TestTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentWriter.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace contenttest;

namespace {

// A small rig: the root refers to the head's body, a foot's component and a list of
// objects inside the template, and to another template file.
const char* kFighter = R"({"root": {
  "name": "Fighter", "tag": "direction", "layer": "Player",
  "components": [{"type": "TLinker", "fields": {
     "body": "Fighter/Head", "foot": "Fighter/Legs/Foot2:TFoot",
     "list": ["Fighter/Legs/Foot1", "Fighter/Legs/Foot2"], "target": "Fighter/Head",
     "prefab": {"template": "templates/bullet.json"}, "count": 3}}],
  "children": [
    {"name": "Head", "position": [0, 2], "components": [{"type": "THeavyBody", "fields": {"mass": 2}}]},
    {"name": "Legs", "children": [
      {"name": "Foot1", "tag": "pied", "components": [{"type": "TFoot", "fields": {"steps": 1}}]},
      {"name": "Foot2", "tag": "pied", "position": [0.5, 0], "components": [
          {"type": "TBody"}, {"type": "TFoot", "fields": {"steps": 2}}]}]}]}})";

const char* kBullet = R"({"root": {"name": "Bullet", "components": [{"type": "TBody"}]}})";

class ContentLoadTest : public ::testing::Test {
protected:
    // Runs before each test. The tests add their own files to the same source afterwards and then
    // call load().
    void SetUp() override {
        registerTestTypes();
        source.add("templates/fighter.json", kFighter);
        source.add("templates/bullet.json", kBullet);
        options.layerNames.resize(10);
        // The fighter writes its layer as the name "Player", which is looked up in this list; its
        // position makes it layer 9.
        options.layerNames[9] = "Player";
    }
    // Builds a new library from whatever the source holds at that moment, so files have to be
    // added first. A second call destroys the previous library, and template pointers taken from
    // it must not be used after that. The errors are printed here, so callers only need
    // ASSERT_TRUE to stop.
    bool load() {
        library = std::make_unique<ContentLibrary>(engine, options);
        bool ok = library->load(source);
        EXPECT_TRUE(ok) << library->errors().text();
        return ok;
    }

    MemorySource source;
    ContentOptions options;
    Engine engine;
    // Declared last and so destroyed first, before the engine and the options it was built with.
    std::unique_ptr<ContentLibrary> library;
};

// One TLinker with a value for each kind of field, each compared with what the JSON says, together
// with the object's own properties.
TEST_F(ContentLoadTest, EveryKindOfValueReachesItsField) {
    source.add("templates/all.json", R"({"root": {"name": "All", "layer": 9, "active": false,
      "position": [1, 2, 3], "rotation": 45, "scale": [2, 3],
      "components": [{"type": "TLinker", "enabled": false, "fields": {
        "flag": true, "count": -7, "speed": 2.5, "dir": [1, -1], "offset": [1, 2],
        "tint": "#ff000080", "label": "hello", "mode": "Run", "clip": "hit",
        "weights": [0.5, 1], "modes": ["Walk", "Idle"], "target": null,
        "bodies": ["All/Child", "All/Child:THeavyBody"]}}],
      "children": [{"name": "Child", "components": [{"type": "TBody"}, {"type": "THeavyBody"}]}]}})");
    ASSERT_TRUE(load());
    SceneObject* all = library->findTemplate("templates/all.json");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->layer(), 9);
    EXPECT_FALSE(all->activeSelf());
    EXPECT_EQ(all->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(all->transform().localRotation(), 45);
    // The missing third number of a scale becomes 1, not 0, which would flatten the object.
    EXPECT_EQ(all->transform().localScale(), Vec3(2, 3, 1));
    auto* l = all->getComponent<TLinker>();
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->enabled());
    EXPECT_TRUE(l->flag);
    EXPECT_EQ(l->count, -7);
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    EXPECT_EQ(l->dir, Vec2(1, -1));
    // For an ordinary vector the missing third number becomes 0.
    EXPECT_EQ(l->offset, Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(l->tint.r, 1);
    EXPECT_FLOAT_EQ(l->tint.g, 0);
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(l->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(l->label, "hello");
    EXPECT_EQ(l->mode, Mode::Run);
    // The options have no clip resolver here, so only the name can be checked.
    EXPECT_EQ(l->clip.name, "hit");
    EXPECT_EQ(l->weights, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(l->modes, (std::vector<Mode>{Mode::Walk, Mode::Idle}));
    // A null in the file is accepted and leaves the reference unset; it is not reported as
    // pointing nowhere.
    EXPECT_FALSE(l->target.wasSet());
    // A base-type reference takes the first component that is one; a derived type counts.
    SceneObject* child = all->child("Child");
    ASSERT_EQ(l->bodies.size(), 2u);
    // "All/Child" names no component, so the first fitting one is taken. The entry after it asks
    // for THeavyBody by name and gets the second component.
    EXPECT_EQ(l->bodies[0].get(), child->components()[0].get());
    EXPECT_EQ(l->bodies[1].get(), child->components()[1].get());
}

// A template is kept in a scene of the library's own, which the engine's frames must not reach.
// Only a copy made by instantiate comes to life.
TEST_F(ContentLoadTest, TemplatesStayDormantUntilInstantiated) {
    source.add("templates/rec.json",
               R"({"root": {"name": "Rec", "components": [{"type": "TRecorder"}]}})");
    // The journal is static and may still hold entries of an earlier test. It is cleared before
    // the load, so anything a load wrongly set off would show up as well.
    TRecorder::journal.clear();
    ASSERT_TRUE(load());
    for (int i = 0; i < 5; ++i)
        engine.runFrame(0.02f);
    EXPECT_TRUE(TRecorder::journal.empty());
    engine.scene().instantiate(*library->findTemplate("templates/rec.json"));
    engine.runFrame(0.02f);
    // Exactly one create and one start, both from the copy.
    EXPECT_EQ(TRecorder::journal, (std::vector<std::string>{"Rec.create", "Rec.start"}));
    EXPECT_EQ(engine.scene().find("Rec") != nullptr, true);
    // Copying must not wake the original either: its component is still not created after the copy
    // has run a frame.
    EXPECT_EQ(library->templateScene().find("Rec")->getComponent<TRecorder>()->created(), false);
}

// References inside a template have to be redirected when it is copied. If they were copied as
// they are, each copy would steer the head and feet of the dormant template.
TEST_F(ContentLoadTest, TwoInstantiationsAreIndependentAndPointInsideThemselves) {
    ASSERT_TRUE(load());
    SceneObject* tpl = library->findTemplate("templates/fighter.json");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->tag(), "direction");
    EXPECT_EQ(tpl->layer(), 9);
    SceneObject& a = engine.scene().instantiate(*tpl, Vec3(-5, 0), 0);
    SceneObject& b = engine.scene().instantiate(*tpl, Vec3(5, 0), 0);
    // The same checks for both copies: each reference must lead to an object of that very copy.
    for (SceneObject* copy : {&a, &b}) {
        auto* l = copy->getComponent<TLinker>();
        SceneObject* head = copy->child("Head");
        SceneObject* foot1 = copy->child("Legs")->child("Foot1");
        SceneObject* foot2 = copy->child("Legs")->child("Foot2");
        EXPECT_EQ(l->body.get(), head->getComponent<TBody>());
        EXPECT_EQ(l->target.get(), head);
        EXPECT_EQ(l->foot.get(), foot2->getComponent<TFoot>());
        ASSERT_EQ(l->list.size(), 2u);
        EXPECT_EQ(l->list[0].get(), foot1);
        EXPECT_EQ(l->list[1].get(), foot2);
        // The other template stays the dormant template, ready to be instantiated.
        EXPECT_EQ(l->prefab.get(), library->findTemplate("templates/bullet.json"));
    }
    // From here on one copy is changed, and neither the second copy nor the template may follow.
    a.getComponent<TLinker>()->count = 10;
    a.child("Head")->getComponent<TBody>()->mass = 50;
    EXPECT_EQ(b.getComponent<TLinker>()->count, 3);
    EXPECT_FLOAT_EQ(b.child("Head")->getComponent<TBody>()->mass, 2);
    EXPECT_FLOAT_EQ(tpl->child("Head")->getComponent<TBody>()->mass, 2);
    // The head is at x 0 within its fighter, so its world x is that of the root it hangs under, -5
    // or 5.
    EXPECT_FLOAT_EQ(a.child("Head")->transform().position().x, -5);
    EXPECT_FLOAT_EQ(b.child("Head")->transform().position().x, 5);
}

TEST_F(ContentLoadTest, OverridesReachTheRightObjectAndField) {
    // An override key is a path below the instance root, with a component type after the colon;
    // ":TLinker" therefore means a component of the root itself. The target "Blue/Head" is a path
    // from the top of the scene to an object that comes later in the file, so references can only
    // be resolved once each object exists.
    source.add("scenes/arena.json", R"({"objects": [
      {"instance": "templates/fighter.json", "name": "Red", "position": [-3, 1], "overrides": {
         ":TLinker": {"count": 9, "target": "Blue/Head"},
         "Head:THeavyBody": {"mass": 7},
         "Legs/Foot2": {"name": "Right", "active": false, "position": [1, 1]},
         "Legs/Foot2:TFoot": {"steps": 20}}},
      {"instance": "templates/fighter.json", "name": "Blue"}]})");
    ASSERT_TRUE(load());
    ASSERT_TRUE(library->buildScene("arena", engine.scene()));
    // This lookup also finds inactive objects, so the test does not depend on Red being active.
    SceneObject* red = engine.scene().findIncludingInactive("Red");
    SceneObject* blue = engine.scene().find("Blue");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    auto* rl = red->getComponent<TLinker>();
    EXPECT_EQ(rl->count, 9);
    EXPECT_EQ(rl->target.get(), blue->child("Head"));
    EXPECT_FLOAT_EQ(red->child("Head")->getComponent<TBody>()->mass, 7);
    // One override renames Foot2 to Right while another still calls it Legs/Foot2. Keys go by the
    // template's names, so the rename does not break the other override, and the steps of 20
    // checked below have to arrive here.
    SceneObject* right = red->child("Legs")->child("Right");
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(right->activeSelf());
    EXPECT_EQ(right->transform().localPosition(), Vec3(1, 1, 0));
    EXPECT_EQ(right->getComponent<TFoot>()->steps, 20);
    // The template's own reference into the renamed object still holds.
    EXPECT_EQ(rl->foot.get(), right->getComponent<TFoot>());
    EXPECT_EQ(red->transform().localPosition(), Vec3(-3, 1, 0));
    // The other instance keeps the template's values.
    auto* bl = blue->getComponent<TLinker>();
    EXPECT_EQ(bl->count, 3);
    // Red's target was overridden to this same head. Blue reaches it through the template's own
    // reference, redirected into Blue.
    EXPECT_EQ(bl->target.get(), blue->child("Head"));
    EXPECT_FLOAT_EQ(blue->child("Head")->getComponent<TBody>()->mass, 2);
    EXPECT_EQ(blue->child("Legs")->child("Foot2")->getComponent<TFoot>()->steps, 2);
}

TEST_F(ContentLoadTest, InstancesLoadTheSameAsTheSceneWrittenInFull) {
    // A template that itself holds an instance, placed twice with overrides...
    source.add("templates/squad.json", R"({"root": {"name": "Squad", "children": [
        {"instance": "templates/fighter.json", "name": "Lead", "overrides": {"Head:THeavyBody": {"mass": 4}}}]}})");
    source.add("scenes/short.json", R"({"objects": [
        {"instance": "templates/squad.json", "position": [1, 0]},
        {"instance": "templates/squad.json", "name": "Squad2", "overrides": {
           "Lead:TLinker": {"target": "Squad/Lead/Legs"}}}]})");
    // ...and the same written out by hand.
    std::string fighter = R"({"name": "Lead", "tag": "direction", "layer": 9,
      "components": [{"type": "TLinker", "fields": {
        "body": "SQ/Lead/Head", "foot": "SQ/Lead/Legs/Foot2:TFoot",
        "list": ["SQ/Lead/Legs/Foot1", "SQ/Lead/Legs/Foot2"], "target": "TARGET",
        "prefab": {"template": "templates/bullet.json"}, "count": 3}}],
      "children": [
        {"name": "Head", "position": [0, 2], "components": [{"type": "THeavyBody", "fields": {"mass": 4}}]},
        {"name": "Legs", "children": [
          {"name": "Foot1", "tag": "pied", "components": [{"type": "TFoot", "fields": {"steps": 1}}]},
          {"name": "Foot2", "tag": "pied", "position": [0.5, 0], "components": [
              {"type": "TBody"}, {"type": "TFoot", "fields": {"steps": 2}}]}]}]})";
    // Writes out one squad by hand: puts the squad's name in front of each path and fills in the
    // target.
    auto squad = [&](const std::string& name, const std::string& pos, const std::string& target) {
        std::string f = fighter;
        // Starts the search from the beginning each time and ends when no "SQ" is left. A name
        // that itself contained "SQ" in capitals would keep the loop going for good.
        for (std::string::size_type p; (p = f.find("SQ")) != std::string::npos;)
            f.replace(p, 2, name);
        // TARGET occurs once, and it is replaced after the paths so that the text put in is left
        // alone.
        f.replace(f.find("TARGET"), 6, target);
        return R"({"name": ")" + name + R"(", "position": )" + pos + R"(, "children": [)" + f +
               "]}";
    };
    // The second squad stands at [0, 0] because the short scene gives it no position, and its
    // target crosses over into the first squad just as the override there does. The first keeps
    // the template's own target, its head.
    source.add("scenes/full.json", R"({"objects": [)" +
                                       squad("Squad", "[1, 0]", "Squad/Lead/Head") + ", " +
                                       squad("Squad2", "[0, 0]", "Squad/Lead/Legs") + "]}");
    ASSERT_TRUE(load());
    // Both scenes use the same root names, so each gets an engine of its own and the two do not
    // mix.
    Engine other;
    ASSERT_TRUE(library->buildScene("short", engine.scene()));
    ASSERT_TRUE(library->buildScene("full", other.scene()));
    ASSERT_EQ(engine.scene().roots().size(), 2u);
    ASSERT_EQ(other.scene().roots().size(), 2u);
    // Both scenes are written back to JSON and compared as text. This covers values and references
    // at once, and the indented form makes a difference easy to find in the output.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(writeObject(*engine.scene().roots()[i], library.get()).dump(1),
                  writeObject(*other.scene().roots()[i], library.get()).dump(1));
    // Two squads of six objects each: Squad, Lead, Head, Legs, Foot1 and Foot2.
    EXPECT_EQ(engine.scene().objectCount(), 12u);
}

TEST_F(ContentLoadTest, ScenesRegisterByNumberAndNameAndCreateEverythingBeforeAnyStart) {
    source.add(
        "scenes/menu.json",
        R"({"number": 0, "objects": [{"name": "Menu", "components": [{"type": "TRecorder"}]}]})");
    source.add("scenes/play.json", R"({"number": 1, "objects": [
        {"name": "A", "components": [{"type": "TRecorder"}]},
        {"name": "B", "components": [{"type": "TRecorder"}],
         "children": [{"name": "C", "components": [{"type": "TRecorder"}]}]}]})");
    // Added before alpha_test on purpose: the numbers checked below follow the order of the paths,
    // not the order of adding.
    source.add("scenes/zeta_test.json", R"({"objects": []})");
    source.add("scenes/alpha_test.json", R"({"objects": []})");
    ASSERT_TRUE(load());
    // The engine knows the scenes by number and name only after this call, so it has to come
    // before loadScene.
    library->registerScenes(engine);
    EXPECT_EQ(engine.sceneNumber("menu"), 0);
    EXPECT_EQ(engine.sceneNumber("play"), 1);
    // Scenes without a number follow from 100 in file order.
    EXPECT_EQ(engine.sceneNumber("alpha_test"), 100);
    EXPECT_EQ(engine.sceneNumber("zeta_test"), 101);

    // Drops what earlier tests left behind, so the exact comparison below sees this scene alone.
    TRecorder::journal.clear();
    ASSERT_TRUE(engine.loadScene(1));
    engine.runFrame(0.02f);
    // C is a child of B and still gets its create before A starts. A component may therefore count
    // on the others in the scene having been created when its start runs.
    EXPECT_EQ(TRecorder::journal, (std::vector<std::string>{"A.create", "B.create", "C.create",
                                                            "A.start", "B.start", "C.start"}));
    ASSERT_TRUE(engine.loadScene("menu"));
    // Checked without running a frame first, so the old scene has to be gone by the time loadScene
    // returns.
    EXPECT_EQ(engine.scene().find("A"), nullptr);
    EXPECT_NE(engine.scene().find("Menu"), nullptr);
    engine.reloadActiveScene();
    engine.runFrame(0.02f);
    // Reloading must replace the Menu object. A count of 2 would mean that the old one was left
    // beside the new one.
    EXPECT_EQ(engine.scene().objectCount(), 1u);
}

TEST_F(ContentLoadTest, WrittenObjectsLoadBackTheSame) {
    ASSERT_TRUE(load());
    SceneObject* tpl = library->findTemplate("templates/fighter.json");
    // A JSON value of its own that does not depend on the library. That matters because the second
    // load() destroys the library tpl points into, so tpl is not used after it.
    nlohmann::json written = writeObject(*tpl, library.get());
    // The inner pair of braces is a key and a value, which nlohmann::json turns into the object
    // {"root": ...} that a template file needs.
    source.add("templates/copy.json", nlohmann::json{{"root", written}}.dump());
    ASSERT_TRUE(load());
    EXPECT_EQ(writeObject(*library->findTemplate("templates/copy.json"), library.get()), written);
}

TEST_F(ContentLoadTest, ALayerNameComesFromPhysicsSettings) {
    // Clears what SetUp put in, so the names can come only from physics.json. That file has to
    // list "Player" too, because the fighter in the source still uses it.
    options.layerNames.clear();
    source.add("physics.json",
               R"({"layers": ["Default", "", "Ground", "", "", "", "", "", "", "Player"]})");
    source.add("templates/g.json", R"({"root": {"name": "G", "layer": "Ground"}})");
    ASSERT_TRUE(load());
    // "Ground" is the third entry, and counting starts at 0. The empty names before and after it
    // hold their places, so leaving one out would shift the numbers behind it.
    EXPECT_EQ(library->findTemplate("templates/g.json")->layer(), 2);
}

} // namespace
