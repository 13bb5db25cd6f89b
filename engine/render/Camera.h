// Camera: a view into the scene. The windowed renderer draws through the active,
// enabled camera of highest `depth` (ties: the one latest in scene order).
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace engine {

class Camera : public Component {
  SD_COMPONENT(Camera)
 public:
  float far_clip = 1000.0f;
  float near_clip = 0.3f;
  float field_of_view = 60.0f;  // vertical, degrees
  float depth = 0;
  Color clear_color{0.53f, 0.72f, 0.90f, 1};  // sky

  static void describe(Binder<Camera>& b) {
    b.field("far_clip", &Camera::far_clip)
        .field("near_clip", &Camera::near_clip)
        .field("field_of_view", &Camera::field_of_view)
        .field("depth", &Camera::depth)
        .field("clear_color", &Camera::clear_color);
  }
};

}  // namespace engine
