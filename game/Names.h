#pragma once
// Tags and object names that components use to find each other. Content spells them the
// same way; a misspelt name here is a lookup that silently finds nothing.

namespace tags {
inline constexpr const char* Direction = "direction"; // objects carrying a fighter controller
inline constexpr const char* Pied = "pied";           // feet
inline constexpr const char* Arme = "arme";           // a free weapon that can be taken
inline constexpr const char* Untagged = "Untagged";   // held and released weapons
inline constexpr const char* Sol = "sol";             // ground
inline constexpr const char* Mur = "mur";             // wall
inline constexpr const char* Rebond = "rebond";       // bouncing props and surfaces
inline constexpr const char* PowerUp = "PowerUp";     // the object carrying the drop list
inline constexpr const char* Skin = "skin";           // skin sprites
inline constexpr const char* Tete = "tete";           // skin tiles
} // namespace tags

namespace names {
inline constexpr const char* MainCamera = "Main Camera"; // camera, slow motion, shared audio
inline constexpr const char* GameManager = "GameManager";
inline constexpr const char* LevelPermaData = "LEVLE PERMA DATA";
inline constexpr const char* Perso = "Perso";                // the player fighter's root
inline constexpr const char* DeathOption = "Death Option";   // the revive panel
inline constexpr const char* EffectAlly = "Effect Ally";     // player-side hit effects
inline constexpr const char* EffectEnnemy = "Effect Ennemy"; // enemy-side hit effects
// The two landing-dust objects that every enemy foot shares.
inline constexpr const char* ParticleFume = "Particle fume";
inline constexpr const char* ParticleFume1 = "Particle fume (1)";
// Screen buttons, recognised by the name the touch lands on.
inline constexpr const char* Hit = "Hit";
inline constexpr const char* Kick = "Kick";
inline constexpr const char* Shoot = "Shoot";
} // namespace names
