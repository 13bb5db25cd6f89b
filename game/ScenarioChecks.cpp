/*
 * Adds the "level" expectation, which compares the wanted value with LevelSelection::LevelNo as it
 * stands when the check runs.
 */
#include "game/ScenarioChecks.h"

#include <nlohmann/json.hpp>

#include "game/frontend/LevelSelection.h"

namespace game {

void add_scenario_expectations(engine::ScenarioExpectations& into) {
  into["level"] = [](const nlohmann::json& want, engine::ExpectationContext& ctx) {
    ctx.check_number("level", want, LevelSelection::LevelNo);
  };
}

}  // namespace game
