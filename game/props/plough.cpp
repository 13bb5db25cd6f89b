/*
 * Shows or clears road pieces by level, one sequence per trigger exit; the sequence carries the
 * piece as a handle, so it can wait a frame and still tell whether the piece exists.
 */
#include "game/props/plough.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/frontend/LevelSelection.h"

namespace game {

void plough::on_trigger_exit(engine::Collider& other) { start_sequence(PassOver(other.game_object().ref())); }

engine::Sequence plough::PassOver(engine::ObjectRef piece) {
  engine::GameObject* o = piece.get();
  if (!o || !o->compare_tag("Road")) co_return;
  const int L = LevelSelection::LevelNo;
  if (L == 13 || L == 18 || L == 19) {
    co_await engine::next_frame();
    // Fetched again, as the wait may outlive the piece.
    if (engine::GameObject* laid = piece.get())
      if (auto* mesh = laid->get_component<engine::MeshRenderer>()) mesh->set_enabled(true);
  }
  if (LevelSelection::LevelNo == 10 || LevelSelection::LevelNo == 11) {
    piece.set_active(false);
    co_await engine::next_frame();
  }
}

}  // namespace game
