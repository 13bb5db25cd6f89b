// DrivingBridge: between the player's (or a scenario's) driving input and the
// vehicle package: which vehicle is being driven, its HUD, and the scenario
// runner's input/autodrive steps.
#pragma once
#include <optional>
#include <vector>

#include "ScenarioHostImpl.h"
#include "engine/app/DriveInput.h"
#include "engine/core/Engine.h"

namespace sitedrive {

// Hands the player's controls of this frame to the driven vehicle: the brake
// pedal brakes and, held at a standstill, reverses.
void apply_player_input(engine::Engine& e, const engine::PlayerDriveInput& input);
// (HUD state comes with the windowed runtime.)

// A scenario host that can drive (input and autodrive steps).
class DrivingScenarioHost : public GameScenarioHost {
 public:
  using GameScenarioHost::GameScenarioHost;
  bool supports_driving() const override;
  bool hold_drive_input(const engine::DriveCommand& cmd) override;
  void release_drive_input() override;
  std::optional<engine::DriveCommand> autodrive_command(const engine::ObjectRef& vehicle, engine::Vec3 target) override;
  bool apply_drive(const engine::ObjectRef& vehicle, const engine::DriveCommand& cmd) override;

 private:
  std::vector<engine::ObjectRef> driven_;  // vehicles whose controls a step holds
};

}  // namespace sitedrive
