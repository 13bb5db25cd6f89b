#include "DrivingBridge.h"

#include "engine/core/Engine.h"
#include "platform/vehicle/VehicleController.h"

namespace sitedrive {

engine::ObjectRef driven_vehicle(engine::Engine& e) {
  for (engine::GameObject* o : e.world().objects_in_order()) {
    auto* vc = o->get_component<platform::vehicle::VehicleController>();
    if (vc && vc->enabled() && o->active_in_hierarchy()) return o->ref();
  }
  return {};
}

void apply_player_input(engine::Engine&, const engine::PlayerDriveInput&) {}

bool DrivingScenarioHost::supports_driving() const { return false; }
bool DrivingScenarioHost::hold_drive_input(const engine::DriveCommand&) { return false; }
void DrivingScenarioHost::release_drive_input() {}
std::optional<engine::DriveCommand> DrivingScenarioHost::autodrive_command(const engine::ObjectRef&, engine::Vec3) {
  return std::nullopt;
}
bool DrivingScenarioHost::apply_drive(const engine::ObjectRef&, const engine::DriveCommand&) { return false; }

}  // namespace sitedrive
