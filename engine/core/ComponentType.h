// The registry of component types and their field tables. Each component registers its
// name and its fields (name, type, range, note) once; the content loader, the checker,
// traces, the debug view and instantiation all read the same table.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;

enum class FieldKind : std::uint8_t {
    Bool,
    Int,
    Float,
    Vec2,
    Vec3,
    Color,
    String,
    Enum,         // stored as the C++ enum, written in content by name
    ObjectRef,    // Handle<SceneObject>: an object of the same file, or a template
    ComponentRef, // Handle<T> for a component type T
    AudioClip,    // AudioClipRef
    Array,        // std::vector of one of the kinds above
};

const char* fieldKindName(FieldKind k);

// The numbers a field can work with. The content checker refuses a value outside, naming
// the range; a vector field checks each part, an array field each element. The default
// takes every value the field's type holds.
struct FieldRange {
    double min = -FLT_MAX;
    double max = FLT_MAX;
    bool aboveMin = false; // min itself is outside (positive values)

    bool contains(double v) const { return (aboveMin ? v > min : v >= min) && v <= max; }
    // "from 0 to 1", "more than 0 and at most 10000".
    std::string text() const;

    static FieldRange between(double lo, double hi) { return {lo, hi, false}; }
    // A signed value of at most `limit` either way.
    static FieldRange finite(double limit) { return {-limit, limit, false}; }
    static FieldRange positive(double max) { return {0, max, true}; }
    static FieldRange nonNegative(double max) { return {0, max, false}; }
    // A whole number of things: 0 to max.
    static FieldRange count(int max) { return {0, static_cast<double>(max), false}; }
};

// Limits shared by many fields. Box2D works in metres and stays accurate for bodies of
// a few centimetres to a few hundred metres and worlds a few kilometres across; float
// positions lose their centimetres past that.
namespace fieldLimits {
inline constexpr double kDistance = 10000; // world units: positions, offsets, anchors
inline constexpr double kSize = 1000;      // world units: collider and sprite extents
inline constexpr double kMass = 10000;     // a fighter's parts weigh 0.1 to 3
inline constexpr double kSpeed = 10000;    // world units (or degrees) per second
inline constexpr double kAngle = 36000;    // degrees; rotations are not wrapped
inline constexpr double kSeconds = 3600;   // delays and lifetimes
inline constexpr int kSteps = 1000000;     // physics-step counters (about 5.5 hours)
inline constexpr double kForce = 1e6;      // forces, impulses, strengths
inline constexpr double kScale = 1000;     // transform scale either way, and its inverse
inline constexpr int kParticles = 100000;  // a particle system never holds more
} // namespace fieldLimits

// What the text of a string field names, when the checker can check it.
enum class FieldText : std::uint8_t {
    Any,
    // A file under the assets folder: relative, '/' between folders, no '.' or '..'
    // steps, no backslashes or ':' (empty: none).
    AssetPath,
};

// Describes the element of a field, or of an array field.
struct FieldValueInfo {
    FieldKind kind = FieldKind::Int;
    // ComponentRef: the referenced type, as a check and a name for messages.
    std::type_index target = typeid(void);
    bool (*accepts)(const Component*) = nullptr;
    // Enum: value names, indexed by the enum's integer value.
    std::vector<std::string> enumNames;
    // Int, Float, Vec2, Vec3: the numbers content may give.
    FieldRange range;
    // String: what the text names.
    FieldText text = FieldText::Any;
    // Handle-kind values: access to the handle inside the value.
    HandleBase* (*asHandle)(void* value) = nullptr;
    int (*getEnum)(const void* value) = nullptr;
    void (*setEnum)(void* value, int v) = nullptr;
};

struct FieldInfo {
    std::string name;
    std::string note;
    FieldValueInfo value;      // the field itself (kind Array for arrays)
    FieldValueInfo element;    // the element, for arrays
    std::ptrdiff_t offset = 0; // from the Component base of the object
    void (*copy)(void* dst, const void* src) = nullptr;
    // Arrays only.
    std::size_t (*arraySize)(const void* array) = nullptr;
    void (*arrayResize)(void* array, std::size_t n) = nullptr;
    void* (*arrayAt)(void* array, std::size_t i) = nullptr;

    void* in(Component& c) const { return reinterpret_cast<char*>(&c) + offset; }
    const void* in(const Component& c) const { return reinterpret_cast<const char*>(&c) + offset; }
};

class ComponentType {
public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* field(std::string_view name) const;
    std::unique_ptr<Component> create() const;
    // Copies every registered field from src to dst (same type).
    void copyFields(Component& dst, const Component& src) const;

private:
    friend class ComponentRegistry;
    template <class T> friend class FieldTable;
    std::string name_;
    std::type_index type_ = typeid(void);
    std::unique_ptr<Component> (*factory_)() = nullptr;
    std::vector<FieldInfo> fields_;
};

namespace detail {
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class M> FieldValueInfo describeValue(std::vector<std::string> enumNames = {}) {
    FieldValueInfo v;
    if constexpr (std::is_same_v<M, bool>)
        v.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int>) {
        v.kind = FieldKind::Int;
        v.range = FieldRange::between(INT_MIN, INT_MAX);
    } else if constexpr (std::is_same_v<M, float>)
        v.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<M, Vec2>)
        v.kind = FieldKind::Vec2;
    else if constexpr (std::is_same_v<M, Vec3>)
        v.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<M, Color>)
        v.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<M, std::string>)
        v.kind = FieldKind::String;
    else if constexpr (std::is_same_v<M, AudioClipRef>)
        v.kind = FieldKind::AudioClip;
    else if constexpr (std::is_enum_v<M>) {
        v.kind = FieldKind::Enum;
        v.enumNames = std::move(enumNames);
        v.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const M*>(p)); };
        v.setEnum = [](void* p, int e) { *static_cast<M*>(p) = static_cast<M>(e); };
    } else if constexpr (IsHandle<M>::value) {
        using T = typename IsHandle<M>::Target;
        v.kind = std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
        v.asHandle = [](void* p) -> HandleBase* { return static_cast<M*>(p); };
        if constexpr (!std::is_same_v<T, SceneObject>) {
            v.target = typeid(T);
            v.accepts = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        }
    } else {
        static_assert(sizeof(M) == 0, "this member type cannot be a registered field");
    }
    return v;
}
template <class M> constexpr bool isNumeric() {
    return std::is_same_v<M, int> || std::is_same_v<M, float> || std::is_same_v<M, Vec2> ||
           std::is_same_v<M, Vec3>;
}
template <class M> constexpr bool takesRange() {
    if constexpr (IsVector<M>::value)
        return isNumeric<typename IsVector<M>::Element>();
    else
        return isNumeric<M>();
}
template <class M> constexpr bool isText() {
    if constexpr (IsVector<M>::value)
        return std::is_same_v<typename IsVector<M>::Element, std::string>;
    else
        return std::is_same_v<M, std::string>;
}
} // namespace detail

// Builds the field table of component type T; handed to T::describe.
template <class T> class FieldTable {
public:
    explicit FieldTable(ComponentType& t) : type_(t) {}

    template <class M> FieldTable& field(std::string name, M T::*member, std::string note = {}) {
        return add(std::move(name), member, std::move(note), {});
    }
    // A number (or vector, or array of them) that content must give within `range`.
    template <class M>
    FieldTable& field(std::string name, M T::*member, FieldRange range, std::string note = {}) {
        static_assert(detail::takesRange<M>(), "only number fields take a range");
        add(std::move(name), member, std::move(note), {});
        FieldInfo& f = type_.fields_.back();
        (f.value.kind == FieldKind::Array ? f.element : f.value).range = range;
        return *this;
    }
    // A string (or array of strings) whose text names something the checker knows.
    template <class M>
    FieldTable& field(std::string name, M T::*member, FieldText text, std::string note = {}) {
        static_assert(detail::isText<M>(), "only string fields take a text kind");
        add(std::move(name), member, std::move(note), {});
        FieldInfo& f = type_.fields_.back();
        (f.value.kind == FieldKind::Array ? f.element : f.value).text = text;
        return *this;
    }
    template <class M>
    FieldTable& enumField(std::string name, M T::*member, std::vector<std::string> names,
                          std::string note = {}) {
        return add(std::move(name), member, std::move(note), std::move(names));
    }

private:
    template <class M>
    FieldTable& add(std::string name, M T::*member, std::string note,
                    std::vector<std::string> enumNames) {
        FieldInfo f;
        f.name = std::move(name);
        f.note = std::move(note);
        f.offset = offsetOf(member);
        f.copy = [](void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); };
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::Element;
            f.value.kind = FieldKind::Array;
            f.element = detail::describeValue<E>(std::move(enumNames));
            f.arraySize = [](const void* a) { return static_cast<const M*>(a)->size(); };
            f.arrayResize = [](void* a, std::size_t n) { static_cast<M*>(a)->resize(n); };
            f.arrayAt = [](void* a, std::size_t i) -> void* { return &(*static_cast<M*>(a))[i]; };
        } else {
            f.value = detail::describeValue<M>(std::move(enumNames));
        }
        type_.fields_.push_back(std::move(f));
        return *this;
    }

    // Every instance of T has the same layout, so a field is found at a fixed offset from
    // the Component base; it is measured once on a probe instance.
    template <class M> std::ptrdiff_t offsetOf(M T::*member) {
        if (!probe_)
            probe_ = std::make_unique<T>();
        const Component* base = probe_.get();
        return reinterpret_cast<const char*>(&(probe_.get()->*member)) -
               reinterpret_cast<const char*>(base);
    }

    ComponentType& type_;
    std::unique_ptr<T> probe_;
};

} // namespace engine

namespace engine {

// Every component type the process knows, by name and by C++ type.
class ComponentRegistry {
public:
    static ComponentRegistry& global();

    // Registers T under `name`; T::describe(FieldTable<T>&) lists its fields, when T has it.
    template <class T> ComponentType& add(std::string name) {
        if (auto* existing = find(typeid(T)))
            return *existing;
        auto t = std::make_unique<ComponentType>();
        t->name_ = std::move(name);
        t->type_ = typeid(T);
        t->factory_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (requires(FieldTable<T> & ft) { T::describe(ft); }) {
            FieldTable<T> table(*t);
            T::describe(table);
        }
        return insert(std::move(t));
    }

    const ComponentType* find(std::string_view name) const;
    ComponentType* find(std::type_index type) const;
    const ComponentType* typeOf(const Component& c) const;
    // Makes a component of a registered type, with its type recorded on it.
    std::unique_ptr<Component> create(const ComponentType& type) const;
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

private:
    ComponentType& insert(std::unique_ptr<ComponentType> t);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

} // namespace engine
