#include "game/props/waterplane.h"

#include "engine/physics/Collider.h"

namespace game {

void waterplane::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag("PlayerTruck")) return;
  // Deferred to the end of the frame: the planes below still come up.
  object_ref().destroy();
  for (size_t i = 0; i < 4 && i < plane.size(); ++i) plane[i].set_active(true);
}

}  // namespace game
