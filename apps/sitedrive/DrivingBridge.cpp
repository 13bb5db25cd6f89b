#include "DrivingBridge.h"

#include <algorithm>

#include "GameSession.h"
#include "engine/core/Engine.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/dynamics/Autopilot.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

namespace sitedrive {

namespace {

using platform::vehicle::VehicleController;

// Stop within this of the volume's centre; its walls are met well before.
constexpr float kArriveRadius = 1.0f;

VehicleController* controller_of(const engine::ObjectRef& r) {
  engine::GameObject* o = r.get();
  return o ? o->get_component<VehicleController>() : nullptr;
}

platform::vehicle::DriveInput to_input(const engine::DriveCommand& c) {
  return {.throttle = c.throttle, .brake = std::clamp(c.brake, 0.0f, 1.0f), .steer = c.steer, .handbrake = false};
}

}  // namespace

bool DrivingScenarioHost::supports_driving() const { return true; }

bool DrivingScenarioHost::hold_drive_input(const engine::DriveCommand& cmd) {
  VehicleController* vc = platform::vehicle::driven_vehicle(session_.engine());
  if (!vc) return false;
  engine::ObjectRef v = vc->object_ref();
  vc->set_drive_input(to_input(cmd));
  if (std::find(driven_.begin(), driven_.end(), v) == driven_.end()) driven_.push_back(v);
  return true;
}

void DrivingScenarioHost::release_drive_input() {
  for (const engine::ObjectRef& v : driven_)
    if (VehicleController* vc = controller_of(v)) vc->set_drive_input({});
  driven_.clear();
}

std::optional<engine::DriveCommand> DrivingScenarioHost::autodrive_command(const engine::ObjectRef& vehicle,
                                                                         engine::Vec3 target) {
  VehicleController* vc = controller_of(vehicle);
  if (!vc || !vc->dynamics()) return std::nullopt;
  const platform::vehicle::DriveInput in =
      platform::vehicle::steer_towards(*vc->dynamics(), target.x, target.z, kArriveRadius);
  return engine::DriveCommand{in.throttle, in.brake, in.steer};
}

bool DrivingScenarioHost::apply_drive(const engine::ObjectRef& vehicle, const engine::DriveCommand& cmd) {
  VehicleController* vc = controller_of(vehicle);
  if (!vc) return false;
  if (!vc->enabled()) vc->set_enabled(true);
  vc->set_drive_input(to_input(cmd));
  if (std::find(driven_.begin(), driven_.end(), vehicle) == driven_.end()) driven_.push_back(vehicle);
  return true;
}

}  // namespace sitedrive
