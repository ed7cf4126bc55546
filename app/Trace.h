// The --trace writer: one JSON line per physics step or per frame with the time, the frame,
// and for each chosen object its world position, rotation, active flag and chosen fields of
// its registered components (read through the component field tables).
#pragma once

#include "app/Options.h"
#include "engine/core/Engine.h"

#include <fstream>
#include <string>
#include <vector>

namespace engine {
struct FieldInfo;
class ComponentType;
} // namespace engine

namespace app {

class TraceWriter : public engine::Subsystem {
public:
    // Joins the engine's loop. Objects are looked up by name, inactive ones included;
    // fields are "Object:Component.field" and must name a registered component and field.
    TraceWriter(engine::Engine& engine, TraceEvery every);
    ~TraceWriter() override;

    bool open(const std::string& path, const std::vector<std::string>& objects,
              const std::vector<std::string>& fields, std::string& error);
    bool failed() const { return failed_; }

    // The line for the engine's current state (what the file receives).
    std::string line() const;

    void afterStep() override;
    void draw() override;

private:
    struct TracedField {
        std::string label; // "Component.field"
        const engine::ComponentType* type;
        const engine::FieldInfo* field;
    };
    struct TracedObject {
        std::string name;
        std::vector<TracedField> fields;
    };
    void write();

    engine::Engine& engine_;
    TraceEvery every_;
    std::vector<TracedObject> objects_;
    std::ofstream out_;
    bool failed_ = false;
};

} // namespace app
