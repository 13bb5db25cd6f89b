#include "Runtime.h"

#include <cstdio>

#include "DrivingBridge.h"
#include "GameSession.h"

namespace sitedrive {

int run_windowed(const Options& options, const std::string& data_dir) {
  std::fprintf(stderr, "sitedrive: this build has no window yet; running headless\n");
  return run_headless(options, data_dir);
}

std::pair<engine::ScenarioResult, std::string> run_scenario_windowed(GameSession& session, const Options& options) {
  DrivingScenarioHost host(session);
  engine::ScenarioRunner runner(session.engine(), host);
  auto result = runner.run_file(options.scenario);
  return {result, runner.report_json(result)};
}

}  // namespace sitedrive
