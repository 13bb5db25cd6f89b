// Scenario files as an attacker writes them, played on a small scene: the
// reader must run them or call them malformed, never crash or throw, and the
// report must stay valid JSON.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/ScenarioRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"

namespace {

struct Host : engine::ScenarioHost {
  int lvl = 0;
  std::map<std::string, double> prefs;
  void set_level(int l) override { lvl = l; }
  void seed_pref_int(const std::string& k, int v) override { prefs[k] = v; }
  void seed_pref_float(const std::string& k, float v) override { prefs[k] = v; }
  double pref_number(const std::string& k) const override {
    auto it = prefs.find(k);
    return it == prefs.end() ? 0 : it->second;
  }
  void set_device_memory_mb(int) override {}
  void set_ads_present(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::set_log_quiet(true), true);
  (void)quiet;
  engine::Engine e;
  engine::PhysicsWorld physics;
  physics.install(e);
  e.scenes().set_scene_dir(SITEDRIVE_SOURCE_DIR "/tests/app/fixtures/scenes");
  e.scenes().set_build_list({"Second"});
  Host host;
  engine::ScenarioRunner runner(e, host);
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::ScenarioResult r = runner.run_text(text, "fuzz.json");
  if (r.malformed && r.error.empty()) std::abort();
  auto report = nlohmann::json::parse(runner.report_json(r));  // throws (and so fails) on invalid output
  (void)report;
  return 0;
}
