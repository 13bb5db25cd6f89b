/*
 * Hands each of the game's component classes listed below to the engine's type registry, which is
 * how scene data can name them. It keeps no state; the registry passed in is all that changes.
 */
#include "game/GameTypes.h"

#include "engine/scene/Binding.h"
#include "game/frontend/DontDestroyMusic.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu.h"
#include "game/level/FollowActive.h"
#include "game/level/GamePlay.h"
#include "game/level/ShowHide.h"
#include "game/level/SoundButton.h"
#include "game/props/Arrow.h"
#include "game/props/OffsetScript.h"
#include "game/props/camerarotator.h"
#include "game/props/plough.h"
#include "game/props/stoneexit.h"
#include "game/props/waterplane.h"
#include "game/vehicles/L3Cutsceen.h"
#include "game/vehicles/L3ParkingPos.h"
#include "game/vehicles/Lifter.h"
#include "game/vehicles/Player.h"
#include "game/vehicles/Trailer.h"

namespace game {

// Call this before loading a scene that names one of these types. A new component needs its header
// included above and an add<>() line here; the class itself supplies the bindings, as
// LevelSelection and MainMenu do in their describe().
void register_game_types(engine::TypeRegistry& registry) {
  registry.add<LevelSelection>();
  registry.add<MainMenu>();
  registry.add<DontDestroyMusic>();
  registry.add<GamePlay>();
  registry.add<ShowHide>();
  registry.add<SoundButton>();
  registry.add<FollowActive>();
  registry.add<Lifter>();
  registry.add<Player>();
  registry.add<Trailer>();
  registry.add<L3Cutsceen>();
  registry.add<L3ParkingPos>();
  registry.add<plough>();
  registry.add<stoneexit>();
  registry.add<waterplane>();
  registry.add<Arrow>();
  registry.add<OffsetScript>();
  registry.add<camerarotator>();
}

}  // namespace game
