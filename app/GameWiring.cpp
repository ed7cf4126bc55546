/*
 * Joins command line options and content files to the game's own types. adConfigFor and linksFor
 * read small JSON files directly from the content folder, without the content library.
 * installLevelStarter leaves a callback with Session that finds or makes the game manager, writes
 * the level into it and then loads the play scene. LayoutPreview waits in the frame loop for the
 * layout to be built, then rearranges the camera and draws its marks a single time.
 */
#include "app/GameWiring.h"

#include "app/ContentCommands.h"
#include "app/Session.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Joystick.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "game/Names.h"
#include "game/ads/AdManag.h"
#include "game/flow/Createrrain.h"
#include "game/flow/EntreScene.h"
#include "game/flow/EntryAsce.h"
#include "game/flow/GameManag.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/NextLevelDoor.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/view/Cam.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {
constexpr int kLevels = 30;
constexpr const char* kGameManagerTemplate = "templates/flow/game-manager.json";
} // namespace

// The file is parsed first and the flag second into the same config, so the flag's settings land
// on top. A file that cannot be read is not an error: why is dropped and out keeps what the caller
// put in it. A file that is read but does not parse is an error, and the flag is then not looked
// at.
bool adConfigFor(const Options& options, engine::ads::AdConfig& out, std::string& error) {
    engine::FolderSource source(contentFolder(options));
    std::string why;
    if (auto text = source.read("ads.json", why))
        if (!engine::ads::parseAdConfig(*text, "ads.json", out, error))
            return false;
    if (options.ads && !engine::ads::parseAdFlag(*options.ads, out, error))
        return false;
    return true;
}

// As with the ad settings, an unreadable file leaves out untouched and counts as success; a parse
// failure does not.
bool linksFor(const Options& options, game::LinkValues& out, std::string& error) {
    engine::FolderSource source(contentFolder(options));
    std::string why;
    if (auto text = source.read("links.json", why))
        return game::parseLinks(*text, "links.json", out, error);
    return true;
}

void installLevelStarter(const Options& options,
                         const std::unique_ptr<engine::ContentLibrary>& content) {
    const bool initAds = options.ads.has_value();
    const std::optional<int> difficulty = options.difficulty;
    // The two option values are copied, so options may go away after this call. content is
    // captured by reference to the unique_ptr itself, so the pointer is looked up when a level
    // starts and may be filled in after the starter is installed.
    Session::setLevelStarter([initAds, difficulty, &content](engine::Engine& engine, int level,
                                                             std::string& error) {
        // With 30 levels, 0 and 30 pass while -1 and 31 are refused. The option parser sets no
        // upper limit, so this is where a level such as 31 is turned down.
        if (level < 0 || level > kLevels) {
            error =
                "there are " + std::to_string(kLevels) + " levels, 1.." + std::to_string(kLevels);
            error += ", and Endless mode, 0";
            return false;
        }
        game::GameManag* manager = game::findGameManag(engine.scene());
        if (!manager) {
            // No menu scene brought the manager: make it as the menu holds it.
            engine::SceneObject* made = nullptr;
            if (content)
                if (engine::SceneObject* t = content->findTemplate(kGameManagerTemplate))
                    made = &engine.scene().instantiate(*t);
            manager = made ? made->getComponent<game::GameManag>() : nullptr;
            // Still null when there is no content, when the template is not in it, or when the
            // template's object has no GameManag.
            if (!manager) {
                error = std::string("the content has no game manager template (") +
                        kGameManagerTemplate + ")";
                return false;
            }
        }
        // The manager is filled in before loadScene, so that the play scene finds its level and
        // difficulty there.
        manager->level = level;
        // The play scene takes its difficulty from the manager, as the menu would set it.
        if (difficulty)
            manager->difficultyLevel = *difficulty;
        // Skipping the menu skips its consent question too: advertising starts only when
        // the command line asks for it.
        if (initAds)
            if (auto* ads = manager->object().getComponent<game::AdManag>())
                ads->InitAd();
        return engine.loadScene(1);
    });
}

namespace {

// An axis-aligned box grown point by point. It starts inside out, with the minimum at the largest
// float and the maximum at the lowest, so the first add sets all four sides, and a box that got no
// point is recognised by minX > maxX. minY and maxY copy the member declared before them, so the
// declaration order matters.
struct Box {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
    void add(engine::Vec2 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    bool empty() const { return minX > maxX; }
};

// World-space box from the collider's offset and size, using position and scale only. A mirrored
// object has a negative scale, hence fabs on the half size: size 2 at scale -3 gives a half width
// of 3, while an offset of 1 moves the centre by -3.
Box colliderBox(const engine::BoxCollider& c) {
    const auto& t = c.object().transform();
    const engine::Vec3 p = t.position(), s = t.lossyScale();
    const engine::Vec2 centre{p.x + c.offset().x * s.x, p.y + c.offset().y * s.y};
    const engine::Vec2 half{std::fabs(c.size().x * s.x) / 2, std::fabs(c.size().y * s.y) / 2};
    Box b;
    b.add({centre.x - half.x, centre.y - half.y});
    b.add({centre.x + half.x, centre.y + half.y});
    return b;
}

// Registers itself with the engine on construction and removes itself on destruction, so the
// engine must outlive it.
class LayoutPreview : public engine::Subsystem {
public:
    explicit LayoutPreview(engine::Engine& engine) : engine_(engine) {
        engine_.addSubsystem(*this);
    }
    ~LayoutPreview() override { engine_.removeSubsystem(*this); }

    void endFrame() override {
        if (done_)
            return;
        auto* gen = engine_.scene().findObjectOfType<game::LevelGenerator>();
        if (!gen || !gen->built())
            return;
        // Set before framing, so a layout that frame gives up on is not tried again on the next
        // frame.
        done_ = true;
        frame(*gen->built());
    }

private:
    // Draws a closed rectangle and, unless text is empty, a label centred above it. Widths, gaps
    // and letters are multiplied by unit so that they keep their proportion to the picture.
    void outline(Box b, engine::Color color, const std::string& text, float unit) {
        engine::Scene& scene = engine_.scene();
        if (!marks_)
            marks_ = &scene.createObject("Preview Outlines");
        engine::SceneObject& o = scene.createObject("Outline", marks_);
        auto& line = o.addComponent<engine::LineRenderer>();
        line.points = {
            {b.minX, b.minY, -8}, {b.maxX, b.minY, -8}, {b.maxX, b.maxY, -8}, {b.minX, b.maxY, -8}};
        line.loop = true;
        line.width = 0.12f * unit;
        line.color = color;
        line.sortingOrder = 400;
        if (text.empty())
            return;
        engine::SceneObject& l = scene.createObject("Label", marks_);
        l.transform().setPosition(engine::Vec3{(b.minX + b.maxX) / 2, b.maxY + 0.5f * unit, -8});
        auto& t = l.addComponent<engine::TextMesh>();
        t.text = text;
        t.characterSize = 0.55f * unit;
        t.color = color;
        t.sortingOrder = 401;
    }

    void frame(engine::SceneObject& layout) {
        engine::Scene& scene = engine_.scene();
        // The whole layout: its solid scenery, elevators and triggers.
        Box all;
        std::vector<engine::BoxCollider*> boxes;
        layout.getComponentsInChildren(boxes, true);
        for (auto* c : boxes) {
            Box b = colliderBox(*c);
            // Two opposite corners are enough to enlarge the total by a whole box.
            all.add({b.minX, b.minY});
            all.add({b.maxX, b.maxY});
        }
        // No collider was found. Going on would do arithmetic on the inside-out limits.
        if (all.empty())
            return;
        // A margin of 2 on each side: a layout from 0 to 40 is framed from -2 to 42.
        all.add({all.minX - 2, all.minY - 2});
        all.add({all.maxX + 2, all.maxY + 2});

        engine::Camera* cam = engine::Camera::main(scene);
        if (!cam)
            return;
        // Switched off before the camera is placed, so that it has no say in the framing.
        if (auto* follow = cam->object().getComponent<game::Cam>())
            follow->setEnabled(false);
        cam->object().transform().setPosition(
            engine::Vec3{(all.minX + all.maxX) / 2, (all.minY + all.maxY) / 2, -10});
        // The default size stands in when no render system is running; the shape of the picture is
        // needed either way.
        int w = engine::RenderSystem::kDefaultWidth, h = engine::RenderSystem::kDefaultHeight;
        if (auto* r = engine_.subsystem<engine::RenderSystem>())
            w = r->screenWidth(), h = r->screenHeight();
        const float halfW = (all.maxX - all.minX) / 2, halfH = (all.maxY - all.minY) / 2;
        // The view size is half the height; a wide layout is framed by its width instead.
        const auto probe = engine::Camera::viewFor({}, 0, 1, w, h);
        // The probe is a view of size 1, used for its width to height ratio. With a ratio of 2, a
        // layout of half width 50 and half height 10 needs max(10, 50 / 2) = 25.
        cam->orthographicSize = std::max(halfH, halfW / (probe.halfWidth / probe.halfHeight));
        // A view of size 11 gives unit 1; at size 22 the lines are twice as thick in the world and
        // look the same in the picture.
        const float unit = cam->orthographicSize / 11;

        // Nothing of the screen over the layout.
        if (engine::SceneObject* hud = cam->object().child("HUD"))
            hud->setActive(false);
        std::vector<game::EntreScene*> fades;
        scene.findObjectsOfType(fades, true);
        for (auto* f : fades)
            f->object().setActive(false);
        std::vector<engine::Joystick*> sticks;
        scene.findObjectsOfType(sticks);
        for (auto* s : sticks)
            s->setEnabled(false);

        std::vector<game::TriggerAppaMonster*> triggers;
        scene.findObjectsOfType(triggers, true);
        // Spawners are looked for under their trigger, and a trigger without a box collider is
        // passed over together with its spawners.
        for (auto* t : triggers)
            if (auto* c = t->object().getComponent<engine::BoxCollider>()) {
                std::vector<game::Createrrain*> spawners;
                t->object().getComponentsInChildren(spawners, true);
                outline(colliderBox(*c), {1, 0.85f, 0.1f, 1}, t->object().name(), unit);
                for (auto* s : spawners) {
                    const engine::Vec3 p = s->object().transform().position();
                    // The spawner's position is the middle of the bottom edge of a box 1.2 wide
                    // and 2.6 high.
                    Box b;
                    b.add({p.x - 0.6f, p.y});
                    b.add({p.x + 0.6f, p.y + 2.6f});
                    // The label reads as the bloc's name followed by the amount, or just "x5" when
                    // no bloc is set.
                    const std::string what = s->bloc ? s->bloc->name() + " " : std::string();
                    outline(b, {1, 0.3f, 0.9f, 1}, what + "x" + std::to_string(s->pooledAmount),
                            unit);
                }
            }
        // Doors get a fixed frame around their position, 4.2 wide and 4.3 high, whatever colliders
        // they have.
        auto door = [&](engine::SceneObject& o, engine::Color color, const char* text) {
            const engine::Vec3 p = o.transform().position();
            Box b;
            b.add({p.x - 2.1f, p.y - 1.7f});
            b.add({p.x + 2.1f, p.y + 2.6f});
            outline(b, color, text, unit);
        };
        std::vector<game::EntryAsce*> entries;
        scene.findObjectsOfType(entries, true);
        for (auto* e : entries)
            door(e->object(), {0.3f, 0.9f, 1, 1}, "entry");
        std::vector<game::NextLevelDoor*> exits;
        scene.findObjectsOfType(exits, true);
        for (auto* e : exits)
            door(e->object(), {0.3f, 1, 0.45f, 1}, "exit");
    }

    engine::Engine& engine_;
    bool done_ = false;
    // Parent of the outlines and labels, null until the first outline. The object lives in the
    // scene; this is a borrowed pointer.
    engine::SceneObject* marks_ = nullptr;
};

} // namespace

std::unique_ptr<engine::Subsystem> makeLayoutPreview(engine::Engine& engine) {
    return std::make_unique<LayoutPreview>(engine);
}

} // namespace app
