/*
 * Snaps a tagged arrival into place; an empty `Pos` moves nothing, yet the volume is still used
 * up.
 */
#include "game/vehicles/L3ParkingPos.h"

#include "engine/physics/Collider.h"
#include "game/vehicles/BodySteps.h"

namespace game {

void L3ParkingPos::on_trigger_enter(engine::Collider& other) {
  engine::GameObject& arriving = other.game_object();
  if (!arriving.compare_tag("Player")) return;
  copy_pose(arriving.ref(), Pos);
  game_object().set_active(false);
}

}  // namespace game
