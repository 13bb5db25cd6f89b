// The game's side of the scenario runner: the level index, the store, the
// device, and the expectations of the game, the platform services and the
// vehicle package.
#pragma once
#include "engine/app/ScenarioRunner.h"

namespace sitedrive {

class GameSession;

class GameScenarioHost : public engine::ScenarioHost {
 public:
  explicit GameScenarioHost(GameSession& session);
  void set_level(int level) override;
  void seed_pref_int(const std::string& key, int value) override;
  void seed_pref_float(const std::string& key, float value) override;
  double pref_number(const std::string& key) const override;
  void set_device_memory_mb(int mb) override;
  void set_ads_present(bool present) override;
  const engine::ScenarioExpectations& expectations() const override { return expectations_; }

 protected:
  GameSession& session_;

 private:
  engine::ScenarioExpectations expectations_;
};

}  // namespace sitedrive
