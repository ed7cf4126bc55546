/*
 * Dresses the fighter once, at creation, by copying sprites out of every skin template. Each child
 * of a template root is matched by name to an object in the fighter's hierarchy, and that child's
 * own children are instantiated under the match. All skins end up attached together; which one
 * shows is not decided here.
 */
#include "game/ui/SkinWear.h"

#include "engine/core/Scene.h"
#include "engine/device/Log.h"

#include <string>

namespace game {

void SkinWear::describe(engine::FieldTable<SkinWear>& t) {
    t.field("Fighter", &SkinWear::Fighter, "the stickman's root")
        .field("Skins", &SkinWear::Skins, "skin templates: one child per body part dressed");
}

namespace {
engine::SceneObject* findPart(engine::SceneObject& root, const std::string& name) {
    engine::SceneObject* found = nullptr;
    root.forEachInHierarchy([&](engine::SceneObject& o) {
        // The first match wins; later objects of the same name are passed over.
        if (!found && o.name() == name)
            found = &o;
    });
    return found;
}
} // namespace

void SkinWear::onCreate() {
    if (!Fighter) {
        engine::logLine("skins: no fighter to dress on '" + object().name() + "'");
        return;
    }
    for (auto& skin : Skins) {
        if (!skin)
            continue;
        for (engine::SceneObject* part : skin->children()) {
            engine::SceneObject* on = findPart(*Fighter, part->name());
            if (!on) {
                engine::logLine("skins: " + skin->name() + " dresses '" + part->name() +
                                "', which the fighter has not");
                continue;
            }
            for (engine::SceneObject* piece : part->children())
                scene().instantiate(*piece, on);
        }
    }
}

} // namespace game
