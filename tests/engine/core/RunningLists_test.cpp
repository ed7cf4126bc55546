// The scene's callback lists follow what runs: components join as they are enabled and
// leave as they stop, yet every pass still calls them in attach order, and a component
// switched on during a pass is called in it exactly when it would have been had it been
// listed all along.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> calls;

class Part : public Component {
public:
    std::function<void()> onTick;
    int runningChanges = 0;
    bool runningSeen = false;
    void onFrame() override {
        calls.push_back(object().name());
        if (onTick)
            onTick();
    }
    void onRunningChanged(bool running) override {
        ++runningChanges;
        runningSeen = running;
    }
};

Part& part(Scene& s, const char* name, SceneObject* parent = nullptr) {
    return s.createObject(name, parent).addComponent<Part>();
}

std::vector<std::string> frame(Engine& e) {
    calls.clear();
    e.runFrame(0.01f);
    return calls;
}

using Names = std::vector<std::string>;

} // namespace

TEST(RunningLists, CallbacksKeepAttachOrderThroughDisableAndReactivation) {
    Engine e;
    Scene& s = e.scene();
    Part& a = part(s, "a");
    Part& b = part(s, "b");
    SceneObject& group = s.createObject("group");
    Part& c = part(s, "c", &group);
    part(s, "d");
    EXPECT_EQ(frame(e), (Names{"a", "b", "c", "d"}));

    b.setEnabled(false);
    group.setActive(false);
    EXPECT_EQ(frame(e), (Names{"a", "d"}));
    EXPECT_FALSE(b.running());
    EXPECT_FALSE(c.running());

    // Back on in another order: still called in the order they joined the scene.
    group.setActive(true);
    b.setEnabled(true);
    EXPECT_EQ(frame(e), (Names{"a", "b", "c", "d"}));

    // Systems hear of every start and stop, destruction included.
    EXPECT_EQ(a.runningChanges, 1);
    EXPECT_EQ(b.runningChanges, 3);
    EXPECT_TRUE(b.runningSeen);
    s.destroy(b.object());
    EXPECT_EQ(b.runningChanges, 4);
    EXPECT_FALSE(b.runningSeen);
    EXPECT_EQ(frame(e), (Names{"a", "c", "d"}));
}

TEST(RunningLists, SwitchingOnDuringAPassCallsOnlyThoseStillAhead) {
    struct Case {
        const char* name;
        const char* caller;  // whose frame switches the others
        Names switchedOn;    // were off, started before
        Names wantThisFrame; // calls in the frame of the switch
    } cases[] = {
        // "b" and "d" come after the caller in attach order: called in this pass.
        {"ahead", "a", {"b", "d"}, {"a", "b", "c", "d"}},
        // "a" and "b" come before "c": they wait for the next frame.
        {"behind", "c", {"a", "b"}, {"c", "d"}},
        {"both sides", "b", {"a", "c"}, {"b", "c", "d"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        Scene& s = e.scene();
        std::vector<Part*> parts;
        for (const char* n : {"a", "b", "c", "d"})
            parts.push_back(&part(s, n));
        auto byName = [&](const std::string& n) { return parts[n[0] - 'a']; };
        frame(e); // everything starts
        for (const auto& n : k.switchedOn)
            byName(n)->setEnabled(false);
        frame(e);
        byName(k.caller)->onTick = [&] {
            for (const auto& n : k.switchedOn)
                byName(n)->setEnabled(true);
            byName(k.caller)->onTick = nullptr;
        };
        EXPECT_EQ(frame(e), k.wantThisFrame);
        EXPECT_EQ(frame(e), (Names{"a", "b", "c", "d"}));
    }
}

TEST(RunningLists, ComponentsAddedOrStoppedDuringAPassAreHandledSafely) {
    Engine e;
    Scene& s = e.scene();
    Part& a = part(s, "a");
    Part& b = part(s, "b");
    part(s, "c");
    frame(e);
    // "a" adds a component (it waits for its start) and stops "b" before its turn.
    a.onTick = [&] {
        part(s, "late");
        b.setEnabled(false);
        a.onTick = nullptr;
    };
    EXPECT_EQ(frame(e), (Names{"a", "c"}));
    EXPECT_EQ(frame(e), (Names{"a", "c", "late"}));
    // Destroying the one being called and one further on.
    Part& c = *s.find("c")->getComponent<Part>();
    a.onTick = [&] {
        s.destroy(a.object());
        s.destroy(c.object());
    };
    EXPECT_EQ(frame(e), (Names{"a", "late"}));
    EXPECT_EQ(frame(e), (Names{"late"}));
}
