// The vehicle package's scenario expectations: `input_mode` (the package's own
// mode number) and `engine_sound` ([min, max, idle] of an object's
// VehicleController).
//
//   engine::ScenarioExpectations checks;
//   platform::vehicle::add_scenario_expectations(checks, driving_controls);
#pragma once
#include "engine/app/ScenarioRunner.h"

namespace platform::vehicle {

class DrivingControls;

void add_scenario_expectations(engine::ScenarioExpectations& into, const DrivingControls& controls);

}  // namespace platform::vehicle
