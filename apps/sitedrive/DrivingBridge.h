// DrivingBridge: between a scenario's driving steps (input, autodrive) and the
// vehicle package.
#pragma once
#include <optional>
#include <vector>

#include "ScenarioHostImpl.h"
#include "engine/core/Engine.h"

namespace sitedrive {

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
