/*
 * Turns a touch that begins on a named object into page changes, saved settings, links or a scene
 * load. At start the manager is looked up first, because both the sound icons and the start of
 * advertising depend on it, and then either the consent panel opens or advertising starts. From
 * then on onFrame hands touches to checkTouch, which compares the object's name with the button
 * names. Pages are plain objects switched on and off, and the chosen level and difficulty leave
 * the menu through GameManag just before scene 1 is loaded.
 */
#include "game/ui/Menu.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/device/Device.h"
#include "engine/device/Log.h"
#include "engine/input/Input.h"
#include "game/BeganTouches.h"
#include "game/Names.h"
#include "game/ads/AdManag.h"
#include "game/flow/GameManag.h"
#include "game/flow/GameSettings.h"
#include "game/flow/Level.h"
#include "game/replay/KnockoutReplay.h"
#include "game/ui/MenuLinks.h"
#include "game/ui/TouchedButton.h"
#include "game/ui/frameps.h"

#include <algorithm>
#include <string>

namespace game {

// The 0 to 2 range of DiffLevel matches the modulo 3 in checkTouch and the indices that
// showDifficulty compares it with.
void Menu::describe(engine::FieldTable<Menu>& t) {
    t.field("FirstPage", &Menu::FirstPage)
        .field("ModeSelection", &Menu::ModeSelection)
        .field("LevelPanel", &Menu::LevelPanel)
        .field("EndlessButton", &Menu::EndlessButton, "the Endless Mode button")
        .field("VerouEndless", &Menu::VerouEndless, "Endless mode's locked look")
        .field("DeverouEndless", &Menu::DeverouEndless, "Endless mode's unlocked look")
        .field("Return", &Menu::Return)
        .field("Settings", &Menu::Settings, "the settings page")
        .field("SoundOn", &Menu::SoundOn)
        .field("SoundOff", &Menu::SoundOff)
        .field("GameManager", &Menu::GameManager, "looked up by name at start")
        .field("DifficultyLevel", &Menu::DifficultyLevel, "displays of difficulty 0, 1, 2")
        .field("DiffLevel", &Menu::DiffLevel, engine::FieldRange::between(0, 2),
               "difficulty being chosen")
        .field("source", &Menu::source, "plays the click; its volume is the sound switch")
        .field("ButtonTouch", &Menu::ButtonTouch, "the click")
        .field("PrivacyButton", &Menu::PrivacyButton)
        .field("PrivacyAffichage", &Menu::PrivacyAffichage, "the consent panel")
        .field("skip", &Menu::skip, "activated by several buttons")
        .field("IsEuropean", &Menu::IsEuropean, "the consent question applies")
        .field("Reset", &Menu::Reset, "writes both consent settings as 0 at start")
        .field("FpsOn", &Menu::FpsOn, "the frame-rate switch's on look")
        .field("FpsOff", &Menu::FpsOff, "the frame-rate switch's off look")
        .field("SkinPage", &Menu::SkinPage, "the skin page")
        .field("ReplayOn", &Menu::ReplayOn, "the replay switch's on look")
        .field("ReplayOff", &Menu::ReplayOff, "the replay switch's off look");
}

// The match is exact and case-sensitive: "French" is found, "french" is not. A language outside
// the table gives false, so it never raises the consent question by itself.
bool Menu::europeanLanguage(std::string_view language) {
    static constexpr std::string_view kEuropean[] = {
        "French",     "Italian", "Greek",         "Dutch",    "Danish",    "Finnish",
        "Bulgarian",  "Catalan", "Estonian",      "German",   "Hungarian", "Latvian",
        "Lithuanian", "Polish",  "Portuguese",    "Romanian", "Slovak",    "Slovenian",
        "Spanish",    "Swedish", "SerboCroatian", "Czech"};
    return std::find(std::begin(kEuropean), std::end(kEuropean), language) != std::end(kEuropean);
}

// An empty handle is skipped, so callers can switch any page or icon without checking that the
// scene assigned it.
void Menu::setActive(const H<Obj>& o, bool on) {
    if (o)
        o->setActive(on);
}

void Menu::click() {
    if (source)
        source->playOneShot(ButtonTouch, kClickVolume);
}

void Menu::onStart() {
    // Has to come first: AffichageGdp may reach initAd, which finds the advertising manager
    // through GameManager and would only log a line while that handle is empty.
    TakeGameManagerInfo();
    // Cleared before AffichageGdp runs, so advertising starts with PersoAd at 0. Eu at 0 also
    // means that a later start without Reset asks the consent question again.
    if (Reset) {
        GameSettings::set(engine(), GameSettings::PersoAd, 0);
        GameSettings::set(engine(), GameSettings::Eu, 0);
    }
    engine::logLine("GDPR");
    AffichageGdp();
    showDifficulty();
    showFps();
    showReplay();
}

// With no manager found the sound counts as off: the volume becomes 0 and the off icon shows.
void Menu::TakeGameManagerInfo() {
    GameManager = scene().find(names::GameManager);
    GameManag* manager = GameManager ? GameManager->getComponent<GameManag>() : nullptr;
    const bool on = manager && manager->MusicSound;
    if (source)
        source->volume = on ? 1.0f : 0.0f;
    setActive(SoundOn, on);
    setActive(SoundOff, !on);
}

void Menu::AffichageGdp() {
    // The language can only raise the flag. An IsEuropean already set to true stays true on a
    // device with another language.
    if (europeanLanguage(engine::device::systemLanguage()))
        IsEuropean = true;
    // Reset wins over the language: the question is skipped and advertising starts at once.
    if (Reset) {
        IsEuropean = false;
        initAd();
        return;
    }
    // Eu is 0 until the question is answered and 1 after either answer. While it is 0 for a
    // European language, advertising is not started here but waits for the accept or refuse
    // button; with Eu at 1 the same device goes straight to initAd.
    if (IsEuropean && GameSettings::get(engine(), GameSettings::Eu) == 0) {
        privacyAffichage();
        return;
    }
    initAd();
}

// The button gives way to the panel it opens. Return and both consent answers swap them back,
// while Play hides both.
void Menu::privacyAffichage() {
    setActive(PrivacyButton, false);
    setActive(PrivacyAffichage, true);
}

// May run more than once in a visit: at start, and again each time the player reopens the consent
// panel and answers it.
void Menu::initAd() {
    AdManag* ads = GameManager ? GameManager->getComponent<AdManag>() : nullptr;
    if (ads)
        ads->InitAd();
    else
        engine::logLine("menu: no advertising manager on \"GameManager\"");
}

void Menu::onFrame() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input)
        return;
    forEachBeganTouch(*input, [this](engine::Vec3 at) { checkTouch(at); });
}

void Menu::flipSound() {
    if (GameManager)
        if (auto* manager = GameManager->getComponent<GameManag>())
            manager->ReverseSound();
    // The icons follow the volume, even if the manager's flag ever disagrees with it.
    const bool wasOn = source && source->volume != 0;
    // Any volume other than 0 counts as on, so 0.4 goes to 0 and the next flip gives 1, not 0.4.
    if (source)
        source->volume = wasOn ? 0.0f : 1.0f;
    setActive(SoundOn, !wasOn);
    setActive(SoundOff, wasOn);
}

// Leaves on only the display whose index equals DiffLevel: with 1, entry 0 goes off, entry 1 on
// and entry 2 off.
void Menu::showDifficulty() {
    for (std::size_t i = 0; i < DifficultyLevel.size(); ++i)
        setActive(DifficultyLevel[i], static_cast<int>(i) == DiffLevel);
}

// The switch lives in frameps::shown, which this menu flips directly and does not write to
// GameSettings, unlike the replay switch.
void Menu::showFps() {
    setActive(FpsOn, frameps::shown);
    setActive(FpsOff, !frameps::shown);
}

void Menu::showReplay() {
    const bool on = KnockoutReplay::enabled(engine());
    setActive(ReplayOn, on);
    setActive(ReplayOff, !on);
}

void Menu::openLink(bool video) {
    MenuLinks* links = MenuLinks::of(engine());
    // Points into the strings MenuLinks holds, without a copy. An absent MenuLinks and an empty
    // address end the same way, with a log line and nothing opened.
    const std::string* url =
        links ? (video ? &links->values().video : &links->values().store) : nullptr;
    if (!url || url->empty()) {
        engine::logLine(std::string("menu: no address for \"") +
                        (video ? kVideoLink : kOtherGames) + "\" (content/links.json)");
        return;
    }
    links->open(*url);
}

// The names form one else-if chain, so a touch runs at most one branch, and an object with any
// other name does nothing.
void Menu::checkTouch(engine::Vec3 position) {
    engine::SceneObject* hit = touchedObject(engine(), position);
    if (!hit)
        return;
    engine::SceneObject& touched = *hit;
    const std::string& name = touched.name();
    GameManag* manager = GameManager ? GameManager->getComponent<GameManag>() : nullptr;

    if (name == kPlay) {
        click();
        setActive(FirstPage, false);
        setActive(ModeSelection, true);
        // Read again on every Play, so new progress counts without restarting the menu. A LevelMax
        // of 29 shows the locked look and hides the button; 30 does the reverse.
        const bool unlocked = GameSettings::get(engine(), GameSettings::LevelMax) >= kEndlessFrom;
        setActive(EndlessButton, unlocked);
        setActive(VerouEndless, !unlocked);
        setActive(DeverouEndless, unlocked);
        setActive(Return, true);
        setActive(PrivacyButton, false);
        setActive(PrivacyAffichage, false);
        setActive(skip, true);
    } else if (name == kExit) {
        engine::logLine("quit");
        engine::device::quit(engine());
    } else if (name == kEndless) {
        click();
        // Endless mode is handed over as level 0. The difficulty is not written here, unlike for a
        // level tile.
        if (manager)
            manager->level = 0;
        engine().loadScene(1);
    } else if (name == kLevelMode) {
        click();
        setActive(ModeSelection, false);
        setActive(LevelPanel, true);
        setActive(skip, true);
    } else if (name == kTile) {
        click();
        if (manager) {
            // All tiles share one object name, so the number comes from the Level component of the
            // touched one. A tile without it leaves the manager's previous level in place.
            if (auto* tile = touched.getComponent<game::Level>())
                manager->level = tile->level;
            // The difficulty chosen on the settings page reaches the manager only here, so it
            // takes effect when a level tile is touched.
            manager->difficultyLevel = DiffLevel;
        }
        engine().loadScene(1);
    } else if (name == kDifficulty) {
        click();
        // Steps 0, 1, 2 and back to 0, which keeps the value a valid index for the displays.
        DiffLevel = (DiffLevel + 1) % 3;
        showDifficulty();
    } else if (name == kSettings) {
        click();
        setActive(FirstPage, false);
        setActive(Settings, true);
        setActive(Return, true);
        setActive(skip, true);
    } else if (name == kReturn) {
        click();
        setActive(Return, false);
        setActive(FirstPage, true);
        // Nothing records which page is open, so Return closes all of them. A new page needs its
        // own line here, or it would stay over the first page.
        setActive(ModeSelection, false);
        setActive(LevelPanel, false);
        setActive(Return, false);
        setActive(Settings, false);
        setActive(SkinPage, false);
        // Play hid this button, so it has to be brought back with the first page.
        setActive(PrivacyButton, true);
        setActive(PrivacyAffichage, false);
        setActive(skip, true);
    } else if (name == kSound) {
        flipSound();
    } else if (name == kVideoLink) {
        click();
        openLink(true);
    } else if (name == kOtherGames) {
        click();
        openLink(false);
    } else if (name == kPrivacy) {
        engine::logLine("Privacy Police");
        click();
        privacyAffichage();
    } else if (name == kAccept || name == kRefuse) {
        // The answer is stored before initAd, so whatever the start of advertising reads from the
        // settings is already the new choice. Refusing stores 0 and still starts advertising.
        GameSettings::set(engine(), GameSettings::PersoAd, name == kAccept ? 1 : 0);
        initAd();
        // Marks the question as answered, whichever button was touched, so the next start does not
        // open the panel.
        GameSettings::set(engine(), GameSettings::Eu, 1);
        click();
        setActive(PrivacyButton, true);
        setActive(PrivacyAffichage, false);
    } else if (name == kSkins) {
        click();
        setActive(FirstPage, false);
        setActive(SkinPage, true);
        setActive(Return, true);
        setActive(skip, true);
    } else if (name == kShowFps) {
        click();
        frameps::shown = !frameps::shown;
        showFps();
    } else if (name == kReplay) {
        click();
        // Writes the opposite of the value read back from the settings; showReplay then reads it
        // again, so the icon shows what was really stored.
        GameSettings::set(engine(), KnockoutReplay::kSetting,
                          KnockoutReplay::enabled(engine()) ? 0 : 1);
        showReplay();
    }
}

} // namespace game
