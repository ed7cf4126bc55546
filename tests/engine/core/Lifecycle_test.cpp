// Lifecycle, scheduling, destruction, lookups and instantiation, on tiny scenes built in
// code.
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// One journal serves the whole process: every Recorder in any scene appends to it, which shows the
// order of callbacks across objects. SetUp has to empty it, or a test would compare against
// entries from the one before.
std::vector<std::string> journal;

// Records every callback as "<object>.<callback>".
class Recorder : public Component {
public:
    int steps = 0, frames = 0;
    void onCreate() override { log("create"); }
    void onEnable() override { log("enable"); }
    void onDisable() override { log("disable"); }
    void onStart() override { log("start"); }
    void onPhysicsStep() override {
        ++steps;
        log("step");
    }
    // Only counted, not logged, so the expected journals below hold no frame entries.
    void onFrame() override { ++frames; }
    void onDestroyed() override { log("destroyed"); }
    void log(const char* what) { journal.push_back(object().name() + "." + what); }
};

// Holds a handle to an object, a handle to a component, a list of handles and a plain value, so
// one instantiated copy shows how each of these is carried over.
class Linker : public Component {
public:
    Handle<SceneObject> target;
    Handle<Recorder> recorder;
    std::vector<Handle<SceneObject>> list;
    int count = 3;
    static void describe(FieldTable<Linker>& t) {
        t.field("target", &Linker::target)
            .field("recorder", &Linker::recorder)
            .field("list", &Linker::list)
            .field("count", &Linker::count);
    }
};

// Destroys its own object at creation when another object of the same name survives
// loads: the pattern of the game's survivors.
class Singleton : public Component {
public:
    // Static, so it is shared by all engines and outlives each of them; a test that uses Singleton
    // has to leave it null.
    static inline SceneObject* instance = nullptr;
    void onCreate() override {
        // When a reload builds a second object, instance still points at the survivor, so the
        // newcomer destroys itself and returns before it can take over instance or be kept across
        // loads.
        if (instance && instance != &object()) {
            scene().destroy(object());
            return;
        }
        instance = &object();
        scene().dontDestroyOnLoad(object());
    }
    void onDestroyed() override {
        // A duplicate is destroyed too, and its callback must not make the survivor forgotten;
        // only the object that holds the place clears it.
        if (instance == &object())
            instance = nullptr;
    }
};

// The constructor of the namespace-scope object fills the global registry during static
// initialization, before a test body runs, so no test has to register these types itself.
struct Registered {
    Registered() {
        ComponentRegistry::global().add<Recorder>("Recorder");
        ComponentRegistry::global().add<Linker>("Linker");
        ComponentRegistry::global().add<Singleton>("Singleton");
    }
} registered;

// A class tree with an interface beside Component, for lookups by type: each scan
// remembers what a dynamic type casts to, so every type must keep its own answer.
class Hurtable {
public:
    virtual ~Hurtable() = default;
};
class Shape : public Component {};
// Hurtable is unrelated to Component, so getting from one to the other takes a dynamic_cast that
// adjusts the pointer; a lookup has to return the adjusted one.
class Round : public Shape, public Hurtable {};
class Ball final : public Round {};
class Plank : public Shape {};
// Each N gives a separate dynamic type, which makes it cheap to put a hundred or more types in a
// scene.
template <int N> class Filler : public Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Engine engine;
    // Must stay below engine, since members are initialized in declaration order. Tests go on
    // using this reference after a load, so they also rely on the engine keeping the same Scene
    // object.
    Scene& scene = engine.scene();
    // The default frame time gives exactly one physics step a frame, which the tests that compare
    // step counts or whole journals depend on.
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(dt);
    }
};

} // namespace

TEST_F(LifecycleTest, WholeBatchIsCreatedAndEnabledBeforeAnyStartAndStartPrecedesTheFirstStep) {
    scene.beginBatch();
    auto& a = scene.createObject("a");
    a.addComponent<Recorder>();
    auto& b = scene.createObject("b", &a);
    b.addComponent<Recorder>();
    EXPECT_TRUE(journal.empty()); // nothing runs while the batch is open
    scene.endBatch();
    // Closing the batch creates and enables object by object, parent first, rather than creating
    // all and then enabling all. Starts wait for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable",
                                                 "a.start", "b.start", "a.step", "b.step"}));
}

TEST_F(LifecycleTest, CallbacksRunOnlyWhileEnabledAndActive) {
    auto& parent = scene.createObject("p");
    auto& obj = scene.createObject("o", &parent);
    auto& r = obj.addComponent<Recorder>();
    frames(1);
    EXPECT_EQ(r.steps, 1);
    r.setEnabled(false);
    frames(2);
    EXPECT_EQ(r.steps, 1);
    r.setEnabled(true);
    // Only the parent is switched off; the child keeps its own flag but stops because the state is
    // taken from the whole chain.
    parent.setActive(false);
    EXPECT_FALSE(obj.activeInHierarchy());
    frames(2);
    EXPECT_EQ(r.steps, 1);
    parent.setActive(true);
    frames(1);
    EXPECT_EQ(r.steps, 2);
    // Start appears once: coming back on, by either switch, repeats enable but not start. The two
    // pauses of two frames each leave no step.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"o.create", "o.enable", "o.start", "o.step", "o.disable",
                                        "o.enable", "o.disable", "o.enable", "o.step"}));
}

TEST_F(LifecycleTest, CreationWaitsForTheFirstActivationEvenWhenTheComponentIsDisabled) {
    auto& obj = scene.createObject("o");
    // Switched off before the component is attached, so nothing has been created yet when the
    // frame runs.
    obj.setActive(false);
    auto& r = obj.addComponent<Recorder>();
    r.setEnabled(false);
    frames(1);
    EXPECT_TRUE(journal.empty());
    obj.setActive(true);
    // Activation alone triggers create, without a frame. Enable is held back by the component's
    // own flag.
    EXPECT_EQ(journal, (std::vector<std::string>{"o.create"}));
    frames(1);
    EXPECT_FALSE(r.started()); // start waits until the component is enabled
    r.setEnabled(true);
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.create", "o.enable", "o.start", "o.step"}));
}

TEST_F(LifecycleTest, FixedStepsPerFrameFollowFrameTimeAndTimeScale) {
    auto& r = scene.createObject("o").addComponent<Recorder>();
    // Expected steps are frames * frameTime * timeScale / fixedStep: 100 frames of 0.02 s at half
    // speed make 1 s of game time, so 50 steps of 0.02 s. The stall is cut to 0.33 s, and 0.33 /
    // 0.02 = 16.5 leaves 16 whole steps.
    struct Case {
        float frameTime, timeScale, fixedStep;
        int frames, expectedSteps;
    } cases[] = {
        {0.02f, 1, 0.02f, 50, 50},     // one step a frame
        {1 / 60.f, 1, 0.02f, 60, 50},  // 60 fps: 50 steps a second
        {0.1f, 1, 0.02f, 10, 50},      // slow frames run several steps
        {0.02f, 0.5f, 0.02f, 100, 50}, // slow motion
        {0.02f, 0, 0.02f, 30, 0},      // paused: no steps
        {1.0f, 1, 0.02f, 1, 16},       // a stall adds at most 0.33 s
        {0.02f, 1, 0.01f, 10, 20},     // writable step length
    };
    for (auto& c : cases) {
        // A new engine for each case, so that neither left-over step time nor a changed time scale
        // reaches the next one.
        Engine e;
        auto& rec = e.scene().createObject("o").addComponent<Recorder>();
        e.time().timeScale = c.timeScale;
        e.time().fixedDeltaTime = c.fixedStep;
        for (int i = 0; i < c.frames; ++i)
            e.runFrame(c.frameTime);
        EXPECT_EQ(rec.steps, c.expectedSteps)
            << "frame " << c.frameTime << " scale " << c.timeScale << " step " << c.fixedStep;
        // Frame callbacks follow the frames and not game time: the paused case still gets all 30.
        EXPECT_EQ(rec.frames, c.frames);
        EXPECT_EQ(e.time().frameCount, c.frames);
    }
    (void)r;
}

TEST_F(LifecycleTest, ScheduledCallsCountGameTimeAndSurviveDisablingButNotDestruction) {
    auto& obj = scene.createObject("o");
    auto& r = obj.addComponent<Recorder>();
    int once = 0, repeats = 0;
    // Both delays count from here. At 0.02 s a frame, "once" is due on frame 25 (0.5 s) and "tick"
    // on frame 50 (1.0 s), then every 25 frames.
    r.invoke("once", 0.5f, [&] { ++once; });
    r.invokeRepeating("tick", 1.0f, 0.5f, [&] { ++repeats; });
    frames(24); // 0.48 s
    EXPECT_EQ(once, 0);
    frames(1);
    EXPECT_EQ(once, 1);
    // Both switches are turned off, yet the first repeat still arrives: a schedule does not depend
    // on the component running.
    r.setEnabled(false);
    obj.setActive(false);
    frames(25); // 1.0 s: first repeat
    EXPECT_EQ(repeats, 1);
    engine.time().timeScale = 0;
    frames(100);
    EXPECT_EQ(repeats, 1); // paused game time
    engine.time().timeScale = 1;
    frames(25);
    EXPECT_EQ(repeats, 2);
    EXPECT_TRUE(r.isInvoking("tick"));
    // Destroys the component alone; its object stays. The 100 frames after it are 2 s, room for
    // four more repeats if the schedule had survived.
    scene.destroy(r);
    frames(100);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(once, 1);
}

TEST_F(LifecycleTest, CancelInvokeStopsOneOrAll) {
    auto& r = scene.createObject("o").addComponent<Recorder>();
    int a = 0, b = 0;
    r.invokeRepeating("a", 0, 0.1f, [&] { ++a; });
    r.invokeRepeating("b", 0, 0.1f, [&] {
        // The third call removes its own entry while the scheduler is running it; the count must
        // stop at exactly 3 and "a" must go on undisturbed.
        if (++b == 3)
            r.cancelInvoke("b"); // cancelling itself from inside the call
    });
    frames(50);
    EXPECT_EQ(b, 3);
    // One second at a 0.1 s period makes about ten calls; the loose bound keeps rounding of the
    // summed frame times out of the result.
    EXPECT_GT(a, 5);
    // Without a name, every schedule of the component is dropped.
    r.cancelInvoke();
    int before = a;
    frames(50);
    EXPECT_EQ(a, before);
    EXPECT_FALSE(r.isInvoking("a"));
}

TEST_F(LifecycleTest, DestroyedObjectsLeaveLookupsAtOnceAndHandlesReadEmpty) {
    auto& obj = scene.createObject("target");
    obj.setTag("enemy");
    auto& child = scene.createObject("child", &obj);
    auto& r = child.addComponent<Recorder>();
    Handle<SceneObject> h(obj);
    Handle<Recorder> hr(r);
    ASSERT_EQ(scene.find("target"), &obj);
    // Run a frame first, so the recorder has started and is being stepped; its silence after the
    // destruction then means something.
    engine.runFrame(0.02f);
    scene.destroy(obj);
    // Checked before another frame runs: destroying the parent empties handles to the child's
    // component as well, at once.
    EXPECT_FALSE(h);
    EXPECT_FALSE(hr);
    EXPECT_EQ(scene.find("target"), nullptr);
    EXPECT_EQ(scene.find("child"), nullptr);
    EXPECT_EQ(scene.findWithTag("enemy"), nullptr);
    // Passing true takes in inactive objects too, so the object is truly gone from lookups and not
    // just switched off.
    EXPECT_EQ(scene.findObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(journal.back(), "child.destroyed");
    std::size_t logged = journal.size();
    frames(2);
    EXPECT_EQ(journal.size(), logged) << "no callbacks after destruction";
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, LookupsByTypeTakeDerivedTypesAndInterfacesAndNothingElse) {
    // Many types before and between the ones looked for, more than the scan remembers.
    std::vector<Component*> shapes, rounds, hurtables;
    // The fold makes one object per index, each with a different Filler type, so fill adds 140
    // types in a row.
    auto fill = [&]<int... I>(std::integer_sequence<int, I...>) {
        (scene.createObject("filler").addComponent<Filler<I>>(), ...);
    };
    // Three rounds make each type come back after many others have been scanned, when an answer
    // kept for it may have been replaced.
    for (int round = 0; round < 3; ++round) {
        fill(std::make_integer_sequence<int, 140>());
        auto& o = scene.createObject("shapes");
        Component* plank = &o.addComponent<Plank>();
        Round* r = &o.addComponent<Round>();
        Ball* b = &o.addComponent<Ball>();
        Component* shape = &o.addComponent<Shape>();
        // Listed in the order they were attached, since the results are compared in order as well
        // as by content.
        shapes.insert(shapes.end(), {plank, r, b, shape});
        rounds.insert(rounds.end(), {r, b});
        hurtables.insert(hurtables.end(), {r, b});
    }
    std::vector<Shape*> foundShapes;
    scene.findObjectsOfType(foundShapes);
    EXPECT_EQ(std::vector<Component*>(foundShapes.begin(), foundShapes.end()), shapes);
    std::vector<Round*> foundRounds;
    scene.findObjectsOfType(foundRounds);
    EXPECT_EQ(std::vector<Component*>(foundRounds.begin(), foundRounds.end()), rounds);
    std::vector<Hurtable*> foundHurtables;
    scene.findObjectsOfType(foundHurtables);
    ASSERT_EQ(foundHurtables.size(), hurtables.size());
    // The expected list holds Component pointers, so each is cast to reach its Hurtable part
    // before the addresses are compared.
    for (std::size_t i = 0; i < hurtables.size(); ++i)
        EXPECT_EQ(foundHurtables[i], dynamic_cast<Hurtable*>(hurtables[i]));
    std::vector<Ball*> balls;
    scene.findObjectsOfType(balls);
    EXPECT_EQ(balls.size(), 3u);
    EXPECT_EQ(scene.findObjectOfType<Round>(), rounds[0]);
    // The first round's fillers are the first 140 roots, so root 139 carries Filler<139>, the last
    // type before the shapes.
    EXPECT_EQ(scene.findObjectOfType<Filler<139>>(), scene.roots()[139]->components()[0].get());
}

TEST_F(LifecycleTest, LookupsByNameTagAndType) {
    auto& a = scene.createObject("same");
    auto& b = scene.createObject("same");
    b.setTag("pied");
    auto& c = scene.createObject("c", &b);
    auto& rc = c.addComponent<Recorder>();
    auto& ra = a.addComponent<Recorder>();
    // Of two objects with one name, the one created first is found.
    EXPECT_EQ(scene.find("same"), &a);
    a.setActive(false);
    EXPECT_EQ(scene.find("same"), &b); // lookups skip inactive objects
    EXPECT_EQ(scene.findIncludingInactive("same"), &a);
    EXPECT_EQ(scene.findWithTag("pied"), &b);
    std::vector<Recorder*> all;
    scene.findObjectsOfType(all);
    EXPECT_EQ(all, (std::vector<Recorder*>{&rc}));
    all.clear();
    scene.findObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 2u);
    // The search upwards begins at the object itself, so c finds its own component.
    EXPECT_EQ(c.getComponentInParent<Recorder>(), &rc);
    EXPECT_EQ(b.getComponentInChildren<Recorder>(), &rc);
    c.setActive(false);
    EXPECT_EQ(b.getComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(b.getComponentInChildren<Recorder>(true), &rc);
    // Renamed while inactive: once it is back on, it must answer to the new name and leave "same"
    // to b.
    a.setName("renamed");
    a.setActive(true);
    EXPECT_EQ(scene.find("renamed"), &a);
    EXPECT_EQ(scene.find("same"), &b);
    (void)ra;
}

TEST_F(LifecycleTest, InstantiatedCopiesAreIndependentAndPointInsideThemselves) {
    Scene templates(engine);
    // Set before the first object is made, so that no callback can run for a template.
    templates.setDormant(true);
    auto& root = templates.createObject("Fighter");
    auto& head = templates.createObject("Tete", &root);
    auto& rec = head.addComponent<Recorder>();
    auto& link = root.addComponent<Linker>();
    auto& outside = scene.createObject("Main Camera");
    link.target = Handle<SceneObject>(head);
    link.recorder = Handle<Recorder>(rec);
    // One reference into the template and one out of it: a copy must redirect the first to its own
    // child and keep the second as it is.
    link.list = {Handle<SceneObject>(head), Handle<SceneObject>(outside)};
    link.count = 7;
    EXPECT_TRUE(journal.empty()); // dormant templates never run

    auto& one = scene.instantiate(root, Vec3{5, 0, 0}, 0);
    auto& two = scene.instantiate(root, Vec3{-5, 0, 0}, 0);
    auto* l1 = one.getComponent<Linker>();
    auto* l2 = two.getComponent<Linker>();
    ASSERT_TRUE(l1 && l2);
    EXPECT_EQ(l1->count, 7);
    EXPECT_EQ(l1->target.get(), one.child("Tete"));
    EXPECT_EQ(l2->target.get(), two.child("Tete"));
    EXPECT_EQ(l1->recorder.get(), one.child("Tete")->getComponent<Recorder>());
    EXPECT_EQ(l1->list[0].get(), one.child("Tete"));
    EXPECT_EQ(l1->list[1].get(), &outside); // references outside the template stay
    l1->count = 1;
    EXPECT_EQ(l2->count, 7);
    // The head sits at local zero, so the position given to the root, x = 5, is also the head's
    // world position.
    EXPECT_FLOAT_EQ(one.child("Tete")->transform().position().x, 5);
    // Two entries for each copy and none for the template. Instantiating creates and enables at
    // once, without a frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"Tete.create", "Tete.enable", "Tete.create",
                                                 "Tete.enable"}));
}

TEST_F(LifecycleTest, SurvivorKeepsItsPlaceAndItsDuplicateIsUnfindableAtOnce) {
    int builds = 0;
    engine.registerScene(1, "Play", [&](Engine& e) {
        ++builds;
        e.scene().createObject("GameManager").addComponent<Singleton>();
        e.scene().createObject("Level").addComponent<Recorder>();
    });
    // Outside a frame the load happens immediately, so its objects can be looked up on the next
    // line.
    ASSERT_TRUE(engine.loadScene(1));
    SceneObject* manager = scene.find("GameManager");
    ASSERT_NE(manager, nullptr);
    SceneObject* level = scene.find("Level");
    Handle<SceneObject> oldLevel(level);
    class Reloader : public Component {
    public:
        void onFrame() override {
            engine().reloadActiveScene();
            // The reload is only requested at this point; the callback's own object is still alive
            // and can be used until the frame ends.
            object().setName("reloader-ran");
        }
    };
    level->addComponent<Reloader>();
    engine.runFrame(0.02f); // the reload requested in the frame runs at its end
    // One build from loadScene and one from the reload.
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(oldLevel); // rebuilt
    EXPECT_NE(scene.find("Level"), nullptr);
    EXPECT_EQ(scene.find("GameManager"), manager); // the survivor, not the new copy
    std::vector<Singleton*> singletons;
    scene.findObjectsOfType(singletons, true);
    EXPECT_EQ(singletons.size(), 1u);
    // The static pointer would otherwise be carried past this test's engine.
    Singleton::instance = nullptr;
}

TEST_F(LifecycleTest, SceneLoadRequestedDuringAFrameHappensAtItsEnd) {
    int builds = 0;
    engine.registerScene(0, "Menu", [&](Engine& e) {
        ++builds;
        e.scene().createObject("Menu");
    });
    class Loader : public Component {
    public:
        void onFrame() override {
            engine().loadScene(0);
            sawMenuAfterRequest = scene().find("Menu") != nullptr;
        }
        bool sawMenuAfterRequest = true;
    };
    auto& loader = scene.createObject("loader").addComponent<Loader>();
    Handle<Loader> h(loader);
    engine.runFrame(0.02f);
    EXPECT_EQ(builds, 1);
    // The loader was made directly in the scene, not by a scene builder, and the load still
    // removes it.
    EXPECT_FALSE(h); // the loader was part of the old scene
    EXPECT_NE(scene.find("Menu"), nullptr);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    // No scene is registered under 7, so the load is refused.
    EXPECT_FALSE(engine.loadScene(7));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringItsOwnStepIsFreedAtTheEndOfTheFrame) {
    class SelfDestruct : public Component {
    public:
        void onPhysicsStep() override { scene().destroy(object()); }
    };
    // Ten in a row, each leaving while the step pass is still going through them, so the pass must
    // neither skip a neighbour nor touch a freed one.
    for (int i = 0; i < 10; ++i)
        scene.createObject("x").addComponent<SelfDestruct>();
    frames(3);
    EXPECT_EQ(scene.objectCount(), 0u);
    EXPECT_TRUE(scene.roots().empty());
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    auto& obj = scene.createObject("o");
    scene.destroy(obj, 0.1f);
    // Four frames are 0.08 s, short of the delay; two more make 0.12 s, past it. The frame that
    // lands on 0.1 s is not checked, as rounding could decide it.
    frames(4);
    EXPECT_NE(scene.find("o"), nullptr);
    frames(2);
    EXPECT_EQ(scene.find("o"), nullptr);
}

TEST_F(LifecycleTest, ARepeatingCallWithoutAPeriodFiresOncePerFrame) {
    auto& r = scene.createObject("o").addComponent<Recorder>();
    int calls = 0;
    // With a zero period the next call is due as soon as one returns; it must wait for the next
    // frame, or the first frame would never end.
    r.invokeRepeating("every frame", 0, 0, [&] { ++calls; });
    frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(LifecycleTest, WhatIsAttachedOrParentedToADestroyedObjectGoesWithIt) {
    auto& doomed = scene.createObject("doomed");
    auto& child = scene.createObject("child");
    scene.destroy(doomed);
    // The reference to doomed is still usable, as its memory is kept until the end of the frame.
    // The new component is dead from the start and gets no callback, not even create.
    auto& late = doomed.addComponent<Recorder>();
    EXPECT_FALSE(late.alive());
    child.setParent(&doomed); // refused: the parent is on its way out
    EXPECT_EQ(child.parent(), nullptr);
    frames(2);
    // Having been refused, the child stays a root and outlives doomed.
    EXPECT_EQ(scene.find("child"), &child);
    EXPECT_FLOAT_EQ(child.transform().position().x, 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, InstantiatingAnObjectInsideItselfCopiesItOnce) {
    auto& root = scene.createObject("Tree");
    scene.createObject("Branch", &root).addComponent<Recorder>();
    // The copy is placed under a part of its own source. The tree must be copied as it stood
    // before, or the copy would find itself under Branch and go on without end.
    auto& copy = scene.instantiate(root, root.child("Branch"));
    EXPECT_EQ(copy.parent(), root.child("Branch"));
    EXPECT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(copy.child("Branch")->children().size(), 0u);
}

TEST_F(LifecycleTest, ASceneBuilderThatLoadsAnotherSceneDefersIt) {
    engine.registerScene(0, "First", [](Engine& e) {
        e.scene().createObject("first").addComponent<Recorder>();
        e.loadScene(1);
    });
    engine.registerScene(1, "Second", [](Engine& e) { e.scene().createObject("second"); });
    // Builds "First" at once, but the load its builder asks for is held back until the end of the
    // next frame, so "first" is there to be found in between.
    engine.loadScene(0);
    EXPECT_NE(scene.find("first"), nullptr);
    engine.runFrame(0.02f);
    EXPECT_EQ(scene.find("first"), nullptr);
    EXPECT_NE(scene.find("second"), nullptr);
}
