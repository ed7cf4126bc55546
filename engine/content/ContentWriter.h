// Writes live objects and field values back in the content format, from the same field
// tables the loader reads: for traces, the debug view, tools and tests.
#pragma once

#include "engine/core/ComponentType.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {

class ContentLibrary;
class SceneObject;

// How a reference is written; gets the target (never null).
using RefWriter = std::function<nlohmann::json(const Object& target)>;

// "Root/Child" for an object; "Root/Child:Type" or "Root/Child:Type[1]" for a component.
std::string referencePath(const Object& target);

// A field's value as content would write it; references through `refs` (default:
// referencePath), empty references as null.
nlohmann::json fieldToJson(const FieldInfo& field, const Component& component,
                           const RefWriter& refs = {});

// An object and its subtree, every registered field of every component included.
// References into the subtree are written as paths from `root`; references to a template
// of `library` as {"template": path}; any other as its path in its own scene.
nlohmann::json writeObject(const SceneObject& root, const ContentLibrary* library = nullptr);

} // namespace engine
