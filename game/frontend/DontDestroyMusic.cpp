#include "game/frontend/DontDestroyMusic.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

// Runs when the object is created, before any start() of its scene: the kept
// music object of an earlier load is already there to be counted.
void DontDestroyMusic::awake() {
  engine::World& world = game_object().world();
  if (world.find_all_with_tag(kTag).size() >= 2) world.destroy(object_ref());
  game_object().dont_destroy_on_load();
}

void DontDestroyMusic::start() { time().time_scale = 1; }

engine::GameObject* DontDestroyMusic::kept(engine::World& world) {
  for (const engine::ObjectRef& r : world.find_all_with_tag(kTag))
    if (engine::GameObject* o = r.get(); o && !o->pending_destroy()) return o;
  return nullptr;
}

engine::AudioSource* DontDestroyMusic::kept_source(engine::World& world) {
  engine::GameObject* o = kept(world);
  return o ? o->get_component<engine::AudioSource>() : nullptr;
}

}  // namespace game
