// The game's side of the scenario runner: the level index, the store, the
// advertisement and browser counts, and the driving controls.
#pragma once
#include "engine/app/ScenarioRunner.h"

namespace sitedrive {

class GameSession;

class GameScenarioHost : public engine::ScenarioHost {
 public:
  explicit GameScenarioHost(GameSession& session) : session_(session) {}
  void set_level(int level) override;
  int level() const override;
  void seed_pref_int(const std::string& key, int value) override;
  void seed_pref_float(const std::string& key, float value) override;
  double pref_number(const std::string& key) const override;
  void set_device_memory_mb(int mb) override;
  void set_ads_present(bool present) override;
  int interstitial_requests() const override;
  int banner_requests() const override;
  int browser_opens() const override;
  int input_mode() const override;

 protected:
  GameSession& session_;
};

}  // namespace sitedrive
