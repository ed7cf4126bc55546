/*
 * Turns the engine's state into lines of JSON, one object per line. open() resolves the requested
 * component and field names once, into pointers to their type and field descriptions, and then
 * opens the file. After that the engine drives the writer as a subsystem: the step hook or the
 * draw hook, depending on the chosen rate, calls write(), which appends what line() builds. Scene
 * objects are looked up again for each line, so they may appear, vanish or be replaced while a
 * trace runs.
 */
#include "app/Trace.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json.hpp>

namespace app {

using nlohmann::ordered_json;

namespace {

ordered_json valueOf(const engine::FieldValueInfo& info, const void* v);

// A reference is written as an object's name: a scene object gives its own, a component that of
// the object it sits on, and an empty handle gives null. Two components of one object therefore
// look the same in the trace.
ordered_json handleValue(const engine::FieldValueInfo& info, const void* v) {
    auto* h = info.asHandle(const_cast<void*>(v));
    engine::Object* o = h->rawObject();
    if (!o)
        return nullptr;
    if (auto* obj = dynamic_cast<engine::SceneObject*>(o))
        return obj->name();
    if (auto* c = dynamic_cast<engine::Component*>(o))
        return c->object().name();
    return nullptr;
}

// The kind alone decides how the untyped pointer is read, so v must point at a value of exactly
// the kind that info describes.
ordered_json valueOf(const engine::FieldValueInfo& info, const void* v) {
    using engine::FieldKind;
    switch (info.kind) {
    case FieldKind::Bool:
        return *static_cast<const bool*>(v);
    case FieldKind::Int:
        return *static_cast<const int*>(v);
    case FieldKind::Float:
        return *static_cast<const float*>(v);
    case FieldKind::Vec2: {
        auto p = *static_cast<const engine::Vec2*>(v);
        return ordered_json::array({p.x, p.y});
    }
    case FieldKind::Vec3: {
        auto p = *static_cast<const engine::Vec3*>(v);
        return ordered_json::array({p.x, p.y, p.z});
    }
    case FieldKind::Color: {
        auto c = *static_cast<const engine::Color*>(v);
        return ordered_json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::String:
        return *static_cast<const std::string*>(v);
    case FieldKind::Enum: {
        int e = info.getEnum(v);
        // An enum value without a name is written as its number: with three names, 1 gives the
        // second name and 7 gives 7.
        if (e >= 0 && static_cast<std::size_t>(e) < info.enumNames.size())
            return info.enumNames[static_cast<std::size_t>(e)];
        return e;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        return handleValue(info, v);
    case FieldKind::AudioClip:
        return static_cast<const engine::AudioClipRef*>(v)->name;
    case FieldKind::Array:
        return nullptr; // handled by the caller, which knows the element
    }
    return nullptr;
}

// Arrays are written element by element with the element's own description, and an empty one
// becomes []. Other kinds go straight to valueOf().
ordered_json fieldValue(const engine::FieldInfo& f, const engine::Component& c) {
    const void* v = f.in(c);
    if (f.value.kind != engine::FieldKind::Array)
        return valueOf(f.value, v);
    ordered_json list = ordered_json::array();
    std::size_t n = f.arraySize(v);
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(valueOf(f.element, f.arrayAt(const_cast<void*>(v), i)));
    return list;
}

} // namespace

TraceWriter::TraceWriter(engine::Engine& engine, TraceEvery every)
    : engine_(engine), every_(every) {
    // The engine keeps calling this object until the destructor removes it, so the engine has to
    // outlive the writer.
    engine_.addSubsystem(*this);
}

TraceWriter::~TraceWriter() {
    engine_.removeSubsystem(*this);
}

bool TraceWriter::open(const std::string& path, const std::vector<std::string>& objects,
                       const std::vector<std::string>& fields, std::string& error) {
    // Finds or adds the entry for a name, so an object that is both listed and named by several
    // fields gets one entry, in order of first mention. The returned reference holds only until
    // the next new name, since adding one may move the vector's elements.
    auto tracedObject = [&](const std::string& name) -> TracedObject& {
        for (auto& o : objects_)
            if (o.name == name)
                return o;
        objects_.push_back({name, {}});
        return objects_.back();
    };
    for (auto& o : objects)
        tracedObject(o);
    auto& registry = engine::ComponentRegistry::global();
    for (auto& f : fields) {
        auto colon = f.find(':');
        // Searching from the colon on leaves dots in the object's name alone: "A.b:Body.mass"
        // splits into "A.b", "Body" and "mass".
        auto dot = f.find('.', colon);
        std::string object = f.substr(0, colon);
        std::string component = f.substr(colon + 1, dot - colon - 1);
        std::string field = f.substr(dot + 1);
        const engine::ComponentType* type = registry.find(component);
        if (!type) {
            error = "--trace-fields: '" + f + "': no component type named '" + component + "'";
            return false;
        }
        const engine::FieldInfo* info = type->field(field);
        if (!info) {
            error = "--trace-fields: '" + f + "': " + component + " has no field '" + field +
                    "' (it has:";
            // The message lists the fields that do exist, so a misspelt name can be corrected from
            // it.
            for (auto& known : type->fields())
                error += " " + known.name;
            error += ")";
            return false;
        }
        tracedObject(object).fields.push_back({component + "." + field, type, info});
    }
    // Truncation comes last, after all names are resolved, so a mistyped field does not wipe an
    // existing trace.
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write the trace '" + path + "'";
        return false;
    }
    return true;
}

// Builds the line from scratch without changing the writer. The ordered JSON type keeps keys as
// inserted, so lines have a stable layout that can be compared as text.
std::string TraceWriter::line() const {
    const engine::Time& t = engine_.time();
    ordered_json j;
    j["frame"] = t.frameCount;
    j["step"] = t.fixedStepCount;
    j["time"] = t.time;
    ordered_json objs = ordered_json::object();
    auto& registry = engine::ComponentRegistry::global();
    for (const TracedObject& wanted : objects_) {
        // An object that is not in the scene at the moment is written as null rather than left
        // out, so its key is present in each line.
        engine::SceneObject* o = engine_.scene().findIncludingInactive(wanted.name);
        if (!o) {
            objs[wanted.name] = nullptr;
            continue;
        }
        const engine::Transform& tr = o->transform();
        engine::Vec3 p = tr.position();
        ordered_json oj;
        oj["position"] = ordered_json::array({p.x, p.y, p.z});
        oj["rotation"] = tr.rotation();
        oj["active"] = o->activeInHierarchy();
        for (const TracedField& f : wanted.fields) {
            const engine::Component* found = nullptr;
            // Takes the first living component whose registered type is the requested one; further
            // ones of that type on the object are ignored. Without a match the field is null.
            for (auto& c : o->components())
                if (c->alive() && registry.typeOf(*c) == f.type) {
                    found = c.get();
                    break;
                }
            oj[f.label] = found ? fieldValue(*f.field, *found) : ordered_json(nullptr);
        }
        objs[wanted.name] = std::move(oj);
    }
    j["objects"] = std::move(objs);
    return j.dump();
}

void TraceWriter::write() {
    if (!out_.is_open())
        return;
    out_ << line() << '\n';
    // The flag is never cleared, so one failed write marks the whole trace as failed.
    if (!out_)
        failed_ = true;
}

void TraceWriter::afterStep() {
    if (every_ == TraceEvery::Step)
        write();
}

// Draws nothing; the call serves as the once-per-frame moment to write.
void TraceWriter::draw() {
    if (every_ == TraceEvery::Frame)
        write();
}

} // namespace app
