/*
 * Derives world poses by recursing through the parents on each call and caches nothing, so a
 * reading is current even right after a parent moved. World setters convert their value into the
 * parent's space and then use the local setters, which bump change_count_ for physics. A parent's
 * move does not bump its children's counts, so a reader has to look at the whole chain.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent_object();
  return p ? &p->transform() : nullptr;
}

void Transform::set_local_position(Vec3 p) {
  local_position_ = p;
  // Counts even when p equals the old value; physics then puts a non-kinematic body back at this
  // pose.
  ++change_count_;
}

void Transform::set_local_rotation(Quat q) {
  local_rotation_ = q.normalized();
  ++change_count_;
}

Quat Transform::rotation() const {
  Transform* p = parent();
  return p ? (p->rotation() * local_rotation_).normalized() : local_rotation_;
}

// Multiplies axis by axis and ignores the rotations in between, so a rotated child under an
// unevenly scaled parent gets only an approximation.
Vec3 Transform::lossy_scale() const {
  Transform* p = parent();
  Vec3 s = local_scale_;
  if (p) {
    Vec3 ps = p->lossy_scale();
    s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
  }
  return s;
}

Vec3 Transform::transform_point(Vec3 local) const {
  Vec3 scaled{local.x * local_scale_.x, local.y * local_scale_.y, local.z * local_scale_.z};
  Vec3 in_parent = local_position_ + local_rotation_ * scaled;
  Transform* p = parent();
  return p ? p->transform_point(in_parent) : in_parent;
}

// Undoes transform_point from the outermost parent inwards: with position 1 and scale 2 on x,
// local 3 gives 7, and (7 - 1) / 2 gives 3 again.
Vec3 Transform::inverse_transform_point(Vec3 world) const {
  Transform* p = parent();
  Vec3 in_parent = p ? p->inverse_transform_point(world) : world;
  Vec3 v = local_rotation_.conjugate() * (in_parent - local_position_);
  // A zero scale has flattened this axis and the coordinate is lost; 0 stands in instead of a
  // division by zero.
  auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {safe(v.x, local_scale_.x), safe(v.y, local_scale_.y), safe(v.z, local_scale_.z)};
}

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? p->transform_point(local_position_) : local_position_;
}

void Transform::set_position(Vec3 world_position) {
  Transform* p = parent();
  set_local_position(p ? p->inverse_transform_point(world_position) : world_position);
}

void Transform::set_rotation(Quat world_rotation) {
  Transform* p = parent();
  set_local_rotation(p ? p->rotation().conjugate() * world_rotation : world_rotation);
}

void Transform::rotate_local(Vec3 axis, float degrees) {
  set_local_rotation(local_rotation_ * Quat::axis_angle(axis, degrees));
}

Mat4 Transform::world_matrix() const {
  Mat4 local = Mat4::trs(local_position_, local_rotation_, local_scale_);
  Transform* p = parent();
  return p ? p->world_matrix() * local : local;
}

}  // namespace engine
