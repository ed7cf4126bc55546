// A small hand-built scene for the life, hit, kick and zone rules: physics (no gravity), a
// silent audio system that keeps a history, "Main Camera" with its audio source, camera
// component and slow-motion controller, and a stick fighter of a few bodies with a life.
// Contacts are handed to the components directly, so each case is exact.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Contact.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/RegisterComponents.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"

#include <memory>
#include <string>

namespace combat_test {

using namespace engine;

// A seed whose first roll in min..max-1 is `wanted`.
inline std::uint64_t seedRolling(int min, int max, int wanted) {
    for (std::uint64_t s = 1;; ++s) {
        Random r(s);
        if (r.range(min, max) == wanted)
            return s;
    }
}

inline Contact contactWith(SceneObject& other, Vec2 relativeVelocity, Vec2 point = {}) {
    Contact c;
    c.otherObject = &other;
    c.relativeVelocity = relativeVelocity;
    c.pointCount = 1;
    c.points[0] = point;
    return c;
}

struct CombatScene {
    Engine engine{1};
    std::unique_ptr<PhysicsWorld> physics;
    NullAudioBackend backend;
    std::unique_ptr<AudioSystem> audio;
    SceneObject* camera = nullptr;
    AudioSource* source = nullptr;
    game::Cam* cam = nullptr;
    game::CinematicSystem* slow = nullptr;

    CombatScene() {
        game::registerComponents();
        PhysicsSettings settings;
        settings.gravity = {0, 0};
        physics = std::make_unique<PhysicsWorld>(settings);
        engine.addSubsystem(*physics);
        audio = std::make_unique<AudioSystem>(engine, backend);
        scene().beginBatch();
        camera = &scene().createObject("Main Camera");
        camera->transform().setPosition(Vec3{0, 0, -10});
        source = &camera->addComponent<AudioSource>();
        cam = &camera->addComponent<game::Cam>();
        slow = &camera->addComponent<game::CinematicSystem>();
    }
    ~CombatScene() { engine.shutdown(); }

    Scene& scene() { return engine.scene(); }
    // Closes the building batch: every object made so far is created and enabled.
    void build() {
        if (scene().inBatch())
            scene().endBatch();
    }
    void step(int n = 1) {
        build();
        for (int i = 0; i < n; ++i)
            engine.runFrame(0.02f);
    }
    std::size_t sounds() const { return audio->totalPlayed(); }
    const PlayedSound* lastSound() const { return audio->lastPlayed(); }
};

// A fighter: root with the life, "bout" (controller, body), "Corps 2" (body), two feet with
// foot components and bodies, a head; every body on `layer`.
struct Fighter {
    SceneObject* root = nullptr;
    SceneObject* bout = nullptr;
    SceneObject* corps = nullptr;
    SceneObject* tete = nullptr;
    SceneObject* pied1 = nullptr;
    SceneObject* pied2 = nullptr;
    game::UnitLife* life = nullptr;
    game::PlayerDirection* pd = nullptr;
    game::Pied* foot1 = nullptr;
    game::Pied* foot2 = nullptr;

    Fighter(CombatScene& s, const std::string& name, bool player, float x = 0) {
        Scene& sc = s.scene();
        const int layer = player ? 9 : 12;
        root = &sc.createObject(name);
        root->transform().setPosition(Vec3{x, 0, 0});
        root->addComponent<CollisionGroup>();
        bout = &sc.createObject("bout", root);
        bout->setLayer(layer);
        auto body = [&](SceneObject& o, Vec2 at) {
            o.setLayer(layer);
            o.transform().setLocalPosition(Vec3{at, 0});
            o.addComponent<RigidBody>();
            o.addComponent<CircleCollider>();
            o.addComponent<SpriteRenderer>().color = {0.2f, 0.4f, 1, 1};
        };
        body(*bout, {0, 1.3f});
        corps = &sc.createObject("Corps 2", bout);
        body(*corps, {0, 0.6f});
        tete = &sc.createObject("Tete", bout);
        body(*tete, {0, 1.2f});
        pied1 = &sc.createObject("Pied1", bout);
        body(*pied1, {-0.1f, -1.2f});
        pied2 = &sc.createObject("Pied2", bout);
        body(*pied2, {0.1f, -1.2f});
        pd = &bout->addComponent<game::PlayerDirection>();
        pd->AI = true; // no joystick
        pd->Joueur = player;
        pd->Ally = player;
        pd->rb = bout->getComponent<RigidBody>();
        pd->rb2 = corps->getComponent<RigidBody>();
        foot1 = &pied1->addComponent<game::Pied>();
        foot2 = &pied2->addComponent<game::Pied>();
        foot1->autrepied = foot2;
        foot2->autrepied = foot1;
        foot1->DirPLayer = pd;
        foot2->DirPLayer = pd;
        life = &root->addComponent<game::UnitLife>();
        life->playDir = pd;
        life->Joueur = player;
        life->MaxHp = player ? 120.0f : 100.0f;
        // Entries 2 and 3 on the feet, 4 on the controller's object.
        auto& sprite0 = *bout->getComponent<SpriteRenderer>();
        life->scriptRemove = {
            Handle<Component>(sprite0), Handle<Component>(*corps->getComponent<SpriteRenderer>()),
            Handle<Component>(*foot1), Handle<Component>(*foot2), Handle<Component>(*pd)};
        life->Mort1 = ClipLibrary::builtIn().ref("death1");
        life->Mort2 = ClipLibrary::builtIn().ref("death2");
        life->Mort3 = ClipLibrary::builtIn().ref("death3");
        life->electric = ClipLibrary::builtIn().ref("electric");
        life->removeBig = ClipLibrary::builtIn().ref("shrink");
    }
};

} // namespace combat_test
