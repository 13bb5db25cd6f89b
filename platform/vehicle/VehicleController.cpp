#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {

void VehicleController::describe(engine::Binder<VehicleController>& b) {
  b.field("min_volume", &VehicleController::min_volume)
      .field("max_volume", &VehicleController::max_volume)
      .field("idle_volume", &VehicleController::idle_volume);
}

void register_vehicle_types(engine::TypeRegistry& registry) { registry.add<VehicleController>(); }

}  // namespace platform::vehicle
