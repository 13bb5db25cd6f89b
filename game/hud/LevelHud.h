// LevelHud: what the driving HUD shows in a level — the driven vehicle's speed
// and gear, the minimap with the level's markers, the level's task as a hint.
#pragma once
#include "engine/core/Engine.h"
#include "game/hud/DrivingHud.h"

namespace game {

DriveHudState level_hud_state(engine::Engine& e);

}  // namespace game
