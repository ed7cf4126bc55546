/*
 * Looks up component types and builds components from the field tables that the header's templates
 * fill in. A type reaches the registry through insert, which indexes it by name and by C++ type;
 * create then runs its stored factory and records the type on the new component, so typeOf can
 * later answer without a lookup. Range texts and kind names serve messages.
 */
#include "engine/core/ComponentType.h"

#include <cstdio>

namespace engine {

namespace {
// 0.001, 10000, 1e+06: short, and exact for the limits fields use.
std::string number(double v) {
    // Whole values below 1e15 need at most 15 digits and a sign, so 32 bytes hold either format.
    char buf[32];
    // The range test comes first: converting a value past what long long holds is undefined.
    if (v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<long long>(v)))
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}
} // namespace

std::string FieldRange::text() const {
    if (aboveMin)
        return "more than " + number(min) + " and at most " + number(max);
    return "from " + number(min) + " to " + number(max);
}

const char* fieldKindName(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::Vec2:
        return "vector2";
    case FieldKind::Vec3:
        return "vector3";
    case FieldKind::Color:
        return "colour";
    case FieldKind::String:
        return "string";
    case FieldKind::Enum:
        return "enum";
    case FieldKind::ObjectRef:
        return "object reference";
    case FieldKind::ComponentRef:
        return "component reference";
    case FieldKind::AudioClip:
        return "audio clip";
    case FieldKind::Array:
        return "array";
    }
    return "?";
}

const FieldInfo* ComponentType::field(std::string_view name) const {
    for (auto& f : fields_)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::unique_ptr<Component> ComponentType::create() const {
    auto c = factory_();
    c->type_ = this;
    return c;
}

// Both components must be of this type, because the offsets were measured on it. Handles are
// copied as they are, so dst refers to the same targets as src.
void ComponentType::copyFields(Component& dst, const Component& src) const {
    for (auto& f : fields_)
        f.copy(f.in(dst), f.in(src));
}

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

ComponentType* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::typeOf(const Component& c) const {
    if (c.componentType())
        return c.componentType();
    // A component made without create has no recorded type, so its dynamic C++ type is looked up;
    // null means it was never registered.
    return find(std::type_index(typeid(c)));
}

std::unique_ptr<Component> ComponentRegistry::create(const ComponentType& type) const {
    return type.create();
}

ComponentType& ComponentRegistry::insert(std::unique_ptr<ComponentType> t) {
    // The maps hold plain pointers into types_. They survive growth of the vector, which moves the
    // unique_ptrs and not the types.
    ComponentType& ref = *t;
    byName_[ref.name_] = &ref;
    byType_[ref.type_] = &ref;
    types_.push_back(std::move(t));
    return ref;
}

} // namespace engine
