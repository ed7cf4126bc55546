/*
 * Runs the sandbox fight frame by frame and keeps a byte-exact record of it, so that two runs can
 * be compared. The constructor hooks a recorder, and a trace writer if a path is given, to the
 * engine; `run` then drives the frames, and the recorder adds a line to `bodies` after each
 * physics step. Both hold on to the engine, so they must go before the sandbox does.
 */
#include "ReplayRun.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>

namespace replay_test {

using namespace engine;

// After each step: the step count and the raw bits of every body's state.
struct ReplayRun::Dump : Subsystem {
    ReplayRun& run;
    explicit Dump(ReplayRun& r) : run(r) { run.sb.engine.addSubsystem(*this); }
    ~Dump() override { run.sb.engine.removeSubsystem(*this); }
    void afterStep() override {
        std::vector<RigidBody*> list;
        run.sb.scene().findObjectsOfType(list, true);
        std::string line = std::to_string(run.sb.engine.time().fixedStepCount);
        for (RigidBody* rb : list) {
            const Transform& t = rb->object().transform();
            const float v[] = {t.localPosition().x, t.localPosition().y, t.localRotation(),
                               rb->velocity().x,    rb->velocity().y,    rb->angularVelocity()};
            // Appended by length because the floats' bytes may hold zeros; comparing bits also
            // tells 0 from -0.
            line.append(reinterpret_cast<const char*>(v), sizeof v);
        }
        run.bodies.push_back(std::move(line));
    }
};

ReplayRun::ReplayRun(bool withReplay, const std::string& tracePath) {
    std::string why;
    image = ImageBackend::create(320, 180, why);
    // Not fatal: without an image the run goes on, just with no render system.
    EXPECT_TRUE(image) << why;
    if (image)
        render = std::make_unique<RenderSystem>(sb.engine, *image);
    if (!tracePath.empty()) {
        trace = std::make_unique<app::TraceWriter>(sb.engine, app::TraceEvery::Step);
        EXPECT_TRUE(trace->open(
            tracePath, {"Perso", "Ennemy", "Main Camera"},
            {"Perso:UnitLife.MaxHp", "Ennemy:UnitLife.MaxHp", "Ennemy:UnitLife.DeathTime",
             "Perso/bout:PlayerDirection.ManaPoint", "Main Camera:Camera.orthographicSize"},
            why))
            << why;
    }
    dump_ = std::make_unique<Dump>(*this);
    player = sb.object("Perso").getComponent<game::UnitLife>();
    enemy = sb.object("Ennemy").getComponent<game::UnitLife>();
    if (withReplay) {
        SceneObject& o = sb.scene().createObject("Knockout Replay");
        replay = &o.addComponent<game::KnockoutReplay>();
    }
}

ReplayRun::~ReplayRun() {
    // The engine shuts down while its subsystems still exist; `Dump` then needs the live engine to
    // remove itself.
    sb.engine.shutdown();
    dump_.reset();
    trace.reset();
    render.reset();
}

void ReplayRun::run(int gameFrames, const std::function<void(int)>& held) {
    int heldSoFar = 0;
    // The target is a total since the engine started, not an addition: a second run(60) plays
    // nothing.
    while (sb.engine.time().frameCount - sb.engine.heldFrames() < gameFrames) {
        // With 250, life drops once 249 steps are done, so step 250 is the first to see it; -1
        // never matches.
        if (sb.engine.time().fixedStepCount == knockOutStep - 1 && enemy && enemy->MaxHp >= 0)
            enemy->MaxHp = -1;
        // The replay holds the frame after it began, and lets go in the frame it ends.
        const bool willHold = replay && replay->replaying();
        if (willHold && held)
            held(heldSoFar);
        sb.engine.runFrame(0.02f);
        if (willHold)
            ++heldSoFar;
    }
}

std::vector<std::string> traceWithoutFrames(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::ordered_json::parse(line);
        // The ordered type keeps the other keys in file order, so equal lines stay equal as text.
        j.erase("frame");
        out.push_back(j.dump());
    }
    return out;
}

} // namespace replay_test
