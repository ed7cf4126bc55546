/*
 * Sets up sound for the play scene and then acts on the buttons touched in it. onStart copies the
 * manager's sound flag to the camera's source and the icons, and schedules the search for the
 * level carrier. Each touch that begins goes through checkTouch, which may change the time scale,
 * load a scene or ask for a video. The time scale is shared with the whole game, so the branches
 * that leave the scene put it back to 1 first.
 */
#include "game/ui/MenuInGame.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/BeganTouches.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/ads/AdManag.h"
#include "game/flow/GameManag.h"
#include "game/ui/TouchedButton.h"

namespace game {

void MenuInGame::describe(engine::FieldTable<MenuInGame>& t) {
    t.field("PermaLevel", &MenuInGame::PermaLevel, "the level carrier, found 0.1 s after start")
        .field("PausePanel", &MenuInGame::PausePanel)
        .field("SoundOn", &MenuInGame::SoundOn)
        .field("SoundOff", &MenuInGame::SoundOff)
        .field("GameManager", &MenuInGame::GameManager, "looked up by name at start")
        .field("source", &MenuInGame::source, "the camera's, looked up at start")
        .field("ButtonTouch", &MenuInGame::ButtonTouch, "the click");
}

void MenuInGame::onStart() {
    // PermaLevel stays empty until this call has run, which the return button has to allow for.
    invoke("AssignPermaLevel", kFindCarrierDelay, [this] { AssignPermaLevel(); });
    GameManager = scene().find(names::GameManager);
    source = cameraAudioSource(scene());
    GameManag* manager = GameManager ? GameManager->getComponent<GameManag>() : nullptr;
    // Without a manager the sound starts off: volume 0 and the off icon.
    const bool on = manager && manager->MusicSound;
    if (source)
        source->volume = on ? 1.0f : 0.0f;
    if (SoundOn)
        SoundOn->setActive(on);
    if (SoundOff)
        SoundOff->setActive(!on);
}

void MenuInGame::AssignPermaLevel() {
    PermaLevel = scene().find(names::LevelPermaData);
}

void MenuInGame::onFrame() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input)
        return;
    forEachBeganTouch(*input, [this](engine::Vec3 at) { checkTouch(at); });
}

void MenuInGame::click() {
    if (source)
        source->playOneShot(ButtonTouch, kClickVolume);
}

void MenuInGame::checkTouch(engine::Vec3 position) {
    engine::SceneObject* hit = touchedObject(engine(), position);
    if (!hit)
        return;
    const std::string& name = hit->name();

    // These tests are separate ifs, but the names all differ, so at most one of them matches.
    if (name == kSound) {
        if (GameManager)
            if (auto* manager = GameManager->getComponent<GameManag>())
                manager->ReverseSound();
        // The volume decides which way to flip, not the manager's flag, which is reversed
        // separately above.
        const bool wasOn = source && source->volume != 0;
        if (source)
            source->volume = wasOn ? 0.0f : 1.0f;
        if (SoundOn)
            SoundOn->setActive(!wasOn);
        if (SoundOff)
            SoundOff->setActive(wasOn);
    }
    if (name == kPause) {
        click();
        // The panel's own active flag is the record of the pause: if it is showing, the touch
        // resumes the game, otherwise it stops it.
        if (PausePanel && PausePanel->activeSelf()) {
            PausePanel->setActive(false);
            time().timeScale = 1;
        } else {
            if (PausePanel)
                PausePanel->setActive(true);
            time().timeScale = 0;
        }
    }
    if (name == kReturnMenu) {
        click();
        // Undoes a pause before leaving. Neither menu's onStart sets the time scale, so a 0 left
        // here could carry over into the next scene.
        time().timeScale = 1;
        // The carrier may not be looked up yet (a touch in the first 0.1 s): find it now, so
        // the next play scene takes its level from the menu again.
        if (!PermaLevel)
            AssignPermaLevel();
        if (PermaLevel)
            scene().destroy(*PermaLevel);
        engine().loadScene(0);
    }
    if (name == kRestart) {
        click();
        // The level carrier is left alone here, unlike on the way back to the menu, so a restart
        // does not discard the level choice.
        time().timeScale = 1;
        engine().loadScene(1);
    }
    // Goes through the shared AdManag instance instead of the GameManager handle; with no instance
    // the touch does nothing.
    if (name == kRevive)
        if (AdManag* ads = AdManag::Instance.get())
            ads->ShowRewardVideo();
}

} // namespace game
