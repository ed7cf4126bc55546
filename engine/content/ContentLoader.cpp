#include "engine/content/ContentLoader.h"

#include "engine/content/ContentPrefetch.h"
#include "engine/content/JsonReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace engine {

using json = nlohmann::json;
using namespace std::string_view_literals;

ContentFileKind contentFileKind(std::string_view path) {
    if (!path.ends_with(".json"))
        return ContentFileKind::Other;
    if (path.starts_with("templates/") || path.starts_with("levels/"))
        return ContentFileKind::Template;
    if (path.starts_with("scenes/"))
        return ContentFileKind::Scene;
    return ContentFileKind::Other;
}

std::string ContentDocument::objectPath(int node) const {
    std::string p;
    for (int n = node; n >= 0 && n < static_cast<int>(nodes.size()); n = nodes[n].parent)
        p = p.empty() ? nodes[n].name : nodes[n].name + "/" + p;
    return p;
}

namespace {

void offsetRefs(ContentValue& v, int offset) {
    if (v.ref.kind == ContentRef::Kind::Local)
        v.ref.node += offset;
    for (auto& item : v.items)
        offsetRefs(item, offset);
}

} // namespace

void ContentNode::shareComponents(const ContentNode& from, int base) {
    shared_ = &from.components();
    refBase_ = from.refBase_ + base;
    own_.clear();
}

std::vector<ContentComponent>& ContentNode::writableComponents() {
    if (shared_) {
        own_ = *shared_;
        shared_ = nullptr;
        if (refBase_ != 0)
            for (auto& comp : own_)
                for (auto& f : comp.fields)
                    offsetRefs(f.value, refBase_);
        refBase_ = 0;
    }
    return own_;
}

namespace {

std::string describe(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return j.get<bool>() ? "true" : "false";
    case json::value_t::string: {
        const auto& s = j.get_ref<const std::string&>();
        return "the string \"" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\"";
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "the number " + j.dump();
    case json::value_t::array:
        return "an array of " + std::to_string(j.size());
    case json::value_t::object:
        return "an object";
    default:
        return "a binary value";
    }
}

std::string quoteList(const std::vector<std::string>& names, std::size_t max = 12) {
    std::string s;
    for (std::size_t i = 0; i < names.size() && i < max; ++i)
        s += (i ? ", " : "") + ("'" + names[i] + "'");
    if (names.size() > max)
        s += ", ...";
    return s;
}

bool asFloat(const json& j, float& out) {
    if (!j.is_number())
        return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return false;
    out = static_cast<float>(d);
    return true;
}

bool asInt(const json& j, int& out) {
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX))
            return false;
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
        if (i < INT_MIN || i > INT_MAX)
            return false;
        out = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < INT_MIN || d > INT_MAX)
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool isWhole(const json& j) {
    if (j.is_number_integer())
        return true;
    double d = j.get<double>();
    return std::isfinite(d) && d == std::floor(d);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseHexColor(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return false;
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0)
            return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
}

// "Name" or "Name[2]".
bool splitIndex(const std::string& text, std::string& name, int& index) {
    index = 0;
    auto open = text.find('[');
    if (open == std::string::npos) {
        name = text;
        return !name.empty();
    }
    if (text.back() != ']' || open + 2 > text.size() - 1)
        return false;
    name = text.substr(0, open);
    std::string digits = text.substr(open + 1, text.size() - open - 2);
    if (name.empty() || digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    index = std::stoi(digits);
    return true;
}

} // namespace

std::string numberProblem(const nlohmann::json& value, const FieldRange& range) {
    double d = value.get<double>();
    if (std::isfinite(d) && std::fabs(d) <= FLT_MAX && range.contains(d))
        return {};
    return "out of range: expected " + range.text() + ", got the number " + value.dump();
}

std::string checkAssetPath(std::string_view path) {
    if (path.find(':') != std::string_view::npos)
        return "asset paths cannot hold ':'";
    return checkContentPath(path);
}

// Parses one file into its document.
class FileParser {
public:
    FileParser(ContentLoader& loader, ContentDocument& doc) : loader_(loader), doc_(doc) {}

    void run();

private:
    struct Slot {
        int node = -1, component = -1, field = -1, item = -1;
    };
    struct PendingRef {
        Slot slot;
        const FieldValueInfo* info = nullptr;
        std::string refText, pointer, fieldLabel;
    };

    void error(const std::string& pointer, int node, const std::string& field,
               const std::string& message) {
        ContentError e;
        e.file = doc_.path;
        e.pointer = pointer;
        if (node >= 0)
            e.objectPath = doc_.objectPath(node);
        e.field = field;
        e.message = message;
        loader_.errors_.add(std::move(e));
    }
    // Views, not C strings: every key of every object is compared with the list, and a
    // view's length settles most comparisons without reading the text.
    bool checkKeys(const json& j, const std::string& ptr, int node,
                   std::initializer_list<std::string_view> allowed, const char* what) {
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (std::any_of(allowed.begin(), allowed.end(),
                            [&](std::string_view a) { return key == a; }))
                continue;
            std::vector<std::string> names(allowed.begin(), allowed.end());
            std::string hint = closestName(key, names);
            error(ptr + "/" + pointerToken(key), node, "",
                  "unknown key \"" + key + "\" in " + what +
                      (hint.empty() ? "; expected one of " + quoteList(names)
                                    : "; did you mean \"" + hint + "\"?"));
            ok = false;
        }
        return ok;
    }

    int parseNode(const json& j, const std::string& ptr, int parent);
    int parseInstance(const json& j, const std::string& ptr, int parent);
    int addNode(int parent, const std::string& ptr);
    void parseProperties(const json& j, const std::string& ptr, int node);
    void parseComponents(const json& j, const std::string& ptr, int node);
    void parseFields(const json& j, const std::string& ptr, int node, int comp);
    void parseOverrides(const json& j, const std::string& ptr, int root);
    // Reads a plain (reference-free) value that has no problem, reporting nothing; false
    // when the value needs the full path below.
    bool quickValue(const FieldInfo& f, const json& j, ContentValue& out);
    bool parseValue(const FieldValueInfo& info, const json& j, const std::string& ptr, int node,
                    const std::string& label, ContentValue& out, Slot slot);
    bool parseRef(const FieldValueInfo& info, const json& j, const std::string& ptr, int node,
                  const std::string& label, ContentValue& out, Slot slot);
    // Finds the object at `path` ("A/B/C") among `candidates` and their descendants.
    // `under` names the object whose children the candidates are, for messages.
    int findPath(const std::string& path, const std::vector<int>& candidates, int under,
                 std::string& why) const;
    void resolvePending();
    // Indexes every object by its parent and name, for findPath; valid while no object is
    // added (the references are resolved once the whole file is read).
    void indexChildren();
    ContentValue* slotValue(const Slot& s);
    int findComponent(int node, const std::string& refText, const FieldValueInfo* info,
                      std::string& why);

    ContentLoader& loader_;
    ContentDocument& doc_;
    std::vector<PendingRef> pending_;
    bool tooMany_ = false;
    bool quiet_ = false; // parseValue reports nothing (quickValue)

    struct ChildKey {
        int parent;
        std::string_view name;
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildKeyHash {
        std::size_t operator()(const ChildKey& k) const {
            return std::hash<std::string_view>()(k.name) * 31 + static_cast<std::size_t>(k.parent);
        }
    };
    struct ChildEntry {
        int first; // the first object of that name under that parent, in document order
        int count;
    };
    std::unordered_map<ChildKey, ChildEntry, ChildKeyHash> childIndex_;
    static constexpr std::size_t kMaxSuggestionSiblings = 1000;

    bool outOfRange(const std::string& ptr, int node, const std::string& label,
                    const std::string& why) {
        if (!quiet_)
            error(ptr, node, label, why);
        return false;
    }
};

void FileParser::run() {
    const std::string& path = doc_.path;
    std::optional<json> own;
    const json* value = nullptr;
    if (const PrefetchedFile* file = loader_.prefetch_ ? loader_.prefetch_->get(path) : nullptr) {
        if (!file->readable) {
            error("", -1, "", "cannot read the file: " + file->why);
            return;
        }
        loader_.errors_.append(file->errors);
        if (!file->value)
            return;
        value = &*file->value;
    } else {
        std::string why;
        auto text = loader_.source_.read(path, why);
        if (!text) {
            error("", -1, "", "cannot read the file: " + why);
            return;
        }
        own = parseContentJson(*text, path, loader_.errors_);
        if (!own)
            return;
        value = &*own;
    }
    const json& top = *value;
    if (!top.is_object()) {
        error("", -1, "", "expected an object at the top of the file, got " + describe(top));
        return;
    }
    if (doc_.kind == ContentDocument::Kind::Template) {
        checkKeys(top, "", -1, {"root", "note"}, "a template file");
        if (!top.contains("root"sv))
            error("", -1, "",
                  "a template file needs \"root\": the one object (or instance) it holds");
        else if (!top["root"].is_object())
            error("/root", -1, "", "expected an object, got " + describe(top["root"]));
        else
            parseNode(top["root"], "/root", -1);
    } else {
        checkKeys(top, "", -1, {"number", "objects", "note"}, "a scene file");
        if (auto it = top.find("number"sv); it != top.end()) {
            int n = -1;
            if (!asInt(*it, n) || n < 0 || n > 99)
                error("/number", -1, "",
                      "expected a scene number from 0 to 99 (0 is the menu, 1 the play scene), "
                      "got " +
                          describe(*it));
            else
                doc_.sceneNumber = n;
        }
        if (auto it = top.find("objects"sv); it == top.end()) {
            error("", -1, "", "a scene file needs \"objects\": the array of its top objects");
        } else if (!it->is_array()) {
            error("/objects", -1, "", "expected an array of objects, got " + describe(*it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i)
                parseNode((*it)[i], "/objects/" + std::to_string(i), -1);
        }
    }
    resolvePending();
}

int FileParser::addNode(int parent, const std::string& ptr) {
    if (doc_.nodes.size() >= ContentLoader::kMaxObjects) {
        if (!tooMany_)
            error(ptr, -1, "",
                  "the file holds more than " + std::to_string(ContentLoader::kMaxObjects) +
                      " objects");
        tooMany_ = true;
        return -1;
    }
    int index = static_cast<int>(doc_.nodes.size());
    ContentNode node;
    node.parent = parent;
    node.depth = parent >= 0 ? doc_.nodes[parent].depth + 1 : 0;
    doc_.nodes.push_back(std::move(node));
    if (parent >= 0)
        doc_.nodes[parent].children.push_back(index);
    else
        doc_.roots.push_back(index);
    if (doc_.nodes[index].depth == ContentLoader::kMaxDepth)
        error(ptr, parent, "",
              "objects are nested more than " + std::to_string(ContentLoader::kMaxDepth) +
                  " levels deep");
    return index;
}

int FileParser::parseNode(const json& j, const std::string& ptr, int parent) {
    if (!j.is_object()) {
        error(ptr, parent, "",
              "expected an object (a scene object or a template instance), got " + describe(j));
        return -1;
    }
    if (j.contains("instance"sv))
        return parseInstance(j, ptr, parent);
    checkKeys(j, ptr, parent,
              {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
               "children", "note"},
              "an object");
    int node = addNode(parent, ptr);
    if (node < 0)
        return -1;
    if (!j.contains("name"sv))
        error(ptr, parent, "name", "every object needs a \"name\"");
    parseProperties(j, ptr, node);
    if (auto it = j.find("components"sv); it != j.end())
        parseComponents(*it, ptr + "/components", node);
    if (auto it = j.find("children"sv); it != j.end()) {
        if (!it->is_array()) {
            error(ptr + "/children", node, "children",
                  "expected an array of objects, got " + describe(*it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i)
                parseNode((*it)[i], ptr + "/children/" + std::to_string(i), node);
        }
    }
    return node;
}

void FileParser::parseProperties(const json& j, const std::string& ptr, int node) {
    // A scale part of 0 collapses the object's colliders to nothing (Box2D refuses them) and
    // makes its transform impossible to invert; a negative part mirrors.
    static const FieldRange kPositionRange = FieldRange::finite(fieldLimits::kDistance);
    if (!j.is_object())
        return;
    // One pass over the members finds every property (a level has thousands of objects,
    // each a handful of members).
    const json *nameValue = nullptr, *tagValue = nullptr, *layerValue = nullptr,
               *activeValue = nullptr, *positionValue = nullptr, *scaleValue = nullptr,
               *rotationValue = nullptr;
    for (const auto& [key, value] : j.get_ref<const json::object_t&>()) {
        const json** slot = key == "name"sv       ? &nameValue
                            : key == "tag"sv      ? &tagValue
                            : key == "layer"sv    ? &layerValue
                            : key == "active"sv   ? &activeValue
                            : key == "position"sv ? &positionValue
                            : key == "scale"sv    ? &scaleValue
                            : key == "rotation"sv ? &rotationValue
                                                  : nullptr;
        if (slot)
            *slot = &value;
    }
    auto vec = [&](const char* key, const json* it, Vec3& out, float defaultZ, bool scale) {
        if (!it)
            return;
        float xyz[3] = {0, 0, defaultZ};
        bool ok = it->is_array() && (it->size() == 2 || it->size() == 3) &&
                  std::all_of(it->begin(), it->end(), [](const json& p) { return p.is_number(); });
        if (!ok) {
            error(ptr + "/" + key, node, key, "expected [x, y] or [x, y, z], got " + describe(*it));
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& part = (*it)[i];
            std::string why;
            if (scale) {
                double d = part.get<double>();
                if (std::fabs(d) < 1 / fieldLimits::kScale || !std::isfinite(d) ||
                    std::fabs(d) > fieldLimits::kScale)
                    why = "out of range: expected a size " +
                          FieldRange::between(1 / fieldLimits::kScale, fieldLimits::kScale).text() +
                          " (negative mirrors), got the number " + part.dump();
            } else {
                why = numberProblem(part, kPositionRange);
            }
            if (!why.empty()) {
                error(ptr + "/" + key + "/" + std::to_string(i), node, key,
                      why.append(" for ").append(1, "xyz"[i]));
                return;
            }
            xyz[i] = static_cast<float>(part.get<double>());
        }
        out = Vec3(xyz[0], xyz[1], xyz[2]);
    };
    ContentNode& n = doc_.nodes[node];
    if (const json* it = nameValue) {
        if (!it->is_string())
            error(ptr + "/name", node, "name", "expected a string, got " + describe(*it));
        else if (it->get_ref<const std::string&>().find_first_of("/:") != std::string::npos)
            error(ptr + "/name", node, "name",
                  "object names cannot hold '/' or ':' (they separate paths), got " +
                      describe(*it));
        else
            n.name = it->get<std::string>();
    }
    if (const json* it = tagValue) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            error(ptr + "/tag", node, "tag", "expected a non-empty string, got " + describe(*it));
        else
            n.tag = it->get<std::string>();
    }
    if (const json* it = layerValue) {
        const auto& names = loader_.options_.layerNames;
        int layer = -1;
        if (it->is_string()) {
            auto found = std::find(names.begin(), names.end(), it->get<std::string>());
            if (found != names.end() && !found->empty())
                layer = static_cast<int>(found - names.begin());
        } else if (!asInt(*it, layer) || layer > 31) {
            layer = -1;
        }
        if (layer < 0 || layer > 31) {
            std::vector<std::string> known;
            for (auto& s : names)
                if (!s.empty())
                    known.push_back(s);
            std::string hint = it->is_string() ? closestName(it->get<std::string>(), known) : "";
            error(ptr + "/layer", node, "layer",
                  "expected a layer number from 0 to 31" +
                      (known.empty() ? std::string() : " or a layer name") + ", got " +
                      describe(*it) + (hint.empty() ? "" : "; did you mean \"" + hint + "\"?"));
        } else {
            n.layer = layer;
        }
    }
    if (const json* it = activeValue) {
        if (!it->is_boolean())
            error(ptr + "/active", node, "active", "expected true or false, got " + describe(*it));
        else
            n.active = it->get<bool>();
    }
    vec("position", positionValue, n.position, 0, false);
    vec("scale", scaleValue, n.scale, 1, true);
    if (const json* it = rotationValue) {
        static const FieldRange kRotationRange = FieldRange::finite(fieldLimits::kAngle);
        if (!it->is_number())
            error(ptr + "/rotation", node, "rotation",
                  "expected an angle in degrees, got " + describe(*it));
        else if (std::string why = numberProblem(*it, kRotationRange); !why.empty())
            error(ptr + "/rotation", node, "rotation", why);
        else
            n.rotation = static_cast<float>(it->get<double>());
    }
}

void FileParser::parseComponents(const json& j, const std::string& ptr, int node) {
    if (!j.is_array()) {
        error(ptr, node, "components", "expected an array of components, got " + describe(j));
        return;
    }
    const auto& registry = ComponentRegistry::global();
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& c = j[i];
        std::string cp = ptr + "/" + std::to_string(i);
        if (!c.is_object()) {
            error(cp, node, "",
                  "expected a component {\"type\": ..., \"fields\": {...}}, got " + describe(c));
            continue;
        }
        checkKeys(c, cp, node, {"type", "enabled", "fields", "note"}, "a component");
        auto type = c.find("type"sv);
        if (type == c.end() || !type->is_string()) {
            error(cp + "/type", node, "",
                  "a component needs \"type\": the name of a registered component type");
            continue;
        }
        const std::string& name = type->get_ref<const std::string&>();
        const ComponentType* t = registry.find(name);
        if (!t) {
            std::vector<std::string> known;
            for (auto& rt : registry.types())
                known.push_back(rt->name());
            std::string hint = closestName(name, known);
            error(cp + "/type", node, "",
                  "unknown component type \"" + name + "\"" +
                      (hint.empty() ? "" : "; did you mean \"" + hint + "\"?"));
            continue;
        }
        ContentComponent comp;
        comp.type = t;
        if (auto en = c.find("enabled"sv); en != c.end()) {
            if (!en->is_boolean())
                error(cp + "/enabled", node, name + ".enabled",
                      "expected true or false, got " + describe(*en));
            else
                comp.enabled = en->get<bool>();
        }
        auto& comps = doc_.nodes[node].writableComponents();
        comps.push_back(std::move(comp));
        if (auto f = c.find("fields"sv); f != c.end())
            parseFields(*f, cp + "/fields", node, static_cast<int>(comps.size()) - 1);
    }
}

void FileParser::parseFields(const json& j, const std::string& ptr, int node, int comp) {
    // An override of an instance's object writes to its own copy of the components.
    auto& comps = doc_.nodes[node].writableComponents();
    const ComponentType& type = *comps[comp].type;
    if (!j.is_object()) {
        error(ptr, node, type.name(),
              "expected an object of field values {\"field\": value}, got " + describe(j));
        return;
    }
    auto& reserved = comps[comp].fields;
    reserved.reserve(reserved.size() + j.size());
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        const FieldInfo* f = type.field(key);
        if (!f) {
            std::string fp = ptr + "/" + pointerToken(key);
            std::string label = type.name() + "." + key;
            std::vector<std::string> known;
            for (auto& fi : type.fields())
                known.push_back(fi.name);
            std::string hint = closestName(key, known);
            error(fp, node, label,
                  "unknown field of " + type.name() +
                      (hint.empty() ? (known.empty() ? std::string(" (it has no fields)")
                                                     : "; its fields are " + quoteList(known))
                                    : "; did you mean \"" + hint + "\"?"));
            continue;
        }
        auto& fields = comps[comp].fields;
        // An override replaces what the template set.
        auto existing = std::find_if(fields.begin(), fields.end(),
                                     [&](const ContentField& cf) { return cf.info == f; });
        int index = static_cast<int>(existing - fields.begin());
        ContentValue v;
        Slot slot{node, comp, index, -1};
        auto store = [&] {
            if (existing == fields.end())
                fields.push_back({f, std::move(v)});
            else
                existing->value = std::move(v);
        };
        // Most values are plain and right: read them without building the pointer and the
        // label that only messages and references need.
        if (quickValue(*f, value, v)) {
            store();
            continue;
        }
        v = ContentValue();
        std::string fp = ptr + "/" + pointerToken(key);
        std::string label = type.name() + "." + key;
        if (f->value.kind == FieldKind::Array) {
            v.kind = FieldKind::Array;
            if (!value.is_array()) {
                error(fp, node, label,
                      std::string("expected an array of ") + fieldKindName(f->element.kind) +
                          " values, got " + describe(value));
                continue;
            }
            bool ok = true;
            v.items.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                slot.item = static_cast<int>(i);
                ok &= parseValue(f->element, value[i], fp + "/" + std::to_string(i), node,
                                 label + "[" + std::to_string(i) + "]", v.items[i], slot);
            }
            if (!ok)
                continue;
        } else if (!parseValue(f->value, value, fp, node, label, v, slot)) {
            continue;
        }
        store();
    }
}

bool FileParser::quickValue(const FieldInfo& f, const json& j, ContentValue& out) {
    auto isRef = [](FieldKind k) {
        return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef;
    };
    if (isRef(f.value.kind) || (f.value.kind == FieldKind::Array && isRef(f.element.kind)))
        return false;
    static const std::string none;
    quiet_ = true;
    bool ok = true;
    if (f.value.kind == FieldKind::Array) {
        out.kind = FieldKind::Array;
        ok = j.is_array();
        if (ok) {
            out.items.resize(j.size());
            for (std::size_t i = 0; i < j.size() && ok; ++i)
                ok = parseValue(f.element, j[i], none, -1, none, out.items[i], Slot{});
        }
    } else {
        ok = parseValue(f.value, j, none, -1, none, out, Slot{});
    }
    quiet_ = false;
    return ok;
}

bool FileParser::parseValue(const FieldValueInfo& info, const json& j, const std::string& ptr,
                            int node, const std::string& label, ContentValue& out, Slot slot) {
    out.kind = info.kind;
    auto fail = [&](const std::string& expected) {
        if (!quiet_)
            error(ptr, node, label, "expected " + expected + ", got " + describe(j));
        return false;
    };
    switch (info.kind) {
    case FieldKind::Bool:
        if (!j.is_boolean())
            return fail("true or false");
        out.b = j.get<bool>();
        return true;
    case FieldKind::Int:
        if (!j.is_number() || !isWhole(j))
            return fail("a whole number (int)");
        if (std::string why = numberProblem(j, info.range); !why.empty())
            return outOfRange(ptr, node, label, why);
        asInt(j, out.i);
        return true;
    case FieldKind::Float:
        if (!j.is_number())
            return fail("a number (float)");
        if (std::string why = numberProblem(j, info.range); !why.empty())
            return outOfRange(ptr, node, label, why);
        out.f = static_cast<float>(j.get<double>());
        return true;
    case FieldKind::Vec2:
    case FieldKind::Vec3: {
        bool three = info.kind == FieldKind::Vec3;
        if (!j.is_array() || !(j.size() == 2 || (three && j.size() == 3)) ||
            !std::all_of(j.begin(), j.end(), [](const json& p) { return p.is_number(); }))
            return fail(three ? "[x, y] or [x, y, z]" : "[x, y]");
        float* parts[3] = {&out.v.x, &out.v.y, &out.v.z};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (std::string why = numberProblem(j[i], info.range); !why.empty())
                return outOfRange(ptr.empty() ? ptr : ptr + "/" + std::to_string(i), node, label,
                                  why.append(" for ").append(1, "xyz"[i]));
            *parts[i] = static_cast<float>(j[i].get<double>());
        }
        return true;
    }
    case FieldKind::Color: {
        const char* expected = "a colour [r, g, b] or [r, g, b, a] with each part from 0 to 1, "
                               "or \"#rrggbb\" or \"#rrggbbaa\"";
        if (j.is_string()) {
            if (!parseHexColor(j.get<std::string>(), out.c))
                return fail(expected);
            return true;
        }
        float ch[4] = {1, 1, 1, 1};
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            return fail(expected);
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!asFloat(j[i], ch[i]) || ch[i] < 0 || ch[i] > 1)
                return fail(expected);
        out.c = Color(ch[0], ch[1], ch[2], ch[3]);
        return true;
    }
    case FieldKind::String:
        if (!j.is_string())
            return fail("a string");
        out.s = j.get<std::string>();
        if (info.text == FieldText::AssetPath && !out.s.empty()) {
            if (std::string bad = checkAssetPath(out.s); !bad.empty()) {
                if (!quiet_)
                    error(ptr, node, label, "bad asset path \"" + out.s + "\": " + bad);
                return false;
            }
        }
        return true;
    case FieldKind::Enum: {
        auto& names = info.enumNames;
        if (j.is_string()) {
            auto it = std::find(names.begin(), names.end(), j.get<std::string>());
            if (it != names.end()) {
                out.i = static_cast<int>(it - names.begin());
                return true;
            }
        }
        return fail("one of " + quoteList(names, 40));
    }
    case FieldKind::AudioClip: {
        if (j.is_null())
            return true;
        if (!j.is_string())
            return fail("the name of an audio clip");
        out.s = j.get<std::string>();
        const ClipResolver* clips = loader_.options_.clips;
        if (!out.s.empty() && clips && clips->complete() && !clips->resolve(out.s))
            return fail("the name of a known audio clip");
        return true;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        return parseRef(info, j, ptr, node, label, out, slot);
    case FieldKind::Array: {
        // Only reached for the field itself; `info` is then FieldInfo::value.
        return false;
    }
    }
    return false;
}

bool FileParser::parseRef(const FieldValueInfo& info, const json& j, const std::string& ptr,
                          int node, const std::string& label, ContentValue& out, Slot slot) {
    bool component = info.kind == FieldKind::ComponentRef;
    const char* expected = component
                               ? "a component reference: \"Object/Path\", \"Object/Path:Type\", "
                                 "{\"template\": \"templates/file.json\"} or null"
                               : "an object reference: \"Object/Path\", "
                                 "{\"template\": \"templates/file.json\"} or null";
    if (j.is_null())
        return true;
    if (j.is_string()) {
        pending_.push_back({slot, &info, j.get<std::string>(), ptr, label});
        return true;
    }
    if (!j.is_object() || !j.contains("template"sv)) {
        error(ptr, node, label, std::string("expected ") + expected + ", got " + describe(j));
        return false;
    }
    checkKeys(j, ptr, node,
              component ? std::initializer_list<std::string_view>{"template", "component"}
                        : std::initializer_list<std::string_view>{"template"},
              "a template reference");
    const json& t = j["template"];
    if (!t.is_string()) {
        error(ptr + "/template", node, label,
              "expected the path of a template file, got " + describe(t));
        return false;
    }
    std::string path = t.get<std::string>();
    if (std::string bad = checkContentPath(path); !bad.empty()) {
        error(ptr + "/template", node, label, "bad template path \"" + path + "\": " + bad);
        return false;
    }
    if (contentFileKind(path) != ContentFileKind::Template) {
        error(ptr + "/template", node, label,
              "\"" + path + "\" is not a template file (templates/*.json or levels/*.json)");
        return false;
    }
    const ComponentType* named = nullptr;
    if (auto c = j.find("component"sv); component && c != j.end()) {
        if (c->is_string())
            named = ComponentRegistry::global().find(c->get<std::string>());
        if (!named) {
            error(ptr + "/component", node, label,
                  "expected the name of a registered component type, got " + describe(*c));
            return false;
        }
    }
    out.ref.kind = ContentRef::Kind::Template;
    out.ref.templatePath = path;
    out.ref.componentType = named;
    if (std::find(doc_.templateRefs.begin(), doc_.templateRefs.end(), path) ==
        doc_.templateRefs.end())
        doc_.templateRefs.push_back(path);
    loader_.uses_[doc_.path].push_back({path, ptr, false});
    loader_.templateChecks_.push_back(
        {doc_.path, ptr, doc_.objectPath(node), label, path, named, &info});
    return true;
}

int FileParser::parseInstance(const json& j, const std::string& ptr, int parent) {
    checkKeys(j, ptr, parent,
              {"instance", "name", "tag", "layer", "active", "position", "rotation", "scale",
               "overrides", "note"},
              "a template instance");
    const json& t = j["instance"];
    if (!t.is_string()) {
        error(ptr + "/instance", parent, "",
              "expected the path of a template file, got " + describe(t));
        return -1;
    }
    std::string path = t.get<std::string>();
    if (std::string bad = checkContentPath(path); !bad.empty()) {
        error(ptr + "/instance", parent, "", "bad template path \"" + path + "\": " + bad);
        return -1;
    }
    if (contentFileKind(path) != ContentFileKind::Template) {
        error(ptr + "/instance", parent, "",
              "\"" + path + "\" is not a template file (templates/*.json or levels/*.json)");
        return -1;
    }
    auto& loading = loader_.loading_;
    if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
        std::string chain;
        auto from = std::find(loading.begin(), loading.end(), path);
        for (auto it = from; it != loading.end(); ++it)
            chain += *it + " -> ";
        error(ptr + "/instance", parent, "",
              "the template instance includes itself: " + chain + path);
        return -1;
    }
    loader_.uses_[doc_.path].push_back({path, ptr, true});
    const ContentDocument& tpl = loader_.load(path);
    if (!tpl.ok || tpl.nodes.empty()) {
        error(ptr + "/instance", parent, "",
              "the template \"" + path + "\" has problems (listed under that file)");
        return -1;
    }
    if (doc_.nodes.size() + tpl.nodes.size() > ContentLoader::kMaxObjects) {
        if (!tooMany_)
            error(ptr, parent, "",
                  "the file holds more than " + std::to_string(ContentLoader::kMaxObjects) +
                      " objects");
        tooMany_ = true;
        return -1;
    }
    int base = static_cast<int>(doc_.nodes.size());
    int depth = parent >= 0 ? doc_.nodes[parent].depth + 1 : 0;
    for (std::size_t i = 0; i < tpl.nodes.size(); ++i) {
        // Member by member, written where the instance stands (instances make most of the
        // nodes of a level); the components stay the template's until overridden.
        const ContentNode& from = tpl.nodes[i];
        ContentNode& n = doc_.nodes.emplace_back();
        n.name = from.name;
        n.tag = from.tag;
        n.layer = from.layer;
        n.active = from.active;
        n.position = from.position;
        n.rotation = from.rotation;
        n.scale = from.scale;
        n.depth = from.depth + depth;
        n.parent = i == 0 ? parent : from.parent + base;
        n.children = from.children;
        for (int& c : n.children)
            c += base;
        n.shareComponents(from, base);
    }
    if (parent >= 0)
        doc_.nodes[parent].children.push_back(base);
    else
        doc_.roots.push_back(base);
    for (std::size_t i = 0; i < tpl.nodes.size(); ++i)
        if (tpl.nodes[i].depth + depth >= ContentLoader::kMaxDepth) {
            error(ptr, parent, "",
                  "objects are nested more than " + std::to_string(ContentLoader::kMaxDepth) +
                      " levels deep");
            break;
        }
    parseProperties(j, ptr, base);
    if (auto it = j.find("overrides"sv); it != j.end())
        parseOverrides(*it, ptr + "/overrides", base);
    return base;
}

void FileParser::parseOverrides(const json& j, const std::string& ptr, int root) {
    if (!j.is_object()) {
        error(ptr, root, "",
              "expected an object {\"Object/Path\": {...}, \"Object/Path:Type\": {...}}, got " +
                  describe(j));
        return;
    }
    // Paths name the template's objects as they are before any of these overrides (one
    // of them may rename an object another one names).
    struct Target {
        std::string key;
        const json* value;
        int node;
    };
    std::vector<Target> targets;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        std::string objectPart = key.substr(0, key.find(':'));
        int node = root;
        if (!objectPart.empty()) {
            std::string why;
            node = findPath(objectPart, doc_.nodes[root].children, root, why);
            if (node < 0) {
                error(ptr + "/" + pointerToken(key), root, "",
                      "override of \"" + key + "\": " + why);
                continue;
            }
        }
        targets.push_back({key, &value, node});
    }
    for (const Target& t : targets) {
        const std::string& key = t.key;
        const json& value = *t.value;
        int node = t.node;
        std::string op = ptr + "/" + pointerToken(key);
        auto colon = key.find(':');
        if (!value.is_object()) {
            error(op, node, "", "expected an object of values, got " + describe(value));
            continue;
        }
        if (colon == std::string::npos) {
            if (node == root) {
                error(op, root, "",
                      "set the instance root's name and transform on the instance itself");
                continue;
            }
            checkKeys(value, op, node,
                      {"name", "tag", "layer", "active", "position", "rotation", "scale"},
                      "an object override");
            parseProperties(value, op, node);
            continue;
        }
        std::string why;
        int comp = findComponent(node, key.substr(colon + 1), nullptr, why);
        if (comp < 0) {
            error(op, node, "", "override of \"" + key + "\": " + why);
            continue;
        }
        parseFields(value, op, node, comp);
    }
}

int FileParser::findPath(const std::string& path, const std::vector<int>& candidates, int under,
                         std::string& why) const {
    const std::vector<int>* level = &candidates;
    int found = under;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('/', start);
        std::string_view step = std::string_view(path).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        int match = -1, count = 0;
        if (!childIndex_.empty()) {
            // A file of many objects with many references would scan every sibling for
            // every step of every reference.
            if (auto it = childIndex_.find(ChildKey{found, step}); it != childIndex_.end()) {
                match = it->second.first;
                count = it->second.count;
            }
        } else {
            for (int c : *level) {
                if (doc_.nodes[c].name == step) {
                    if (match < 0)
                        match = c;
                    ++count;
                }
            }
        }
        if (count != 1) {
            std::string where =
                found < 0 ? std::string("at the top") : "under '" + doc_.objectPath(found) + "'";
            if (count > 1) {
                why = "the path is ambiguous: " + std::to_string(count) + " objects named '" +
                      std::string(step) + "' " + where;
                return -1;
            }
            // A suggestion compares the name with every sibling: only among a few.
            std::string hint;
            if (level->size() <= kMaxSuggestionSiblings) {
                std::vector<std::string> names;
                for (int c : *level)
                    names.push_back(doc_.nodes[c].name);
                hint = closestName(std::string(step), names);
            }
            why = "no object named '" + std::string(step) + "' " + where +
                  (hint.empty() ? "" : "; did you mean '" + hint + "'?");
            return -1;
        }
        found = match;
        if (end == std::string::npos)
            return found;
        level = &doc_.nodes[found].children;
        start = end + 1;
    }
}

void FileParser::indexChildren() {
    childIndex_.clear();
    childIndex_.reserve(doc_.nodes.size());
    for (std::size_t i = 0; i < doc_.nodes.size(); ++i) {
        const ContentNode& n = doc_.nodes[i];
        auto [it, fresh] =
            childIndex_.try_emplace(ChildKey{n.parent, n.name}, ChildEntry{static_cast<int>(i), 0});
        ++it->second.count;
        (void)fresh;
    }
}

int FileParser::findComponent(int node, const std::string& refText, const FieldValueInfo* info,
                              std::string& why) {
    const auto& comps = doc_.nodes[node].components();
    const ComponentType* type = nullptr;
    int index = 0;
    if (!refText.empty()) {
        std::string name;
        if (!splitIndex(refText, name, index)) {
            why = "expected \"Type\" or \"Type[n]\" after ':', got \"" + refText + "\"";
            return -1;
        }
        type = ComponentRegistry::global().find(name);
        if (!type) {
            why = "unknown component type \"" + name + "\"";
            return -1;
        }
        if (info && !info->accepts(loader_.probe(*type))) {
            const ComponentType* want = ComponentRegistry::global().find(info->target);
            why = "wrong component type: the field takes " +
                  (want ? "a " + want->name() : std::string("another type of component")) +
                  ", not a " + type->name();
            return -1;
        }
    }
    int seen = 0;
    std::vector<std::string> present;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        present.push_back(comps[i].type->name());
        bool match = type ? comps[i].type == type : info->accepts(loader_.probe(*comps[i].type));
        if (match && seen++ == index)
            return static_cast<int>(i);
    }
    std::string wanted;
    if (type)
        wanted = "a " + type->name();
    else if (const ComponentType* want = ComponentRegistry::global().find(info->target))
        wanted = "a " + want->name();
    else
        wanted = "a component of the field's type";
    why = "'" + doc_.objectPath(node) + "' has " +
          (seen > 0 ? std::to_string(seen) + " of " + wanted.substr(2) + ", not " +
                          std::to_string(index + 1)
                    : "no " + wanted.substr(2)) +
          (present.empty() ? " (it has no components)" : " (it has " + quoteList(present) + ")");
    return -1;
}

ContentValue* FileParser::slotValue(const Slot& s) {
    auto& fields = doc_.nodes[s.node].writableComponents()[s.component].fields;
    if (s.field < 0 || s.field >= static_cast<int>(fields.size()))
        return nullptr;
    ContentValue* v = &fields[s.field].value;
    if (s.item >= 0)
        v = s.item < static_cast<int>(v->items.size()) ? &v->items[s.item] : nullptr;
    return v;
}

void FileParser::resolvePending() {
    if (!pending_.empty())
        indexChildren();
    for (auto& p : pending_) {
        ContentValue* v = slotValue(p.slot);
        if (!v)
            continue;
        bool component = p.info->kind == FieldKind::ComponentRef;
        auto colon = p.refText.find(':');
        std::string objectPart = p.refText.substr(0, colon);
        std::string why;
        if (objectPart.empty()) {
            error(p.pointer, p.slot.node, p.fieldLabel,
                  "expected the path of an object of this file (\"Object/Child\"), got \"" +
                      p.refText + "\"");
            continue;
        }
        if (!component && colon != std::string::npos) {
            error(p.pointer, p.slot.node, p.fieldLabel,
                  "an object reference names an object, not a component: write \"" + objectPart +
                      "\"");
            continue;
        }
        int node = findPath(objectPart, doc_.roots, -1, why);
        if (node < 0) {
            error(p.pointer, p.slot.node, p.fieldLabel,
                  "the reference \"" + p.refText + "\" points nowhere: " + why);
            continue;
        }
        int comp = -1;
        if (component) {
            std::string refText = colon == std::string::npos ? "" : p.refText.substr(colon + 1);
            comp = findComponent(node, refText, p.info, why);
            if (comp < 0) {
                error(p.pointer, p.slot.node, p.fieldLabel,
                      "the reference \"" + p.refText + "\": " + why);
                continue;
            }
        }
        v->ref.kind = ContentRef::Kind::Local;
        v->ref.node = node;
        v->ref.component = comp;
    }
    pending_.clear();
    childIndex_.clear();
}

// ---- ContentLoader

ContentLoader::ContentLoader(const ContentSource& source, ContentOptions options,
                             ContentErrors& errors)
    : source_(source), options_(std::move(options)), errors_(errors) {}

ContentLoader::~ContentLoader() = default;

const Component* ContentLoader::probe(const ComponentType& type) {
    auto& p = probes_[&type];
    if (!p)
        p = type.create();
    return p.get();
}

const ContentDocument& ContentLoader::load(const std::string& path) {
    if (auto it = docs_.find(path); it != docs_.end())
        return *it->second;
    auto owned = std::make_unique<ContentDocument>();
    ContentDocument& doc = *owned;
    docs_[path] = std::move(owned);
    doc.path = path;
    doc.kind = contentFileKind(path) == ContentFileKind::Scene ? ContentDocument::Kind::Scene
                                                               : ContentDocument::Kind::Template;
    if (doc.kind == ContentDocument::Kind::Scene) {
        auto slash = path.rfind('/');
        doc.sceneName = path.substr(slash + 1, path.size() - slash - 1 - 5);
    }
    std::size_t before = errors_.countFor(path);
    loading_.push_back(path);
    FileParser(*this, doc).run();
    loading_.pop_back();
    doc.ok = errors_.countFor(path) == before;
    if (doc.kind == ContentDocument::Kind::Template && doc.ok && doc.roots.size() != 1)
        doc.ok = false; // reported already: a template without its root
    return doc;
}

void ContentLoader::finish() {
    // References to other templates: the file must load without problems and hold the
    // component.
    for (std::size_t i = 0; i < templateChecks_.size(); ++i) {
        TemplateRefCheck check = templateChecks_[i];
        const ContentDocument& target = load(check.target);
        ContentError e;
        e.file = check.from;
        e.pointer = check.pointer;
        e.objectPath = check.objectPath;
        e.field = check.field;
        if (!target.ok) {
            e.message =
                "the template \"" + check.target + "\" " +
                (target.nodes.empty() ? std::string("cannot be loaded (see its own problems)")
                                      : std::string("has problems (listed under that file)"));
        } else if (check.info->kind == FieldKind::ComponentRef) {
            bool found = false;
            for (auto& c : target.nodes[0].components())
                if (check.component ? c.type == check.component
                                    : check.info->accepts(probe(*c.type)))
                    found = true;
            if (found)
                continue;
            e.message = "the root of \"" + check.target + "\" has no " +
                        (check.component ? check.component->name()
                                         : std::string("component of the field's type"));
        } else {
            continue;
        }
        errors_.add(std::move(e));
        docs_[check.from]->ok = false;
    }
    templateChecks_.clear();
    // A file that uses a file with problems cannot be built either.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [path, doc] : docs_) {
            if (!doc->ok)
                continue;
            for (const Use& use : uses_[path]) {
                auto it = docs_.find(use.path);
                if (it != docs_.end() && it->second->ok)
                    continue;
                errors_.add(
                    {path, use.pointer, "", "",
                     "the template \"" + use.path + "\" has problems (listed under that file)"});
                doc->ok = false;
                changed = true;
                break;
            }
        }
    }
}

} // namespace engine
