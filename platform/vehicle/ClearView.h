// ClearView: a guide (arrow, marker) that never blocks the view of the driven
// vehicle. While the camera is inside or just in front of it, while it lies on
// the line from the camera to the vehicle (a towed load included), or while it
// overlaps the vehicle's body, its renderers and its children's are
// switched off; they come back once the view is clear. The object stays active,
// so whatever the guide does goes on.
//
//   {"type": "ClearView", "radius": 2.5}   // the guide's size about its origin, metres
#pragma once
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace engine {
class MeshRenderer;
}

namespace platform::vehicle {

class ClearView : public engine::Component {
  SD_COMPONENT(ClearView)
 public:
  float radius = 2.5f;          // metres about the object's origin
  float vehicle_radius = 2.0f;  // the driven vehicle's body about its origin

  static void describe(engine::Binder<ClearView>& b);
  void late_update() override;
  void on_disable() override;

  bool hiding() const { return hiding_; }

 private:
  bool blocks_view() const;
  void show(bool visible);

  bool hiding_ = false;
  // The renderers this switched off (object, index among its renderers), so
  // that only those come back on.
  std::vector<std::pair<engine::ObjectRef, size_t>> switched_off_;
};

}  // namespace platform::vehicle
