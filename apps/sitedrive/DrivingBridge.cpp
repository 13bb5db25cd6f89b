/*
 * Applies a scenario's driving steps to vehicle controllers, either as named control values for
 * the driven vehicle or as steering computed towards a point. Both ways list the vehicle in
 * driven_ once. Releasing gives a neutral input to the listed vehicles that still have a
 * controller, then empties the list.
 */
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

// An absent control counts as 0, so a step that names only throttle also sets brake and steer to
// 0.
float control(const engine::DriveControls& c, std::string_view name) {
  auto it = c.find(name);
  return it == c.end() ? 0.0f : it->second;
}

platform::vehicle::DriveInput to_input(const engine::DriveControls& c) {
  return {.throttle = control(c, "throttle"),
          .brake = std::clamp(control(c, "brake"), 0.0f, 1.0f),
          .steer = control(c, "steer"),
          .handbrake = false};
}

}  // namespace

bool DrivingScenarioHost::supports_driving() const { return true; }

bool DrivingScenarioHost::knows_control(std::string_view name) const {
  return name == "throttle" || name == "brake" || name == "steer";
}

bool DrivingScenarioHost::hold_drive_input(const engine::DriveControls& cmd) {
  VehicleController* vc = platform::vehicle::driven_vehicle(session_.engine());
  if (!vc) return false;
  // Remembered as an object reference, not a controller pointer, so release can look the
  // controller up again and skip a vehicle that is gone.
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

bool DrivingScenarioHost::autodrive(const engine::ObjectRef& vehicle, engine::Vec3 target) {
  VehicleController* vc = controller_of(vehicle);
  if (!vc || !vc->dynamics()) return false;
  // A disabled controller is switched on here, and release_drive_input does not switch it off
  // again.
  if (!vc->enabled()) vc->set_enabled(true);
  vc->set_drive_input(platform::vehicle::steer_towards(*vc->dynamics(), target.x, target.z, kArriveRadius));
  if (std::find(driven_.begin(), driven_.end(), vehicle) == driven_.end()) driven_.push_back(vehicle);
  return true;
}

}  // namespace sitedrive
