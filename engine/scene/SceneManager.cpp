#include "engine/scene/SceneManager.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

int SceneManager::build_index_of(const std::string& name) const {
  for (size_t i = 0; i < build_list_.size(); ++i)
    if (build_list_[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::load(const std::string& name) { pending_ = name; }

void SceneManager::load(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(build_list_.size())) {
    log_error("no scene with build index " + std::to_string(build_index));
    return;
  }
  pending_ = build_list_[build_index];
}

void SceneManager::perform_pending_load() {
  if (!pending_) return;
  std::string name = std::move(*pending_);
  pending_.reset();
  std::string err = load_now(name);
  if (err.empty()) return;
  log_error(err);
  load_failure_ = err;
  std::vector<std::string> fallbacks;
  if (!build_list_.empty() && build_list_.front() != name) fallbacks.push_back(build_list_.front());
  if (!active_name_.empty() && active_name_ != name && (fallbacks.empty() || fallbacks[0] != active_name_))
    fallbacks.push_back(active_name_);
  for (const std::string& f : fallbacks) {
    std::string again = load_now(f);
    if (again.empty()) {
      log_info("returned to scene \"" + f + "\" after the failed load of \"" + name + "\"");
      return;
    }
    log_error(again);
  }
  log_error("no scene loads any more; quitting");
  engine_.request_quit();
}

std::string SceneManager::load_now(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path file = fs::path(scene_dir_) / (name + ".json");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return "scene \"" + name + "\": file not found: " + file.string();
  // The old scene's roots, taken before building: the new objects are roots too
  // and must not go with them.
  std::vector<ObjectRef> old_roots = engine_.world().roots();
  SceneBuild built = build_scene_file(engine_, file.string(), (fs::path(scene_dir_) / "prefabs").string());
  if (!built.ok) return built.error;
  // The old scene goes first, so the new one's awake() never sees it.
  for (auto* s : engine_.systems()) s->before_scene_change(engine_);
  World& world = engine_.world();
  for (auto& r : old_roots)
    if (GameObject* o = r.get(); o && !o->parent_object() && !o->survives_scene_load()) world.destroy_now(r);
  world.flush_destroyed();
  active_name_ = name;
  active_index_ = build_index_of(name);
  ++loads_;
  engine_.record_event("scene_load", name);
  world.bring_to_life(built.objects);
  // The new scene's start() runs at once, so its set-up is done before anything
  // else happens (the frame loop would run it first thing next frame anyway).
  engine_.run_pending_starts();
  return {};
}

}  // namespace engine
