// BoxCollider: a box of `size` (in the object's local units, scaled by its lossy
// scale) centred on `center`. Scene fields: "size", "center", "is_trigger".
//
//   auto* box = obj->add_component<engine::BoxCollider>();
//   box->size = {2, 1, 4};
//   box->is_trigger = true;   // a volume that reports on_trigger_enter/exit
#pragma once
#include "engine/physics/Collider.h"
#include "engine/scene/Binding.h"

namespace engine {

class BoxCollider : public Collider {
  SD_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};

  static void describe(Binder<BoxCollider>& b);

 protected:
  Vec3 shape_dimensions(Vec3 lossy_scale) const override;
  std::unique_ptr<btCollisionShape> create_shape(Vec3 half_extents) const override;
};

}  // namespace engine
