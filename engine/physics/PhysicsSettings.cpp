/*
 * Turns JSON text into physics settings and gathers the problems it finds as it goes. Loading a
 * path reads the bytes and passes them to the text parser, which hands the JSON document to a
 * Parser used once. The Parser fills its own settings and copies them to the result only when the
 * error list is empty, so a caller gets complete settings or none. Layer names must be read before
 * collisions, because collision rows are looked up by those names.
 */
#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

// One bit per layer in each of the 32 rows, so a layer also collides with itself.
CollisionMatrix CollisionMatrix::all() {
    CollisionMatrix m;
    m.rows_.fill(0xffffffffu);
    return m;
}

// A layer outside 0..31 collides with nothing, and the check also keeps the shift below 32 bits.
bool CollisionMatrix::collides(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        return false;
    return (rows_[static_cast<std::size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::set(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        return;
    // Both rows are written so that collides(a, b) and collides(b, a) agree. set(1, 3, true) adds
    // 8 to row 1 and 2 to row 3. When a equals b, both references name the same row and the second
    // write changes nothing.
    auto& ra = rows_[static_cast<std::size_t>(a)];
    auto& rb = rows_[static_cast<std::size_t>(b)];
    if (collide) {
        ra |= 1u << b;
        rb |= 1u << a;
    } else {
        ra &= ~(1u << b);
        rb &= ~(1u << a);
    }
}

// An unknown layer gives an empty mask, in line with collides().
std::uint32_t CollisionMatrix::row(int a) const {
    return a >= 0 && a < kLayerCount ? rows_[static_cast<std::size_t>(a)] : 0u;
}

int PhysicsSettings::layerIndex(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // unnamed layer.
    if (name.empty())
        return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string PhysicsSettingsError::message() const {
    return file + ": " + (pointer.empty() ? std::string("(document)") : pointer) + ": " + reason;
}

namespace {

using nlohmann::json;

// A JSON pointer token: '~' and '/' escaped.
std::string token(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Going through the input once keeps an added '~' from being escaped again: "a/b~c"
        // becomes "a~1b~0c".
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Keeps a view of the file name and a reference to the result, so both must outlive it. Use one
// instance per document: settings_ builds up during parse, and a second run would find its layers
// already named.
class Parser {
public:
    Parser(std::string_view file, PhysicsSettingsResult& result) : file_(file), result_(result) {}

    void parse(const json& doc) {
        if (!doc.is_object()) {
            fail("", "the settings must be a JSON object");
            return;
        }
        // A misspelt optional setting would otherwise go unnoticed and leave its default in force.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "layers" && it.key() != "collisions" && it.key() != "gravity" &&
                it.key() != "velocityIterations" && it.key() != "positionIterations")
                fail("/" + token(it.key()), "unknown setting");
        parseLayers(doc);
        parseCollisions(doc);
        if (auto it = doc.find("gravity"); it != doc.end())
            parseGravity(*it);
        parseIterations(doc, "velocityIterations", settings_.velocityIterations);
        parseIterations(doc, "positionIterations", settings_.positionIterations);
        // Gravity and iterations may be absent and then keep their defaults; layers and collisions
        // may not.
        if (result_.errors.empty())
            result_.settings = settings_;
    }

private:
    void fail(std::string pointer, std::string reason) {
        result_.errors.push_back({std::string(file_), std::move(pointer), std::move(reason)});
    }

    void parseLayers(const json& doc) {
        auto it = doc.find("layers");
        if (it == doc.end()) {
            fail("", "missing \"layers\" (an object from layer name to number 0..31)");
            return;
        }
        if (!it->is_object()) {
            fail("/layers", "must be an object from layer name to number 0..31");
            return;
        }
        for (auto l = it->begin(); l != it->end(); ++l) {
            std::string ptr = "/layers/" + token(l.key());
            if (l.key().empty()) {
                fail(ptr, "a layer name cannot be empty");
                continue;
            }
            // A number written as 3.0 is a float to the JSON library and is refused here.
            if (!l->is_number_integer()) {
                fail(ptr, "the layer number must be an integer 0..31");
                continue;
            }
            // Read as 64 bits so that a huge number is not cut down before the range check:
            // 4294967296 would become layer 0 as a 32-bit value.
            auto n = l->get<std::int64_t>();
            if (n < 0 || n >= kLayerCount) {
                fail(ptr, "layer number " + std::to_string(n) + " is outside 0..31");
                continue;
            }
            auto& slot = settings_.layerNames[static_cast<std::size_t>(n)];
            // Two names for one number would make one of them unusable. The name met first keeps
            // the slot and the later one is reported.
            if (!slot.empty()) {
                fail(ptr, "layer " + std::to_string(n) + " is already named \"" + slot + "\"");
                continue;
            }
            slot = l.key();
        }
    }

    void parseCollisions(const json& doc) {
        // The default matrix has every pair colliding, so it is emptied first; afterwards only
        // listed pairs collide.
        settings_.matrix = CollisionMatrix::none();
        auto it = doc.find("collisions");
        if (it == doc.end()) {
            fail("", "missing \"collisions\" (an object from layer name to the layers it meets)");
            return;
        }
        if (!it->is_object()) {
            fail("/collisions", "must be an object from layer name to a list of layer names");
            return;
        }
        for (auto row = it->begin(); row != it->end(); ++row) {
            std::string ptr = "/collisions/" + token(row.key());
            int a = settings_.layerIndex(row.key());
            // An unknown row name does not end the row: its list is still checked, so bad names
            // inside it are reported in the same run.
            if (a < 0)
                fail(ptr, "unknown layer \"" + row.key() + "\" (not in \"layers\")");
            if (!row->is_array()) {
                fail(ptr, "must be a list of layer names");
                continue;
            }
            for (std::size_t i = 0; i < row->size(); ++i) {
                const json& v = (*row)[i];
                std::string vptr = ptr + "/" + std::to_string(i);
                if (!v.is_string()) {
                    fail(vptr, "must be a layer name");
                    continue;
                }
                int b = settings_.layerIndex(v.get<std::string>());
                if (b < 0) {
                    fail(vptr,
                         "unknown layer \"" + v.get<std::string>() + "\" (not in \"layers\")");
                    continue;
                }
                // Listing a pair under either layer is enough, since set() writes both directions;
                // listing it under both does no harm.
                if (a >= 0)
                    settings_.matrix.set(a, b, true);
            }
        }
    }

    void parseGravity(const json& g) {
        // The order of these tests matters: the elements may be indexed only once the value is
        // known to be an array of two.
        if (!g.is_array() || g.size() != 2 || !g[0].is_number() || !g[1].is_number()) {
            fail("/gravity", "must be [x, y], two numbers");
            return;
        }
        Vec2 v{g[0].get<float>(), g[1].get<float>()};
        // Checked after the conversion, because a number such as 1e39 is fine as a double but too
        // large for a float.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            fail("/gravity", "must be finite");
            return;
        }
        settings_.gravity = v;
    }

    // `out` is written only by a valid value, so a missing key leaves the default.
    void parseIterations(const json& doc, const char* key, int& out) {
        auto it = doc.find(key);
        if (it == doc.end())
            return;
        std::string ptr = std::string("/") + key;
        if (!it->is_number_integer()) {
            fail(ptr, "must be an integer 1..100");
            return;
        }
        auto n = it->get<std::int64_t>();
        if (n < 1 || n > 100) {
            fail(ptr, std::to_string(n) + " is outside 1..100");
            return;
        }
        out = static_cast<int>(n);
    }

    std::string_view file_;
    PhysicsSettingsResult& result_;
    PhysicsSettings settings_;
};

} // namespace

PhysicsSettingsResult parsePhysicsSettings(std::string_view text, std::string_view file) {
    PhysicsSettingsResult result;
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // After a syntax error there is no document to walk, so this is the only error returned.
        result.errors.push_back(
            {std::string(file), "", "not valid JSON: " + std::string(e.what())});
        return result;
    }
    Parser(file, result).parse(doc);
    return result;
}

PhysicsSettingsResult loadPhysicsSettings(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk, so positions in parse errors match the
    // file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PhysicsSettingsResult result;
        result.errors.push_back({path, "", "cannot be read"});
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parsePhysicsSettings(text.str(), path);
}

} // namespace engine
