#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletConvert.h"

namespace engine {

void BoxCollider::describe(Binder<BoxCollider>& b) {
  b.field("size", &BoxCollider::size);
  b.field_via<Vec3>("center", [](BoxCollider& c) -> Vec3& { return c.center; });
  b.field_via<bool>("is_trigger", [](BoxCollider& c) -> bool& { return c.is_trigger; });
}

Vec3 BoxCollider::shape_dimensions(Vec3 s) const {
  // Flat boxes stay boxes: a zero extent would give the collision tests nothing to hold.
  static constexpr float kMinHalf = 1e-4f;
  auto half = [](float size, float scale) { return std::max(std::fabs(size * scale) * 0.5f, kMinHalf); };
  return {half(size.x, s.x), half(size.y, s.y), half(size.z, s.z)};
}

std::unique_ptr<btCollisionShape> BoxCollider::create_shape(Vec3 h) const {
  auto box = std::make_unique<btBoxShape>(to_bt(h));
  // Bullet keeps the margin inside the box; thin boxes need a thinner one.
  float smallest = std::min({h.x, h.y, h.z});
  box->setMargin(std::min(box->getMargin(), smallest * 0.5f));
  return box;
}

}  // namespace engine
