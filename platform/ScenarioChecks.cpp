/*
 * Registers the `ads` and `browser` checks, which compare the numbers a scenario wants with counts
 * read when the check runs, not at registration.
 */
#include "platform/ScenarioChecks.h"

#include <nlohmann/json.hpp>

#include "platform/Browser.h"

namespace platform {

using nlohmann::json;

void add_scenario_expectations(engine::ScenarioExpectations& into, AdCounts ads, const Browser& browser) {
  into["ads"] = [ads = std::move(ads)](const json& value, engine::ExpectationContext& ctx) {
    for (auto& [kind, want] : ctx.map_of(value, "ads").items()) {
      if (kind == "interstitial") ctx.check_number("ads interstitial", want, ads.interstitials());
      else if (kind == "banner") ctx.check_number("ads banner", want, ads.banners());
      else ctx.malformed("expect ads: unknown kind " + kind);
    }
  };
  // Captured by reference, unlike the ad counters moved in above, so the browser must outlive the
  // expectations map.
  into["browser"] = [&browser](const json& want, engine::ExpectationContext& ctx) {
    ctx.check_number("browser", want, static_cast<double>(browser.opened().size()));
  };
}

}  // namespace platform
