/*
 * Checks app::TraceWriter against scenes built by hand: open() takes the names of objects and
 * fields and either accepts them or explains its refusal, and line() returns the engine's present
 * state as JSON text. Component types have to be registered before open(), which looks up the
 * requested fields among them; the frame is run before line() so that there is time and a step
 * count to report.
 */
#include "app/TestPawn.h"
#include "app/Trace.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RegisterRender.h"

#include "tests/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

using namespace engine;

TEST(Trace, LinesCarryTimeObjectsAndRegisteredFields) {
    registerRenderComponents();
    ComponentRegistry::global().add<app::TestPawn>("TestPawn");
    Engine e;
    SceneObject& cam = e.scene().createObject("Main Camera");
    cam.transform().setPosition(Vec3{1, 2, -10});
    cam.transform().setRotation(15);
    cam.addComponent<Camera>().orthographicSize = 6.5f;
    SceneObject& pawn = e.scene().createObject("Pawn");
    auto& p = pawn.addComponent<app::TestPawn>();
    p.hits = 3;
    // Inactive and without a Camera, to tell apart an object that is missing and one that merely
    // lacks the requested component.
    SceneObject& hidden = e.scene().createObject("Hidden");
    hidden.setActive(false);

    TempDir dir("rb-trace");
    app::TraceWriter trace(e, app::TraceEvery::Frame);
    std::string err;
    // "Ghost" is never created, yet open() succeeds: object names are not checked there. "Pawn" is
    // missing from the object list and still appears in the line, because a field names it.
    ASSERT_TRUE(trace.open(dir.file("trace.jsonl"), {"Main Camera", "Hidden", "Ghost"},
                           {"Main Camera:Camera.orthographicSize",
                            "Main Camera:Camera.backgroundColor", "Pawn:TestPawn.hits",
                            "Pawn:TestPawn.joystick", "Hidden:Camera.orthographicSize"},
                           err))
        << err;
    // With steps of 0.02 s, a frame of 0.05 s holds two whole steps and a remainder of 0.01 s,
    // hence step 2 at time 0.05.
    e.runFrame(0.05f);
    auto j = nlohmann::json::parse(trace.line());
    EXPECT_EQ(j["frame"], 1);
    EXPECT_EQ(j["step"], 2);
    EXPECT_NEAR(j["time"].get<double>(), 0.05, 1e-6);
    auto& c = j["objects"]["Main Camera"];
    EXPECT_EQ(c["position"], nlohmann::json::parse("[1.0, 2.0, -10.0]"));
    EXPECT_FLOAT_EQ(c["rotation"].get<float>(), 15);
    EXPECT_EQ(c["active"], true);
    EXPECT_FLOAT_EQ(c["Camera.orthographicSize"].get<float>(), 6.5f);
    EXPECT_EQ(c["Camera.backgroundColor"].size(), 4u);
    EXPECT_EQ(j["objects"]["Pawn"]["TestPawn.hits"], 3);
    EXPECT_TRUE(j["objects"]["Pawn"]["TestPawn.joystick"].is_null()); // an empty handle
    EXPECT_EQ(j["objects"]["Hidden"]["active"], false);               // found though inactive
    EXPECT_TRUE(j["objects"]["Hidden"]["Camera.orthographicSize"].is_null()); // no such component
    EXPECT_TRUE(j["objects"]["Ghost"].is_null());
    // Objects keep the order they were asked for.
    auto ordered = nlohmann::ordered_json::parse(trace.line());
    // The default json type sorts its keys, which would put "Hidden" before "Main Camera" whatever
    // the text says; ordered_json keeps the order of the text.
    auto it = ordered["objects"].begin();
    EXPECT_EQ(it.key(), "Main Camera");
    EXPECT_EQ((++it).key(), "Hidden");
}

TEST(Trace, UnknownComponentsAndFieldsAreRefusedWithWhatExists) {
    registerRenderComponents();
    // No object is created here, so the refusals come from the registered types alone and not from
    // a missing "Perso" or "Main Camera".
    Engine e;
    struct Case {
        const char* fieldText;
        const char* says;
    } cases[] = {
        {"Perso:UnitLyfe.MaxHp", "no component type named 'UnitLyfe'"},
        {"Main Camera:Camera.zoom", "Camera has no field 'zoom' (it has: orthographicSize"},
    };
    TempDir dir("rb-trace");
    for (auto& c : cases) {
        app::TraceWriter trace(e, app::TraceEvery::Step);
        std::string err;
        EXPECT_FALSE(trace.open(dir.file("bad.jsonl"), {}, {c.fieldText}, err));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    app::TraceWriter trace(e, app::TraceEvery::Step);
    std::string err;
    // The names are acceptable this time; what fails is creating the file in a folder that does
    // not exist, and the error must name the path.
    EXPECT_FALSE(trace.open("/nonexistent-dir/t.jsonl", {"x"}, {}, err));
    EXPECT_NE(err.find("/nonexistent-dir/t.jsonl"), std::string::npos);
}
