/*
 * Stores a level index from 0 to 19 in LevelNo, resets the time scale and loads "Gameplay"; other
 * indices change nothing.
 */
#include "game/frontend/LevelPicker.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/frontend/LevelSelection.h"

namespace game {

void LevelPicker::Pick(int level) {
  if (level < 0 || level > 19) return;
  LevelSelection::LevelNo = level;
  time().time_scale = 1;
  engine().scenes().load("Gameplay");
}

}  // namespace game
