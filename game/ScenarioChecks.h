// The game's scenario expectations: `level` (LevelNo, the level being played).
#pragma once
#include "engine/app/ScenarioRunner.h"

namespace game {

void add_scenario_expectations(engine::ScenarioExpectations& into);

}  // namespace game
