// Losing the window (the player switched away, or minimised the game) pauses a
// running level the way its pause button does: the pause panel shows, time and
// sound stop. Outside a level nothing happens.
//
//   hooks.on_focus_lost = [&engine] { game::pause_level_on_focus_loss(engine); };
#pragma once

namespace engine {
class Engine;
}

namespace game {

void pause_level_on_focus_loss(engine::Engine& e);

}  // namespace game
