/*
 * Sets the texture offset afresh each frame through a renderer looked up once in start; without
 * one, update does nothing.
 */
#include "game/props/OffsetScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void OffsetScript::start() { rend = game_object().get_component<engine::MeshRenderer>(); }

void OffsetScript::update() {
  if (!rend) return;
  // 3 s at 0.5 gives 1.5.
  const float offset = static_cast<float>(time().time * scrollSpeed);
  rend->set_texture_offset("_MainTex", {0, offset, 0});
}

}  // namespace game
