// sitedrive: the game's command line. Plays the game in a window, or headless,
// or plays a scenario file and exits with its status.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GameSession.h"
#include "Runtime.h"
#include "DrivingBridge.h"
#include "engine/app/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/frontend/LevelSelection.h"

#ifndef SITEDRIVE_VERSION
#define SITEDRIVE_VERSION "dev"
#endif

namespace {

// Plays one scenario and returns its exit status. The headless and windowed branches both leave a
// result and a report, so the output after them is shared. Trouble with the report file does not
// change the status.
int run_scenario(const sitedrive::Options& o, const std::string& data_dir) {
  sitedrive::SessionOptions so;
  so.data_dir = data_dir;
  so.scenes_dir = o.scenes_dir;
  so.prefs_path = o.prefs.empty() ? ":memory:" : o.prefs;  // a fresh store per scenario
  // Tests the option itself, not so.prefs_path, so the in-memory store does not count as a path
  // the player named.
  so.prefs_given = !o.prefs.empty();
  so.headless = o.headless;
  sitedrive::GameSession session(so);
  if (std::string why = session.prefs_refusal(); !why.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n", why.c_str());
    return 2;
  }
  // Set before the scenario runs, so a level set by the scenario itself replaces this one.
  if (o.level) game::LevelSelection::LevelNo = *o.level;
  engine::ScenarioResult result;
  std::string report;
  if (o.headless) {
    sitedrive::DrivingScenarioHost host(session);
    engine::ScenarioRunner runner(session.engine(), host);
    result = runner.run_file(o.scenario);
    report = runner.report_json(result);
  } else {
    auto out = sitedrive::run_scenario_windowed(session, o);
    result = out.first;
    report = out.second;
  }
  for (auto& f : result.failures) std::fprintf(stderr, "%s\n", f.c_str());
  if (result.malformed) std::fprintf(stderr, "%s\n", result.error.c_str());
  if (!o.report.empty()) {
    std::ofstream out(o.report);
    out << report << "\n";
    if (!out) std::fprintf(stderr, "sitedrive: cannot write the report to %s\n", o.report.c_str());
  }
  int status = result.exit_status();
  // A status other than 0 or 1 is printed as malformed.
  std::printf("scenario %s: %s\n", o.scenario.c_str(),
              status == 0 ? "every expectation held" : status == 1 ? "expectations failed" : "malformed");
  return status;
}

}  // namespace

// Loads the first scene of the build list, or Gameplay when a level is given, and steps it until
// the frame count is reached or the game asks to quit. Both endings return 0; a refused store or a
// failed load returns 2.
int sitedrive::run_headless(const sitedrive::Options& o, const std::string& data_dir) {
  sitedrive::SessionOptions so;
  so.data_dir = data_dir;
  so.scenes_dir = o.scenes_dir;
  so.prefs_path = o.prefs;
  so.prefs_given = !o.prefs.empty();
  so.headless = true;
  sitedrive::GameSession session(so);
  if (std::string why = session.prefs_refusal(); !why.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n", why.c_str());
    return 2;
  }
  engine::Engine& e = session.engine();
  std::string first = e.scenes().build_list().front();
  if (o.level) {
    game::LevelSelection::LevelNo = *o.level;
    first = "Gameplay";
  }
  std::string err = e.scenes().load_now(first);
  if (!err.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n", err.c_str());
    return 2;
  }
  int frames = o.frames.value_or(600);
  int ran = 0;
  // Each frame advances 1/60 s however long it really takes, so the default 600 frames step about
  // 10 s. The count rises only after a frame has run, so it is right after an early quit too.
  for (; ran < frames && !e.quit_requested(); ++ran) e.frame(1.0 / 60);
  std::printf("sitedrive: ran %d frames headless (%.2f s of game time); scene \"%s\"", ran, e.time().time,
              e.scenes().active_name().c_str());
  if (first == "Gameplay") std::printf(", level index %d", game::LevelSelection::LevelNo);
  std::printf("; %zu objects; %d scene load(s)\n", e.world().object_count(), e.scenes().loads());
  return 0;
}

int main(int argc, char** argv) {
  // Leaves out argv[0], the program name, which would otherwise be refused as an unknown option.
  std::vector<std::string> args(argv + 1, argv + argc);
  sitedrive::ParseResult parsed = sitedrive::parse_command_line(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sitedrive: %s\n%s", parsed.error.c_str(), sitedrive::usage_text().c_str());
    return 2;
  }
  const sitedrive::Options& o = parsed.options;
  // A parse error wins over help, and help over version. Both return before the data folder is
  // searched for, so they work without game data.
  if (o.help) {
    std::printf("%s", sitedrive::usage_text().c_str());
    return 0;
  }
  if (o.version) {
    std::printf("sitedrive %s\n", SITEDRIVE_VERSION);
    return 0;
  }
  std::string data_dir = sitedrive::find_data_dir(argv[0]);
  // Tested before headless, because run_scenario handles both modes while run_headless does not
  // look at the scenario option.
  if (!o.scenario.empty()) return run_scenario(o, data_dir);
  if (o.headless) return run_headless(o, data_dir);
  return sitedrive::run_windowed(o, data_dir);
}
