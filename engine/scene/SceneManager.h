// SceneManager: the build list, loading scenes by name or build index, and the
// active scene.
//
// `load(...)` only requests: the load happens at the end of the frame (after
// deferred destroys). A scene file that fails to load there (mid-game) must not
// leave the player on a dead screen: the message goes to stderr and is kept for
// the window to show (`load_failure`), and the game returns to a scene that loads:
// the first of the build list, else the scene it was in, read again; if neither
// loads, the game asks to quit. `load_now` is for start-up and tests: it loads at
// once and returns the error, if any.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);

  // Folder holding <Name>.json for every scene of the build list (and prefabs/).
  void set_scene_dir(std::string dir) { scene_dir_ = std::move(dir); }
  const std::string& scene_dir() const { return scene_dir_; }
  void set_build_list(std::vector<std::string> names) { build_list_ = std::move(names); }
  const std::vector<std::string>& build_list() const { return build_list_; }
  int build_index_of(const std::string& name) const;  // -1 when not in the list

  void load(const std::string& name);
  void load(int build_index);
  bool load_pending() const { return pending_.has_value(); }
  // Runs a requested load (Engine::end_of_frame calls it).
  void perform_pending_load();
  // Loads at once; returns the error message, or an empty string on success.
  std::string load_now(const std::string& name);

  // The message of the last mid-game load that failed, until dismissed.
  const std::string& load_failure() const { return load_failure_; }
  void dismiss_load_failure() { load_failure_.clear(); }

  const std::string& active_name() const { return active_name_; }
  int active_index() const { return active_index_; }
  int loads() const { return loads_; }

 private:
  Engine& engine_;
  std::string scene_dir_ = "scenes";
  std::vector<std::string> build_list_{"MainMenu", "LevelSlection", "Gameplay"};
  std::optional<std::string> pending_;
  std::string active_name_;
  std::string load_failure_;
  int active_index_ = -1;
  int loads_ = 0;
};

}  // namespace engine
