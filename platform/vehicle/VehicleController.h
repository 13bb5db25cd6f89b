// VehicleController: the vehicle package's component on every drivable vehicle.
//
// The level code switches it off and on (Component::set_enabled) to take a
// vehicle out of the player's hands, and sets the three engine-sound volumes:
// the hum at standstill (idle), and the range the engine sound spans between
// low and high revs (min .. max). The driving itself (wheels, throttle, the
// driving camera) lives in this same class, on top of these fields.
//
//   auto* vc = truck.get()->get_component<platform::vehicle::VehicleController>();
//   vc->set_engine_sound(0, 0, 0);   // the truck falls silent
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace platform::vehicle {

class VehicleController : public engine::Component {
  SD_COMPONENT(VehicleController)
 public:
  // Engine-sound volumes, 0..1, before the listener volume scales them.
  float min_volume = 0.01f;
  float max_volume = 0.5f;
  float idle_volume = 0.2f;

  void set_engine_sound(float min, float max, float idle) {
    min_volume = min;
    max_volume = max;
    idle_volume = idle;
  }

  static void describe(engine::Binder<VehicleController>& b);
};

// Registers the vehicle package's component types with the scene loader.
void register_vehicle_types(engine::TypeRegistry& registry);

}  // namespace platform::vehicle
