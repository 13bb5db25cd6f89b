/*
 * Registers two checks by name in the scenario runner's table. Each is a lambda that compares the
 * wanted JSON with live values and reports differences through the context.
 */
#include "platform/vehicle/ScenarioChecks.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {

using nlohmann::json;

void add_scenario_expectations(engine::ScenarioExpectations& into, const DrivingControls& controls) {
  // Captured by reference: the controls must outlive the table, and the mode is read when the
  // check runs, not when it is added.
  into["input_mode"] = [&controls](const json& want, engine::ExpectationContext& ctx) {
    ctx.check_number("input_mode", want, controls.input_mode());
  };
  into["engine_sound"] = [](const json& value, engine::ExpectationContext& ctx) {
    for (auto& [ref, want] : ctx.map_of(value, "engine_sound").items()) {
      if (!want.is_array() || want.size() != 3) ctx.malformed("expect engine_sound needs [min, max, idle]");
      auto* vc = ctx.object(ref).get_component<VehicleController>();
      if (!vc) {
        ctx.fail("engine_sound " + ref, "a VehicleController", "none");
        continue;
      }
      const float got[3] = {vc->min_volume, vc->max_volume, vc->idle_volume};
      bool same = true;
      // The slack absorbs float against double: 0.1f is not exactly the 0.1 parsed from JSON. A
      // non-number counts as a mismatch.
      for (int i = 0; i < 3; ++i)
        if (!want[i].is_number() || std::fabs(want[i].get<double>() - got[i]) > 1e-4) same = false;
      if (!same) ctx.fail("engine_sound " + ref, ctx.show(want), ctx.show(json{got[0], got[1], got[2]}));
    }
  };
}

}  // namespace platform::vehicle
