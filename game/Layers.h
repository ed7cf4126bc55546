#pragma once
// The physics layers every game rule relies on. The numbers are fixed by the game's rules;
// content/physics.json names them for the collision matrix, and a test keeps the two in
// agreement.

namespace layers {

inline constexpr int Ground = 0;      // ground and scenery; a dead fighter's own weapons
inline constexpr int Ui = 5;          // screen buttons: found by the point query, meet nothing
inline constexpr int PlayerBody = 9;  // bodies of a player-side fighter
inline constexpr int EnemyBody = 12;  // bodies of an enemy; its controller here counts it in
inline constexpr int PlayerHit = 13;  // player-side kick hitboxes and held weapons
inline constexpr int EnemyHit = 14;   // enemy-side kick hitboxes and held weapons
inline constexpr int PlayerShot = 15; // weapons released by the player's side, its bullets
inline constexpr int EnemyShot = 16;  // weapons released by enemies, their bullets
inline constexpr int Neutral = 17;    // free weapons on the map, every body of a dead fighter

// The names content/physics.json gives these layers, in the order above.
struct NamedLayer {
    const char* name;
    int number;
};
inline constexpr NamedLayer kNamed[] = {
    {"ground", Ground},         {"ui", Ui},
    {"playerBody", PlayerBody}, {"enemyBody", EnemyBody},
    {"playerHit", PlayerHit},   {"enemyHit", EnemyHit},
    {"playerShot", PlayerShot}, {"enemyShot", EnemyShot},
    {"neutral", Neutral},
};

} // namespace layers
