/*
 * Finds the first active GamePlay in world order and calls its Pause operation by the name
 * describe() binds.
 */
#include "game/level/FocusPause.h"

#include "engine/core/Engine.h"
#include "game/level/GamePlay.h"

namespace game {

void pause_level_on_focus_loss(engine::Engine& e) {
  for (engine::GameObject* o : e.world().objects_in_order())
    if (auto* g = o->get_component<GamePlay>(); g && o->active_in_hierarchy()) {
      e.types().call(*g, "Pause");
      return;
    }
}

}  // namespace game
