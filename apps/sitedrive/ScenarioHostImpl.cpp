/*
 * Carries out a scenario's setup steps on the game session and gathers the expectations a scenario
 * can check. The constructor fills one set of expectations from the game, the platform services
 * and the vehicle package. The setters pass their values on to the session's services or to the
 * game's level index.
 */
#include "ScenarioHostImpl.h"

#include "GameSession.h"
#include "game/ScenarioChecks.h"
#include "game/frontend/LevelSelection.h"
#include "platform/Ads.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/ScenarioChecks.h"
#include "platform/vehicle/ScenarioChecks.h"

namespace sitedrive {

// The session must outlive this host, since session_ and the two count callbacks refer to it.
GameScenarioHost::GameScenarioHost(GameSession& session) : session_(session) {
  game::add_scenario_expectations(expectations_);
  // Requests reach whichever service is installed: the recording one headless, the house one in a window.
  platform::AdCounts ads{
      [&session] { return session.recording_ads().interstitials() + session.house_ads().interstitials(); },
      [&session] { return session.recording_ads().banners() + session.house_ads().banners(); }};
  platform::add_scenario_expectations(expectations_, std::move(ads), session.browser());
  platform::vehicle::add_scenario_expectations(expectations_, session.driving_controls());
}

void GameScenarioHost::set_level(int level) { game::LevelSelection::LevelNo = level; }
void GameScenarioHost::seed_pref_int(const std::string& key, int value) { session_.prefs().set_int(key, value); }
void GameScenarioHost::seed_pref_float(const std::string& key, float value) { session_.prefs().set_float(key, value); }

// Returns the stored number as a double whether it was kept as an int or a float. An unknown key
// gives 0, just like a stored 0.
double GameScenarioHost::pref_number(const std::string& key) const {
  for (const auto& entry : session_.prefs().entries())
    if (entry.key == key) return entry.is_float ? static_cast<double>(entry.f) : entry.i;
  return 0;
}

void GameScenarioHost::set_device_memory_mb(int mb) { session_.device().set_memory_mb_override(mb); }
void GameScenarioHost::set_ads_present(bool present) { session_.set_ads_present(present); }

}  // namespace sitedrive
