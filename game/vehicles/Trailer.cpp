/*
 * Trigger entries become calls on the level controller: a finish leaves completion to a delayed
 * sequence, a fail goes through at once.
 */
#include "game/vehicles/Trailer.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"
#include "game/vehicles/BodySteps.h"

namespace game {

void Trailer::describe(engine::Binder<Trailer>& b) {
  b.field("game", &Trailer::game).op("CompleteDelay", &Trailer::CompleteDelay);
}

// CompleteDelay waits in scaled time, so a scale left at 0 would keep it from finishing.
void Trailer::start() { time().time_scale = 1; }

void Trailer::on_trigger_enter(engine::Collider& other) {
  GamePlay* g = game.get();
  if (!g) return;
  const engine::GameObject& volume = other.game_object();
  if (volume.compare_tag("Finish1")) {
    set_drag(object_ref(), 3);
    GamePlay::at(g->Parking, LevelSelection::LevelNo).set_active(false);
    start_sequence(CompleteDelay());
  }
  if (volume.compare_tag("_Fail")) g->Fail();
}

engine::Sequence Trailer::CompleteDelay() {
  co_await engine::seconds(3);
  set_drag(object_ref(), 0);
  // Looked up again, since the reference may have emptied during the wait.
  if (GamePlay* g = game.get()) g->Complete();
}

}  // namespace game
