/*
 * Passes scene loading and quitting on to the engine; an empty scene name loads nothing.
 */
#include "engine/scene/SceneLink.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void SceneLink::Load() {
  if (!scene.empty()) engine().scenes().load(scene);
}

void SceneLink::Quit() { engine().request_quit(); }

}  // namespace engine
