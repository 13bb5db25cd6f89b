// The real game binary, timed from outside as a player meets it:
//
// - start-up to the first main-menu frame, headless and in a window;
// - the CPU cost of one windowed frame of the gameplay scene (`--level 8`: the
//   trailer rig and the loader both in the world) against one of the same
//   scene with every mesh switched off: the same UI over an empty world.
//
// A frame's cost is CPU seconds of the whole process (every rasteriser thread
// included) per presented frame: the difference between a long and a short run
// over the difference in frames, so start-up and loading drop out. Windowed rows
// need a display (`make bench` runs under xvfb-run) and are skipped without one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Cost {
  double cpu_s = 0;
  double wall_s = 0;
  bool ok = false;
};

double children_cpu_s() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

Cost run(const std::string& args) {
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + SITEDRIVE_BINARY + "' " + args + " > /dev/null 2>&1";
  double cpu0 = children_cpu_s();
  auto t0 = std::chrono::steady_clock::now();
  int status = std::system(cmd.c_str());
  Cost c;
  c.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  c.cpu_s = children_cpu_s() - cpu0;
  c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return c;
}

fs::path work_dir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("sitedrive-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string write_scenario(const std::string& name, int frames, const std::string& scene, int level) {
  nlohmann::json steps = nlohmann::json::array();
  if (scene == "Gameplay") {
    // Past the first-start panel and the engine start: the driving screen.
    steps.push_back({{"click", "/Canvas/StartPanel/Ok"}});
    steps.push_back({{"click", "/Canvas/Hud/EngineStart"}});
    steps.push_back({{"input", {{"throttle", 0.5}}}, {"for", frames / 60.0}});
  } else {
    steps.push_back({{"frames", frames}});
  }
  nlohmann::json doc = {{"scene", scene}, {"level", level}, {"prefs", {{"Once", 1}}}, {"steps", steps}};
  fs::path p = work_dir() / (name + ".json");
  std::ofstream(p) << doc.dump(2);
  return p.string();
}

// The game's scenes with every MeshRenderer built switched off: nothing of the
// world is drawn, the UI is untouched.
std::string scenes_without_meshes() {
  fs::path out = work_dir() / "scenes-no-meshes";
  if (fs::exists(out)) return out.string();
  fs::path src = fs::path(SITEDRIVE_SOURCE_DIR) / "scenes";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    fs::path to = out / fs::relative(entry.path(), src);
    if (entry.is_directory()) {
      fs::create_directories(to);
      continue;
    }
    fs::create_directories(to.parent_path());
    std::ifstream in(entry.path());
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || entry.path().extension() != ".json") {
      fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
      continue;
    }
    auto strip = [](auto& self, nlohmann::json& v) -> void {
      if (v.is_object()) {
        if (v.value("type", "") == "MeshRenderer") v["enabled"] = false;
        for (auto& [k, child] : v.items()) self(self, child);
      } else if (v.is_array()) {
        for (auto& child : v) self(self, child);
      }
    };
    strip(strip, j);
    std::ofstream(to) << j.dump();
  }
  return out.string();
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

void BM_StartupToMenuHeadless(benchmark::State& state) {
  for (auto _ : state) {
    Cost c = run("--headless --frames 1");
    if (!c.ok) state.SkipWithError("the game did not start headless");
    state.SetIterationTime(c.wall_s);
    state.counters["cpu_s"] = c.cpu_s;
  }
}
BENCHMARK(BM_StartupToMenuHeadless)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartupToMenuWindowed(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("no display");
    return;
  }
  std::string scenario = write_scenario("menu-first-frame", 1, "MainMenu", 0);
  for (auto _ : state) {
    Cost c = run("--scenario '" + scenario + "'");
    if (!c.ok) state.SkipWithError("the game did not open its window");
    state.SetIterationTime(c.wall_s);
    state.counters["cpu_s"] = c.cpu_s;
  }
}
BENCHMARK(BM_StartupToMenuWindowed)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// CPU seconds per presented frame of `scenes` (empty: the game's own) at `--level 8`.
void windowed_frame(benchmark::State& state, const std::string& scenes) {
  if (!have_display()) {
    state.SkipWithError("no display");
    return;
  }
  constexpr int kShort = 60, kLong = 360;
  std::string extra = scenes.empty() ? "" : " --scenes '" + scenes + "'";
  std::string short_run = write_scenario("gameplay-short", kShort, "Gameplay", 8);
  std::string long_run = write_scenario("gameplay-long", kLong, "Gameplay", 8);
  for (auto _ : state) {
    Cost a = run("--scenario '" + short_run + "'" + extra);
    Cost b = run("--scenario '" + long_run + "'" + extra);
    if (!a.ok || !b.ok) state.SkipWithError("the gameplay scenario failed");
    double cpu_per_frame = (b.cpu_s - a.cpu_s) / (kLong - kShort);
    state.SetIterationTime(cpu_per_frame);
    state.counters["cpu_s_per_frame"] = cpu_per_frame;
    state.counters["fps_at_full_speed"] = (kLong - kShort) / std::max(1e-9, b.wall_s - a.wall_s);
  }
}

void BM_WindowedFrameLevel8(benchmark::State& state) { windowed_frame(state, ""); }
BENCHMARK(BM_WindowedFrameLevel8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WindowedFrameEmptyWorldSameUi(benchmark::State& state) { windowed_frame(state, scenes_without_meshes()); }
BENCHMARK(BM_WindowedFrameEmptyWorldSameUi)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
