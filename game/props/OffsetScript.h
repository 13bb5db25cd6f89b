// OffsetScript: scrolls the main texture ("_MainTex") of its object's own
// material along V, at `scrollSpeed` texture lengths per second of game time.
// The offset follows the game clock (it is set, not added up), so every belt
// shows the same offset in the same frame, and it stands still while paused.
// A conveyor belt's scene switches it off ("enabled": false) until the belt runs.
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class OffsetScript : public engine::Component {
  SD_COMPONENT(OffsetScript)
 public:
  static void describe(engine::Binder<OffsetScript>&) {}
  void start() override;
  void update() override;

 private:
  float scrollSpeed = 0.5f;
  engine::MeshRenderer* rend = nullptr;  // on this object, so it lives as long as this component
};

}  // namespace game
