/*
 * Runs the game or a scenario in a window that draws the overlays over the scene. Both entry
 * points build the overlays and hooks around a session before the window opens, because the runner
 * takes the hooks when it is constructed. An ordinary run loads a first scene, then either renders
 * a set number of frames for a screenshot or enters the main loop. A scenario run borrows its
 * caller's session and lets the scenario runner play the file.
 */
#include "Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DrivingBridge.h"
#include "GameSession.h"
#include "ScenarioHostImpl.h"
#include "host/PageStatus.h"
#include "engine/app/WindowedRunner.h"
#include "engine/app/host/Host.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneManager.h"
#include "game/frontend/LevelSelection.h"
#include "game/hud/LevelHud.h"
#include "game/level/FocusPause.h"
#include "platform/Ads.h"
#include "platform/ads/HouseAdOverlay.h"
#include "platform/vehicle/onscreen/OnScreenControls.h"

namespace sitedrive {
namespace {

// What the window draws over the scene UI, bottom to top: the vehicle package's
// driving controls, the game's HUD, the house advertisement.
struct GameOverlays {
  // The callbacks hold a reference to the engine, so the overlays must not be used once their
  // session is gone.
  explicit GameOverlays(GameSession& s)
      : controls(s.engine()), hud([&e = s.engine()] { return game::level_hud_state(e); }), ad(s.house_ads()) {
    controls.hide_while([&e = s.engine()] { return game::level_panel_open(e); });
  }
  platform::vehicle::OnScreenControls controls;
  game::DrivingHud hud;
  platform::HouseAdOverlay ad;
};

// The hooks point to the engine and the overlays without owning them, so both must outlive the
// window. The list keeps the bottom to top order, so a new overlay belongs at the place where it
// should lie in the stack.
engine::WindowHooks game_hooks(GameSession& s, GameOverlays& overlays) {
  engine::Engine& e = s.engine();
  engine::WindowHooks h;
  h.on_focus_lost = [&e] { game::pause_level_on_focus_loss(e); };
  h.overlays = {&overlays.controls, &overlays.hud, &overlays.ad};
  return h;
}

engine::WindowConfig window_config(const Options& o, GameSession& s) {
  engine::WindowConfig c;
  c.width = o.window_width;
  c.height = o.window_height;
  c.fullscreen = o.fullscreen;
  c.asset_dir = s.asset_dir();
  c.fixed_frame_time = !o.screenshot.empty() || !o.scenario.empty();
  // A problem with the graphics settings only prints a warning; the window still uses the
  // configuration that was returned.
  std::string warning;
  c.graphics = engine::read_graphics_config(engine::default_graphics_config_path(), &warning);
  if (!warning.empty()) std::fprintf(stderr, "sitedrive: graphics settings: %s\n", warning.c_str());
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
  so.prefs_given = !o.prefs.empty();
  so.headless = false;
  // On the heap and shared with the frame loop: in a browser the loop runs on after
  // this function (and main) returned.
  struct WindowedGame {
    explicit WindowedGame(const SessionOptions& so)
        : session(so), overlays(session), window(session.engine(), game_hooks(session, overlays)) {}
    GameSession session;
    GameOverlays overlays;
    engine::WindowedRunner window;
  };
  auto game = std::make_shared<WindowedGame>(so);
  GameSession& session = game->session;
  // Checked before the window opens, so a refused store ends the run with status 2 and shows
  // nothing.
  if (std::string why = session.prefs_refusal(); !why.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n", why.c_str());
    return 2;
  }
  engine::Engine& e = session.engine();
  engine::WindowedRunner& window = game->window;
  std::string err;
  if (!window.open(window_config(o, session), &err)) {
    std::fprintf(stderr, "sitedrive: %s\n", err.c_str());
    // The hint appears only when neither variable is set; the status is 1 either way.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      std::fprintf(stderr, "sitedrive: no display here; try --headless, or run under xvfb-run\n");
    return 1;
  }
  // The window opens on the main menu; --level starts that level directly.
  std::string first = e.scenes().build_list().front();
  if (o.level) {
    // Set before the load, so the level is already chosen when the gameplay scene comes up.
    game::LevelSelection::LevelNo = *o.level;
    first = "Gameplay";
  }
  err = e.scenes().load_now(first);
  if (!err.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n", err.c_str());
    return 2;
  }
  if (!o.screenshot.empty()) {
    int frames = o.frames.value_or(120);
    // Runs all frames but the last, which is drawn below after the screenshot is requested. With
    // 120 frames, i goes from 1 to 119 and frame 120 is saved; with 1 the loop is skipped. If the
    // window stops early, the run ends with status 0 and no picture.
    for (int i = 1; i < frames; ++i)
      if (!window.frame()) return 0;
    window.request_screenshot(o.screenshot);
    window.frame();
    if (!window.last_screenshot_saved()) {
      std::fprintf(stderr, "sitedrive: could not write the screenshot to %s\n", o.screenshot.c_str());
      return 1;
    }
    std::printf("sitedrive: saved %s after %d frames\n", o.screenshot.c_str(), frames);
    return 0;
  }
  expose_status_to_page(session);
  // The lambda holds its own shared pointer to the game, which keeps alive the session that the
  // page status refers to for as long as the loop keeps the lambda.
  engine::host::run_main_loop([game] { return game->window.frame(); });
  return 0;
}

// Returns the result together with its JSON report. A window that cannot open becomes a malformed
// result with an empty JSON object, so the caller handles it like any other outcome.
std::pair<engine::ScenarioResult, std::string> run_scenario_windowed(GameSession& session, const Options& o) {
  GameOverlays overlays(session);
  engine::WindowedRunner window(session.engine(), game_hooks(session, overlays));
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
  // The scenario's status stays its own; a picture that could not be written is said.
  if (!o.screenshot.empty() && !window.save_screenshot(o.screenshot))
    std::fprintf(stderr, "sitedrive: could not write the screenshot to %s\n", o.screenshot.c_str());
  const engine::PresentStats& p = window.present_stats();
  std::printf("sitedrive: presented %ld frames; longest interval between two %.3f s\n", p.frames,
              p.longest_interval_s);
  if (std::string passes = window.pass_times(); !passes.empty())
    std::printf("sitedrive: pass times at the end: %s\n", passes.c_str());
  return {result, runner.report_json(result)};
}

}  // namespace sitedrive
