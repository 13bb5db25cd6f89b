// The platform services' scenario expectations: `ads` (interstitial and banner
// requests since the start) and `browser` (addresses opened).
#pragma once
#include <functional>

#include "engine/app/ScenarioRunner.h"

namespace platform {

class Browser;

struct AdCounts {
  std::function<int()> interstitials;
  std::function<int()> banners;
};

void add_scenario_expectations(engine::ScenarioExpectations& into, AdCounts ads, const Browser& browser);

}  // namespace platform
