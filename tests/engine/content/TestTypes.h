// Small component types of the content tests: one field of every kind, references of both
// sorts, a derived type, and a component that records its callbacks.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

namespace contenttest {

using namespace engine;

// enumField is given the names in this order for both mode and modes, so a change here has to be
// made in both lists.
enum class Mode { Idle, Walk, Run };

class TBody : public Component {
public:
    float mass = 1;
    bool frozen = false;
    // The prefetch tests write "mass" and, as a misspelling, "mas": renaming the field changes
    // what they check.
    static void describe(FieldTable<TBody>& t) {
        t.field("mass", &TBody::mass, FieldRange::positive(1000)).field("frozen", &TBody::frozen);
    }
};

// Stands for a derived engine type (a box collider among colliders).
class THeavyBody : public TBody {
public:
    int extra = 0;
    static void describe(FieldTable<THeavyBody>& t) {
        // &TBody::mass is a float TBody::*, so float is named outright to let it convert to a
        // member pointer of THeavyBody. This table gives mass no range and does not list frozen.
        t.field<float>("mass", &TBody::mass).field("extra", &THeavyBody::extra);
    }
};

// Not derived from TBody, so a Handle<TFoot> and a Handle<TBody> ask for unrelated component
// types.
class TFoot : public Component {
public:
    int steps = 0;
    static void describe(FieldTable<TFoot>& t) { t.field("steps", &TFoot::steps); }
};

class TLinker : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    Vec2 dir;
    Vec3 offset;
    Color tint;
    std::string label;
    Mode mode = Mode::Idle;
    AudioClipRef clip;
    Handle<SceneObject> target;
    Handle<TBody> body;
    Handle<TFoot> foot;
    // Written in content as {"template": "templates/shot.json"}; the prefetch tests expect it to
    // lead to the one object built for that template.
    Handle<SceneObject> prefab;
    std::vector<Handle<SceneObject>> list;
    std::vector<float> weights;
    std::vector<Mode> modes;
    std::vector<Handle<TBody>> bodies;
    Vec2 size{1, 1};
    // A plain string like label; only FieldText::AssetPath in the table sets it apart.
    std::string image;

    // The quoted names are the keys content uses under "fields". The compiler does not compare
    // them with the members, so a rename has to be made in both places.
    static void describe(FieldTable<TLinker>& t) {
        t.field("flag", &TLinker::flag)
            .field("count", &TLinker::count)
            .field("speed", &TLinker::speed)
            .field("dir", &TLinker::dir)
            .field("offset", &TLinker::offset)
            .field("tint", &TLinker::tint)
            .field("label", &TLinker::label)
            .enumField("mode", &TLinker::mode, {"Idle", "Walk", "Run"})
            .field("clip", &TLinker::clip)
            .field("target", &TLinker::target)
            .field("body", &TLinker::body)
            .field("foot", &TLinker::foot)
            .field("prefab", &TLinker::prefab)
            .field("list", &TLinker::list)
            .field("weights", &TLinker::weights)
            .enumField("modes", &TLinker::modes, {"Idle", "Walk", "Run"})
            .field("bodies", &TLinker::bodies)
            .field("size", &TLinker::size, FieldRange::positive(100))
            .field("image", &TLinker::image, FieldText::AssetPath);
    }
};

// Appends "name.create" and "name.start" to a shared journal.
class TRecorder : public Component {
public:
    // One list for all recorders in the program, and this class does not empty it: entries of an
    // earlier test remain until someone clears it.
    static inline std::vector<std::string> journal;
    void onCreate() override { journal.push_back(object().name() + ".create"); }
    void onStart() override { journal.push_back(object().name() + ".start"); }
};

// Several tests in one program call this before loading content, so the same names are added to
// the global registry repeatedly.
inline void registerTestTypes() {
    auto& r = ComponentRegistry::global();
    r.add<TBody>("TBody");
    r.add<THeavyBody>("THeavyBody");
    r.add<TFoot>("TFoot");
    r.add<TLinker>("TLinker");
    r.add<TRecorder>("TRecorder");
}

} // namespace contenttest
