// LevelHud: what the driving HUD shows in a level — the driven vehicle's speed
// and gear, the minimap with the level's markers, the level's task as a hint.
#pragma once
#include "engine/core/Engine.h"
#include "game/hud/DrivingHud.h"

namespace game {

// Hidden (not visible) while no vehicle is driven or a level panel is open.
DriveHudState level_hud_state(engine::Engine& e);

// True while one of the level's panels (failed, paused, complete, first start)
// is open: it lies above everything, so the HUD and the on-screen driving
// controls stand aside and none of its buttons is covered.
bool level_panel_open(engine::Engine& e);

}  // namespace game
