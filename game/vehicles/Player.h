// Player: the dump truck's task component (checkpoints, dump body).
//
// For now it carries what the level controller reaches through its field `p`:
// the load in the truck's bed. The checkpoint handling builds on these fields.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class GamePlay;

class Player : public engine::Component {
  SD_COMPONENT(Player)
 public:
  engine::CRef<GamePlay> game;     // the level controller
  engine::ObjectRef RawMaterial;   // the load in the truck's bed

  static void describe(engine::Binder<Player>& b);
};

}  // namespace game
