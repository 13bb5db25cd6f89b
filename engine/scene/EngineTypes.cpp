/*
 * Adds the engine's component types to a TypeRegistry. The scene loader looks types up by name in
 * such a registry, both for a component's "type" and for calls, and rejects names it cannot find.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneLink.h"
#include "engine/ui/MapView.h"
#include "engine/ui/Ui.h"

namespace engine {

void register_engine_types(TypeRegistry& r) {
  r.add<Animator>();
  r.add<AnimClip>();
  r.add<AudioSource>();
  r.add<Camera>();
  r.add<MeshRenderer>();
  r.add<Text>();
  r.add<Image>();
  r.add<Button>();
  r.add<Slider>();
  r.add<MapView>();
  r.add<MapMarker>();
  r.add<UiNavigation>();
  r.add<SceneLink>();
}

}  // namespace engine
