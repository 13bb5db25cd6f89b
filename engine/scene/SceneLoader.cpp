// Placeholder until the JSON loader lands; refuses every file.
#include "engine/scene/SceneLoader.h"

namespace engine {
SceneBuild build_scene_file(Engine&, const std::string& path, const std::string&) {
  return {false, path + ": scene loader not built yet", {}};
}
SceneBuild build_scene_text(Engine&, const std::string&, const std::string& label, const std::string&) {
  return {false, label + ": scene loader not built yet", {}};
}
}  // namespace engine
