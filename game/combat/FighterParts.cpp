#include "game/combat/FighterParts.h"

namespace game {

namespace {

const engine::FieldInfo* fieldOfKind(engine::Component& c, std::string_view field,
                                     engine::FieldKind kind) {
    const engine::ComponentType* type = engine::ComponentRegistry::global().typeOf(c);
    if (!type)
        return nullptr;
    const engine::FieldInfo* f = type->field(field);
    return f && f->value.kind == kind ? f : nullptr;
}

template <class T>
bool setField(engine::Component& c, std::string_view field, engine::FieldKind kind, T value) {
    const engine::FieldInfo* f = fieldOfKind(c, field, kind);
    if (!f)
        return false;
    *static_cast<T*>(f->in(c)) = value;
    return true;
}

} // namespace

engine::Component* componentNamed(const engine::SceneObject& obj, std::string_view typeName) {
    auto& registry = engine::ComponentRegistry::global();
    for (const auto& c : obj.components()) {
        if (!c->alive())
            continue;
        const engine::ComponentType* t = c->componentType();
        if (!t)
            t = registry.typeOf(*c);
        if (t && t->name() == typeName)
            return c.get();
    }
    return nullptr;
}

engine::Component* componentNamedInChildren(const engine::SceneObject& obj,
                                            std::string_view typeName) {
    if (engine::Component* c = componentNamed(obj, typeName))
        return c;
    for (const engine::SceneObject* child : obj.children())
        if (engine::Component* c = componentNamedInChildren(*child, typeName))
            return c;
    return nullptr;
}

bool setFieldByName(engine::Component& c, std::string_view field, float value) {
    return setField(c, field, engine::FieldKind::Float, value);
}

bool setFieldByName(engine::Component& c, std::string_view field, int value) {
    return setField(c, field, engine::FieldKind::Int, value);
}

bool setFieldByName(engine::Component& c, std::string_view field, bool value) {
    return setField(c, field, engine::FieldKind::Bool, value);
}

void fighterBodies(engine::SceneObject& fighter, std::vector<engine::RigidBody*>& out) {
    fighter.getComponentsInChildren<engine::RigidBody>(out, true);
}

} // namespace game
