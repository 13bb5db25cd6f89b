// DrivingBridge: between a scenario's driving steps (input, autodrive) and the
// vehicle package.
#pragma once
#include <vector>

#include "ScenarioHostImpl.h"
#include "engine/core/Engine.h"

namespace sitedrive {

// A scenario host that can drive (input and autodrive steps).
class DrivingScenarioHost : public GameScenarioHost {
 public:
  using GameScenarioHost::GameScenarioHost;
  bool supports_driving() const override;
  bool knows_control(std::string_view name) const override;
  bool hold_drive_input(const engine::DriveControls& controls) override;
  void release_drive_input() override;
  bool autodrive(const engine::ObjectRef& vehicle, engine::Vec3 target) override;

 private:
  std::vector<engine::ObjectRef> driven_;  // vehicles whose controls a step holds
};

}  // namespace sitedrive
