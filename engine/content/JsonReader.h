// Parses the text of a content file into a JSON value, reporting malformed JSON with its
// line and column, keys written twice in one object (the second would silently win) and
// nesting deeper than content ever needs.
#pragma once

#include "engine/content/ContentError.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace engine {

// Containers nested deeper than this are refused (the loader walks the tree recursively).
inline constexpr int kMaxJsonDepth = 200;

// Returns the value, or nullopt after adding the problems to `errors` (under `file`).
std::optional<nlohmann::json> parseContentJson(const std::string& text, const std::string& file,
                                               ContentErrors& errors);

} // namespace engine
