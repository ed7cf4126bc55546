// A content file after validation: its objects (instances of other templates already
// expanded), their components and field values, with every reference resolved. Built
// objects are made from this form; it never changes once loaded.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

// A resolved reference: nothing, an object (or one of its components) of the same file, or
// the root (or one of its components) of another template file.
struct ContentRef {
    enum class Kind : std::uint8_t { None, Local, Template };
    Kind kind = Kind::None;
    int node = -1;            // Local: index into ContentDocument::nodes
    int component = -1;       // index into the object's components; -1 for the object itself
    std::string templatePath; // Template: the file
    // Template component references that name the type: the root's first of that type
    // (else its first component that the field accepts).
    const ComponentType* componentType = nullptr;
};

struct ContentValue {
    FieldKind kind = FieldKind::Int;
    bool b = false;
    int i = 0; // Int, Enum
    float f = 0;
    Vec3 v;        // Vec2 (z unused), Vec3
    Color c;       // Color
    std::string s; // String, AudioClip
    ContentRef ref;
    std::vector<ContentValue> items; // Array
};

struct ContentField {
    const FieldInfo* info = nullptr;
    ContentValue value;
};

struct ContentComponent {
    const ComponentType* type = nullptr;
    bool enabled = true;
    std::vector<ContentField> fields; // only the fields the file sets, in the file's order
};

// A member added here is copied in FileParser::parseInstance too (member by member).
struct ContentNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};
    int parent = -1;
    int depth = 0;
    std::vector<int> children;

    // The object's components. The objects of a template instance share their template's
    // (a level holds many instances and overrides few of their objects) until something
    // writes to them: writableComponents() copies them first.
    const std::vector<ContentComponent>& components() const { return shared_ ? *shared_ : own_; }
    std::vector<ContentComponent>& writableComponents();
    // The node a local reference in components() names in this document: shared components
    // keep the node numbers of the file that wrote them.
    int localNode(const ContentRef& ref) const { return ref.node + refBase_; }
    // Shares the components of `from`, a node of a loaded document that outlives this one,
    // whose node 0 stands at `base` in this document.
    void shareComponents(const ContentNode& from, int base);

private:
    std::vector<ContentComponent> own_;
    const std::vector<ContentComponent>* shared_ = nullptr;
    int refBase_ = 0;
};

struct ContentDocument {
    enum class Kind : std::uint8_t { Template, Scene };
    std::string path;
    Kind kind = Kind::Template;
    bool ok = false;
    // Scenes: the number the engine loads it by and its name (the file name without
    // folder and extension).
    int sceneNumber = -1;
    std::string sceneName;
    std::vector<ContentNode> nodes; // depth first, parents before children
    std::vector<int> roots;         // a template has exactly one
    // Other template files this one refers to by a template reference.
    std::vector<std::string> templateRefs;

    // "Perso/Corps 2/Tete"
    std::string objectPath(int node) const;
};

} // namespace engine
