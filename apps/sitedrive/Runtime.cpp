#include "Runtime.h"

#include <cstdio>
#include <cstdlib>

#include "DrivingBridge.h"
#include "LevelHud.h"
#include "GameSession.h"
#include "ScenarioHostImpl.h"
#include "engine/app/WindowedRunner.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneManager.h"
#include "game/frontend/LevelSelection.h"
#include "platform/Ads.h"

namespace sitedrive {
namespace {

// Losing the window pauses a level the way its pause button does.
void pause_level(engine::Engine& e) {
  for (engine::GameObject* o : e.world().objects_in_order())
    if (engine::Component* c = o->get_component("GamePlay"); c && o->active_in_hierarchy()) {
      e.types().call(*c, "Pause");
      return;
    }
}

engine::WindowHooks game_hooks(GameSession& s) {
  engine::Engine& e = s.engine();
  engine::WindowHooks h;
  h.on_focus_lost = [&e] { pause_level(e); };
  h.apply_drive_input = [&e](const engine::PlayerDriveInput& in) { apply_player_input(e, in); };
  h.hud_state = [&e] { return level_hud_state(e); };
  platform::HouseAds* ads = &s.house_ads();
  h.ad_showing = [ads] { return ads->showing(); };
  h.ad_countdown = [ads] { return ads->countdown_left(); };
  h.ad_close = [ads] { ads->close(); };
  h.ad_tick = [ads](double dt) { ads->tick(dt); };
  return h;
}

engine::WindowConfig window_config(const Options& o, GameSession& s) {
  engine::WindowConfig c;
  c.width = o.window_width;
  c.height = o.window_height;
  c.fullscreen = o.fullscreen;
  c.asset_dir = s.asset_dir();
  c.fixed_frame_time = !o.screenshot.empty() || !o.scenario.empty();
  return c;
}

// The host of a scenario played in a window: every frame is drawn.
class WindowedScenarioHost : public DrivingScenarioHost {
 public:
  WindowedScenarioHost(GameSession& s, engine::WindowedRunner& w) : DrivingScenarioHost(s), window_(w) {}
  void after_frame() override { window_.present_only(); }
  bool screenshot(const std::string& path) override { return window_.save_screenshot(path); }

 private:
  engine::WindowedRunner& window_;
};

}  // namespace

int run_windowed(const Options& o, const std::string& data_dir) {
  SessionOptions so;
  so.data_dir = data_dir;
  so.scenes_dir = o.scenes_dir;
  so.prefs_path = o.prefs;
  so.headless = false;
  GameSession session(so);
  engine::Engine& e = session.engine();
  engine::WindowedRunner window(e, game_hooks(session));
  std::string err;
  if (!window.open(window_config(o, session), &err)) {
    std::fprintf(stderr, "sitedrive: %s\n", err.c_str());
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      std::fprintf(stderr, "sitedrive: no display here; try --headless, or run under xvfb-run\n");
    return 1;
  }
  // The window opens on a level (level 0 unless --level says otherwise); the
  // level's home button leads to the menu.
  game::LevelSelection::LevelNo = o.level.value_or(0);
  std::string first = "Gameplay";
  err = e.scenes().load_now(first);
  if (!err.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n", err.c_str());
    return 2;
  }
  if (!o.screenshot.empty()) {
    int frames = o.frames.value_or(120);
    for (int i = 1; i < frames; ++i)
      if (!window.frame()) return 0;
    window.request_screenshot(o.screenshot);
    window.frame();
    std::printf("sitedrive: saved %s after %d frames\n", o.screenshot.c_str(), frames);
    return 0;
  }
  while (window.frame()) {
  }
  return 0;
}

std::pair<engine::ScenarioResult, std::string> run_scenario_windowed(GameSession& session, const Options& o) {
  engine::WindowedRunner window(session.engine(), game_hooks(session));
  std::string err;
  if (!window.open(window_config(o, session), &err)) {
    engine::ScenarioResult r;
    r.malformed = true;
    r.error = "cannot open a window for the scenario: " + err;
    return {r, "{}"};
  }
  WindowedScenarioHost host(session, window);
  engine::ScenarioRunner runner(session.engine(), host);
  auto result = runner.run_file(o.scenario);
  if (!o.screenshot.empty()) window.save_screenshot(o.screenshot);
  return {result, runner.report_json(result)};
}

}  // namespace sitedrive
