// The in-game menu of the play scene: the screen buttons that are not fighting actions.
// "Sound" switches the sound, "Pause" stops and resumes the game with its panel, "Restart"
// rebuilds the level, "Return Menu" goes back to the menu scene and "Revive" asks for the
// rewarded video that revives the player. Buttons are recognised by the name of the object
// a touch begins on.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace game {

class MenuInGame : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    static constexpr const char* kSound = "Sound";
    static constexpr const char* kPause = "Pause";
    static constexpr const char* kReturnMenu = "Return Menu";
    static constexpr const char* kRestart = "Restart";
    static constexpr const char* kRevive = "Revive";
    static constexpr float kFindCarrierDelay = 0.1f; // seconds after start
    static constexpr float kClickVolume = 0.4f;

    H<Obj> PermaLevel; // "LEVLE PERMA DATA", looked up 0.1 s after start
    H<Obj> PausePanel;
    H<Obj> SoundOn, SoundOff;
    H<Obj> GameManager;            // looked up at start
    H<engine::AudioSource> source; // the camera's, looked up at start
    engine::AudioClipRef ButtonTouch;

    static void describe(engine::FieldTable<MenuInGame>& t);
    void onStart() override;
    void onFrame() override;

    void AssignPermaLevel();
    void checkTouch(engine::Vec3 position);

private:
    void click();
};

} // namespace game
