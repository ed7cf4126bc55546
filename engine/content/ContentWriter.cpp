/*
 * Turns live objects into JSON by walking the registered field tables. writeObject builds one
 * function that words references relative to its root and passes it to writeTree, which recurses
 * through the children and sends each field to fieldToJson. That splits arrays and leaves single
 * values to valueToJson, which calls the function back for each handle that has a target. Without
 * such a function, references are written by referencePath, as full paths from the scene root.
 */
#include "engine/content/ContentWriter.h"

#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Climbs the parents, putting each name in front, and stops once the name of `top` is added. For
// Root/Arm/Hand with `top` at Arm the result is "Arm/Hand"; a null `top` gives the whole path.
std::string pathFrom(const SceneObject& obj, const SceneObject* top) {
    std::string p = obj.name();
    if (&obj == top)
        return p;
    for (const SceneObject* o = obj.parent(); o; o = o->parent()) {
        p = o->name() + "/" + p;
        if (o == top)
            break;
    }
    return p;
}

std::string componentSuffix(const Component& c) {
    const ComponentType* type = ComponentRegistry::global().typeOf(c);
    std::string name = type ? type->name() : "?";
    int index = 0;
    // Counts the components of the same type that come before this one. The first gets no index,
    // so two of type Light on one object end in ":Light" and ":Light[1]".
    for (auto& other : c.object().components()) {
        if (other.get() == &c)
            break;
        if (ComponentRegistry::global().typeOf(*other) == type)
            ++index;
    }
    return ":" + name + (index ? "[" + std::to_string(index) + "]" : "");
}

json valueToJson(const FieldValueInfo& info, const void* p, const RefWriter& refs) {
    switch (info.kind) {
    case FieldKind::Bool:
        return *static_cast<const bool*>(p);
    case FieldKind::Int:
        return *static_cast<const int*>(p);
    case FieldKind::Float:
        return *static_cast<const float*>(p);
    case FieldKind::Vec2: {
        auto v = *static_cast<const Vec2*>(p);
        return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
        auto v = *static_cast<const Vec3*>(p);
        return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Color: {
        auto c = *static_cast<const Color*>(p);
        return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::String:
        return *static_cast<const std::string*>(p);
    case FieldKind::Enum: {
        int e = info.getEnum(p);
        // A value with no name is written as its number: with three names, 0 to 2 give names,
        // while 3 or -1 stay numeric.
        if (e >= 0 && e < static_cast<int>(info.enumNames.size()))
            return info.enumNames[e];
        return e;
    }
    case FieldKind::AudioClip: {
        auto& clip = *static_cast<const AudioClipRef*>(p);
        return clip.name.empty() ? json(nullptr) : json(clip.name);
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
        // The handle accessor takes a mutable pointer; it only reads here.
        const Object* target = info.asHandle(const_cast<void*>(p))->rawObject();
        if (!target)
            return nullptr;
        // An empty std::function throws when called, so it is tested first.
        return refs ? refs(*target) : json(referencePath(*target));
    }
    case FieldKind::Array:
        break;
    }
    return nullptr;
}

} // namespace

std::string referencePath(const Object& target) {
    if (auto* obj = dynamic_cast<const SceneObject*>(&target))
        return pathFrom(*obj, nullptr);
    // Whatever is not a SceneObject is taken to be a Component; the cast does not check it.
    auto& c = static_cast<const Component&>(target);
    return pathFrom(c.object(), nullptr) + componentSuffix(c);
}

json fieldToJson(const FieldInfo& field, const Component& component, const RefWriter& refs) {
    const void* p = field.in(component);
    if (field.value.kind != FieldKind::Array)
        return valueToJson(field.value, p, refs);
    json out = json::array();
    void* mutableArray = const_cast<void*>(p); // arrayAt is only read through here
    for (std::size_t i = 0, n = field.arraySize(p); i < n; ++i)
        out.push_back(valueToJson(field.element, field.arrayAt(mutableArray, i), refs));
    return out;
}

namespace {

json writeTree(const SceneObject& obj, const RefWriter& refs) {
    json j;
    j["name"] = obj.name();
    j["tag"] = obj.tag();
    j["layer"] = obj.layer();
    j["active"] = obj.activeSelf();
    const Transform& t = obj.transform();
    j["position"] = {t.localPosition().x, t.localPosition().y, t.localPosition().z};
    j["rotation"] = t.localRotation();
    j["scale"] = {t.localScale().x, t.localScale().y, t.localScale().z};
    json comps = json::array();
    for (auto& c : obj.components()) {
        if (!c->alive())
            continue;
        const ComponentType* type = ComponentRegistry::global().typeOf(*c);
        json cj;
        cj["type"] = type ? type->name() : "?";
        cj["enabled"] = c->enabled();
        json fields = json::object();
        // A component without a registered type has no field table: its type is written as "?" and
        // its fields as an empty object.
        if (type)
            for (const FieldInfo& f : type->fields())
                fields[f.name] = fieldToJson(f, *c, refs);
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    json children = json::array();
    for (const SceneObject* child : obj.children())
        if (!child->destroyed())
            children.push_back(writeTree(*child, refs));
    j["children"] = std::move(children);
    return j;
}

} // namespace

json writeObject(const SceneObject& root, const ContentLibrary* library) {
    RefWriter refs = [&](const Object& target) -> json {
        const SceneObject* obj = dynamic_cast<const SceneObject*>(&target);
        const Component* comp = obj ? nullptr : static_cast<const Component*>(&target);
        if (comp)
            obj = &comp->object();
        // Tested first, so a target inside the subtree is written from `root` even when `root` has
        // parents: for Fleet/Ship/Gun written from Ship, "Ship/Gun".
        if (obj == &root || obj->isDescendantOf(root))
            return pathFrom(*obj, &root) + (comp ? componentSuffix(*comp) : "");
        // Only a template's top object, or a component on it, takes this form; an object deeper in
        // a template falls through to its plain path.
        if (library && !obj->parent() && &obj->scene() == &library->templateScene()) {
            if (const std::string* path = library->templatePathOf(*obj)) {
                json t = {{"template", *path}};
                // Drops the leading colon: ":Light[1]" becomes "Light[1]".
                if (comp)
                    t["component"] = componentSuffix(*comp).substr(1);
                return t;
            }
        }
        return referencePath(target);
    };
    return writeTree(root, refs);
}

} // namespace engine
