// SceneLoader: builds objects from a scene file (JSON; see docs/scene-format.md).
//
// Everything is validated while building: a file that does not parse (file, line,
// column), an unknown component type or field, a reference to nothing, a field of
// the wrong kind, a required reference left empty. Each error names the file and
// the JSON pointer of the offending value. On error nothing of the file stays in
// the world. References (ids or /paths) resolve once every object is built, so
// they may point forward; ids inside a prefab are local to each instance.
// On success the objects are built but not yet live: the caller brings them to
// life (after the old scene is gone).
//
//   SceneBuild b = build_scene_file(engine, "scenes/Gameplay.json", "scenes/prefabs");
//   if (!b.ok) log_error(b.error); else engine.world().bring_to_life(b.objects);
#pragma once
#include <string>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class Engine;

struct SceneBuild {
  bool ok = false;
  std::string error;               // one clear message when !ok
  std::vector<ObjectRef> objects;  // every object built, in scene order
};

// `prefab_dir` holds shared prefabs (<name>.json) referenced by "prefab".
SceneBuild build_scene_file(Engine& engine, const std::string& path, const std::string& prefab_dir);
SceneBuild build_scene_text(Engine& engine, const std::string& text, const std::string& file_label,
                            const std::string& prefab_dir);

}  // namespace engine
