// Loading a scene file against parsing the same JSON alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"

namespace {

// A generated scene of 400 objects with a few components each, kept in memory.
const std::string& scene_text() {
  // The text is built on the first call and handed out by reference after that, so later calls
  // cost no generation.
  static const std::string text = [] {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) {
      // Each entry brings a nested child, so 200 entries make 400 objects. Every tenth one is
      // tagged Finish: i = 0, 10 up to 190, 20 in all.
      objects.push_back({{"id", "o" + std::to_string(i)},
                         {"name", "Object" + std::to_string(i)},
                         {"tag", i % 10 == 0 ? "Finish" : "Untagged"},
                         {"transform", {{"position", {i * 1.0, 0, 2.0}}, {"euler", {0, i * 3.0, 0}}}},
                         {"components",
                          {{{"type", "MeshRenderer"}, {"mesh", "cube"}, {"color", {0.5, 0.4, 0.3}}},
                           {{"type", "BoxCollider"}, {"size", {1, 2, 1}}, {"is_trigger", i % 2 == 0}}}},
                         {"children", {{{"name", "Child"}, {"components", {{{"type", "Text"}, {"text", "label"}}}}}}}});
    }
    return nlohmann::json{{"objects", objects}}.dump();
  }();
  return text;
}

void BM_JsonParse(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(scene_text());
    // Keeps the optimiser from dropping a parse whose result nothing reads.
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_JsonParse);

void BM_SceneLoad(benchmark::State& state) {
  engine::Engine e;
  engine::PhysicsWorld physics;
  // The generated objects carry BoxColliders, so the physics world is installed before the first
  // build.
  physics.install(e);
  for (auto _ : state) {
    engine::SceneBuild b = engine::build_scene_text(e, scene_text(), "bench.json", "");
    if (!b.ok) state.SkipWithError(b.error.c_str());
    // Teardown runs with the clock stopped, so the figure covers building alone and each iteration
    // starts without the previous one's objects.
    state.PauseTiming();
    // Children are skipped here and left to their root; the null test passes over handles that are
    // already empty.
    for (auto& o : b.objects)
      if (o.get() && !o.get()->parent_object()) e.world().destroy_now(o);
    e.world().flush_destroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad);

// Loading time per object stays flat as scenes grow (it once grew with the square).
void BM_SceneLoadObjects(benchmark::State& state) {
  // These objects have a name and nothing else, so the time measured is the loader's own cost per
  // object.
  nlohmann::json objects = nlohmann::json::array();
  for (int64_t i = 0; i < state.range(0); ++i) objects.push_back({{"name", "o" + std::to_string(i)}});
  const std::string text = nlohmann::json{{"objects", objects}}.dump();
  engine::Engine e;
  for (auto _ : state) {
    engine::SceneBuild b = engine::build_scene_text(e, text, "bench.json", "");
    if (!b.ok) state.SkipWithError(b.error.c_str());
    state.PauseTiming();
    for (auto& o : b.objects)
      if (o.get() && !o.get()->parent_object()) e.world().destroy_now(o);
    e.world().flush_destroyed();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
// Runs 1024, 4096, 16384 and 65536 objects and fits the times to a straight line in N.
BENCHMARK(BM_SceneLoadObjects)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace
