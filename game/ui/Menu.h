// The main menu of the menu scene: the first page (play, settings, exit, the two links,
// privacy), the mode selection, the level panel with its tiles, the settings page (sound,
// difficulty, the frame-rate switch) and the advertising-consent panel shown at start on a
// device whose language is European. A button is any object with a collider; a touch that
// begins on it is recognised by the object's name.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <array>
#include <string_view>
#include <vector>

namespace game {

class Menu : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    // Button names, as the touched objects are named.
    static constexpr const char* kPlay = "Play";
    static constexpr const char* kExit = "Exit";
    static constexpr const char* kEndless = "Endless Mode";
    static constexpr const char* kLevelMode = "Level Mode";
    static constexpr const char* kTile = "LEVEL";
    static constexpr const char* kDifficulty = "Difficulty";
    static constexpr const char* kSettings = "Settings";
    static constexpr const char* kReturn = "Return";
    static constexpr const char* kSound = "Sound";
    static constexpr const char* kVideoLink = "Youtube Bouton";
    static constexpr const char* kOtherGames = "Other Games";
    static constexpr const char* kPrivacy = "PrivacyButton";
    static constexpr const char* kAccept = "AcceptGDPR";
    static constexpr const char* kRefuse = "RefuseGDPR";
    static constexpr const char* kShowFps = "Show FPS"; // ours: the frame-rate switch
    static constexpr const char* kSkins = "Skins";      // ours: the skin page
    static constexpr const char* kReplay = "Replay";    // ours: the knock-out replay switch
    static constexpr int kEndlessFrom = 30;             // "levelMax" that unlocks Endless
    static constexpr float kClickVolume = 0.4f;

    H<Obj> FirstPage;
    H<Obj> ModeSelection;
    H<Obj> LevelPanel;
    H<Obj> EndlessButton;
    H<Obj> VerouEndless;
    H<Obj> DeverouEndless;
    H<Obj> Return;
    H<Obj> Settings;
    H<Obj> SoundOn, SoundOff;
    H<Obj> GameManager;                  // looked up at start
    std::vector<H<Obj>> DifficultyLevel; // the displays of difficulty 0, 1 and 2
    int DiffLevel = 1;
    H<engine::AudioSource> source;
    engine::AudioClipRef ButtonTouch;
    H<Obj> PrivacyButton;
    H<Obj> PrivacyAffichage;
    H<Obj> skip;
    bool IsEuropean = false;
    bool Reset = false;
    // Ours: the on and off looks of the frame-rate switch of the settings page, and the
    // skin page ("Skins" opens it from the first page, "Return" closes it).
    H<Obj> FpsOn, FpsOff;
    H<Obj> SkinPage;
    // Ours: the on and off looks of the knock-out replay switch (a saved setting).
    H<Obj> ReplayOn, ReplayOff;

    static void describe(engine::FieldTable<Menu>& t);
    void onStart() override;
    void onFrame() override;

    void TakeGameManagerInfo();
    void AffichageGdp();
    void privacyAffichage();
    void checkTouch(engine::Vec3 position);

    // The 22 languages (as the device names them) that ask the consent question.
    static bool europeanLanguage(std::string_view language);

private:
    void click();
    void setActive(const H<Obj>& o, bool on);
    void initAd();
    void flipSound();
    void showDifficulty();
    void showFps();
    void showReplay();
    void openLink(bool video);
};

} // namespace game
