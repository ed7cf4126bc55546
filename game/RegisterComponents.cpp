/*
 * Fills the engine's global component registry with the game's own component types, each paired
 * with the text name it is known by. The work is one flat run of add calls with no branches, and
 * each type and each name occurs once. Engine components such as SpriteRenderer and TextMesh are
 * not added here. A new game component needs both its header among the includes and a line in the
 * matching group.
 */
#include "game/RegisterComponents.h"

#include "engine/core/ComponentType.h"
#include "game/ads/AdManag.h"
#include "game/ai/EnnemyDirection.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/Explosion.h"
#include "game/combat/Hp.h"
#include "game/combat/HpBarre.h"
#include "game/combat/ImpactEffect.h"
#include "game/combat/Kick.h"
#include "game/combat/Markers.h"
#include "game/combat/PowerUpListe.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Main.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/Createrrain.h"
#include "game/flow/EndlessModeManaj.h"
#include "game/flow/EntreScene.h"
#include "game/flow/EntryAsce.h"
#include "game/flow/GameManag.h"
#include "game/flow/Level.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/LevelNum.h"
#include "game/flow/NextLevelDoor.h"
#include "game/flow/RepertoireObjet.h"
#include "game/flow/SolManag.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/flow/WorldVar.h"
#include "game/objects/BoxLike.h"
#include "game/objects/BugMoove.h"
#include "game/objects/DestroyInTime.h"
#include "game/objects/DestroyOnHit.h"
#include "game/objects/LightVar.h"
#include "game/objects/Markers.h"
#include "game/objects/MovibleObject.h"
#include "game/objects/MoviblePhysic.h"
#include "game/objects/Orbite.h"
#include "game/objects/Telk.h"
#include "game/objects/chutebloc.h"
#include "game/objects/disemblr.h"
#include "game/objects/grab.h"
#include "game/objects/permaRotation.h"
#include "game/objects/suiveur.h"
#include "game/replay/KnockoutReplay.h"
#include "game/ui/ControlLayout.h"
#include "game/ui/ControlsMenu.h"
#include "game/ui/HudLayout.h"
#include "game/ui/KeyHints.h"
#include "game/ui/Menu.h"
#include "game/ui/MenuInGame.h"
#include "game/ui/SkinDetail.h"
#include "game/ui/SkinManager.h"
#include "game/ui/SkinWear.h"
#include "game/ui/frameps.h"
#include "game/ui/skinJoueur.h"
#include "game/view/Cam.h"
#include "game/view/Markers.h"
#include "game/view/Parralax.h"
#include "game/view/Viseur.h"
#include "game/view/makeview.h"
#include "game/weapons/Markers.h"
#include "game/weapons/Target_Me.h"
#include "game/weapons/Tourelle.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"
#include "game/weapons/slowBullet.h"

namespace game {

// Has to run before anything looks up a game component by name in the registry. The names are
// written out by hand beside the types, so the compiler does not notice a misspelt or swapped
// string.
void registerComponents() {
    // Held by reference, so that the additions reach the shared registry itself.
    auto& r = engine::ComponentRegistry::global();
    // fighter
    r.add<PlayerDirection>("PlayerDirection");
    r.add<Equilibre>("Equilibre");
    r.add<Jambe>("Jambe");
    // The component name "Pied" and the tag "pied" in Names.h are different strings that differ
    // only in case.
    r.add<Pied>("Pied");
    r.add<Main>("Main");
    // Listed with the fighter's parts although its header lies under game/objects; the group
    // headings are for the reader and do not change the registered name.
    r.add<grab>("grab");
    // view
    r.add<Cam>("Cam");
    // There is no include named after this type, nor after reflect, particle, damPlus or missile,
    // so look beyond the file names when searching for their declarations.
    r.add<art>("art");
    r.add<Viseur>("Viseur");
    r.add<Parralax>("Parralax");
    r.add<makeview>("makeview");
    // objects
    r.add<DestroyInTime>("DestroyInTime");
    r.add<reflect>("reflect");
    r.add<DestroyOnHit>("DestroyOnHit");
    r.add<BugMoove>("BugMoove");
    r.add<Orbite>("Orbite");
    r.add<suiveur>("suiveur");
    r.add<MovibleObject>("MovibleObject");
    // MoviblePhysic and MovibleObject are separate types with similar names, so check that the
    // type and the string on a line agree.
    r.add<MoviblePhysic>("MoviblePhysic");
    r.add<permaRotation>("permaRotation");
    r.add<Telk>("Telk");
    r.add<chutebloc>("chutebloc");
    r.add<BoxLike>("BoxLike");
    r.add<LightVar>("LightVar");
    r.add<disemblr>("disemblr");
    // combat: hit feedback
    r.add<CinematicSystem>("CinematicSystem");
    r.add<ImpactEffect>("ImpactEffect");
    r.add<Explosion>("Explosion");
    r.add<particle>("particle");
    // combat: life, hits, kicks, effect zones
    r.add<UnitLife>("UnitLife");
    r.add<Hp>("Hp");
    r.add<HpBarre>("HpBarre");
    // The same spelling serves as the name of a screen button in Names.h, but that one names an
    // object and this one a component type.
    r.add<Kick>("Kick");
    r.add<ColideResetJump>("ColideResetJump");
    r.add<PowerUpListe>("PowerUpListe");
    r.add<damPlus>("damPlus");
    // ai
    r.add<EnnemyDirection>("EnnemyDirection");
    // weapons
    r.add<arme>("arme");
    // As with the other types that start in lower case, the string repeats the type's exact
    // capitals.
    r.add<bullet>("bullet");
    r.add<slowBullet>("slowBullet");
    r.add<Tourelle>("Tourelle");
    r.add<Target_Me>("Target_Me");
    r.add<missile>("missile");
    // ui
    r.add<HudLayout>("HudLayout");
    r.add<KeyHints>("KeyHints");
    r.add<Menu>("Menu");
    r.add<MenuInGame>("MenuInGame");
    r.add<frameps>("frameps");
    r.add<SkinManager>("SkinManager");
    r.add<SkinDetail>("SkinDetail");
    r.add<skinJoueur>("skinJoueur");
    r.add<SkinWear>("SkinWear");
    r.add<ControlsMenu>("ControlsMenu");
    r.add<ControlLayout>("ControlLayout");
    // flow: game state, levels, elevators, spawns
    r.add<GameManag>("GameManag");
    r.add<LevelNum>("LevelNum");
    r.add<WorldVar>("WorldVar");
    r.add<LevelGenerator>("LevelGenerator");
    r.add<Level>("Level");
    r.add<EntryAsce>("EntryAsce");
    r.add<NextLevelDoor>("NextLevelDoor");
    r.add<EntreScene>("EntreScene");
    r.add<TriggerAppaMonster>("TriggerAppaMonster");
    // Unusual spellings such as this one are part of the registered name. Correcting the string
    // alone would leave content that uses the present spelling without a match, so both have to
    // change together.
    r.add<Createrrain>("Createrrain");
    r.add<EndlessModeManaj>("EndlessModeManaj");
    r.add<SolManag>("SolManag");
    r.add<RepertoireObjet>("RepertoireObjet");
    // ads
    r.add<AdManag>("AdManag");
    // replay
    r.add<KnockoutReplay>("KnockoutReplay");
}

} // namespace game
