#include "ScenarioHostImpl.h"

#include "GameSession.h"
#include "game/frontend/LevelSelection.h"
#include "platform/Ads.h"
#include "platform/Browser.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/vehicle/DrivingControls.h"

namespace sitedrive {

void GameScenarioHost::set_level(int level) { game::LevelSelection::LevelNo = level; }
int GameScenarioHost::level() const { return game::LevelSelection::LevelNo; }
void GameScenarioHost::seed_pref_int(const std::string& key, int value) { session_.prefs().set_int(key, value); }
void GameScenarioHost::seed_pref_float(const std::string& key, float value) { session_.prefs().set_float(key, value); }

double GameScenarioHost::pref_number(const std::string& key) const {
  for (const auto& entry : session_.prefs().entries())
    if (entry.key == key) return entry.is_float ? static_cast<double>(entry.f) : entry.i;
  return 0;
}

void GameScenarioHost::set_device_memory_mb(int mb) { session_.device().set_memory_mb_override(mb); }
void GameScenarioHost::set_ads_present(bool present) { session_.set_ads_present(present); }

int GameScenarioHost::interstitial_requests() const {
  return session_.recording_ads().interstitials() + session_.house_ads().interstitials();
}
int GameScenarioHost::banner_requests() const {
  return session_.recording_ads().banners() + session_.house_ads().banners();
}
int GameScenarioHost::browser_opens() const { return static_cast<int>(session_.browser().opened().size()); }
int GameScenarioHost::input_mode() const { return session_.driving_controls().input_mode(); }

}  // namespace sitedrive
