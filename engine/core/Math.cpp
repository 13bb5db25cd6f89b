/*
 * Converts between directions, quaternions and Euler angles, blends rotations, and builds the
 * matrices for rendering. Angles come in and go out in degrees and are turned into radians only
 * around the trigonometric calls. Matrices are column-major, so the translation sits in elements
 * 12 to 14.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

Vec3 Quat::euler_degrees() const {
  Vec3 f = forward();
  // Rounding can push f.y just past 1, where asin gives NaN, hence the clamp. A pitch of 30 turns
  // forward to y = -0.5, and -asin(-0.5) gives 30 back; a pitch of -30 is reported as 330.
  float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kRadToDeg;
  float yaw;
  float roll;
  float horiz = std::sqrt(f.x * f.x + f.z * f.z);
  if (horiz > 1e-6f) {
    yaw = std::atan2(f.x, f.z) * kRadToDeg;
    // Roll is what is left after undoing yaw and pitch.
    Quat rest = (Quat::axis_angle({0, 1, 0}, yaw) * Quat::axis_angle({1, 0, 0}, pitch)).conjugate() * (*this);
    Vec3 r = rest.right();
    roll = std::atan2(r.y, r.x) * kRadToDeg;
  } else {
    // Looking straight up or down: put everything into yaw.
    Vec3 r = right();
    // Pitch leaves the right axis alone, so yaw can still be read from it when forward has no
    // horizontal part.
    yaw = std::atan2(-r.z, r.x) * kRadToDeg;
    roll = 0;
  }
  return {wrap_degrees(pitch), wrap_degrees(yaw), wrap_degrees(roll)};
}

Quat look_rotation(Vec3 dir) {
  Vec3 f = normalize(dir);
  // normalize() returns zero for a tiny vector, which ends here as the identity rotation.
  if (length(f) < 1e-6f) return {};
  float yaw = std::atan2(f.x, f.z) * kRadToDeg;
  float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kRadToDeg;
  return Quat::euler(pitch, yaw, 0);
}

Quat slerp(Quat a, Quat b, float t) {
  float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // q and -q are the same rotation; flipping one makes the blend take the shorter way.
  if (d < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    d = -d;
  }
  // Close to 1 the sine below nears zero and the division loses precision, so nearly equal
  // rotations are blended linearly and renormalized.
  if (d > 0.9995f) {
    Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return r.normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
  Mat4 out;
  Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
  float v[16] = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
  std::copy(v, v + 16, out.m);
  return out;
}

Mat4 Mat4::perspective(float fov_y_deg, float aspect, float n, float f) {
  Mat4 o;
  float t = 1.0f / std::tan(fov_y_deg * kDegToRad * 0.5f);
  std::fill(o.m, o.m + 16, 0.0f);
  o.m[0] = t / aspect;
  o.m[5] = t;
  // Depth maps to -1..1 after division by w = -z: a point at z = -n gets clip z = -n and w = n, so
  // -1; one at z = -f gets 1.
  o.m[10] = (f + n) / (n - f);
  o.m[11] = -1;
  o.m[14] = 2 * f * n / (n - f);
  return o;
}

Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  std::fill(o.m, o.m + 16, 0.0f);
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  o.m[15] = 1;
  return o;
}

// Right-handed view matrix: the camera looks down its -Z. Our objects look along
// +Z, so callers pass eye + forward as the target.
Mat4 Mat4::look_at(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 f = normalize(target - eye);
  Vec3 s = normalize(cross(f, up));
  Vec3 u = cross(s, f);
  Mat4 o;
  float v[16] = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0,
                 -dot(s, eye), -dot(u, eye), dot(f, eye), 1};
  std::copy(v, v + 16, o.m);
  return o;
}

Mat4 Mat4::operator*(const Mat4& b) const {
  Mat4 o;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      // Element (row r, column c) is at c * 4 + r; the product applies b first, then this matrix.
      for (int k = 0; k < 4; ++k) s += m[k * 4 + r] * b.m[c * 4 + k];
      o.m[c * 4 + r] = s;
    }
  return o;
}

Mat4 Mat4::inverse_rigid() const {
  Mat4 o;
  // transpose the rotation part
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) o.m[c * 4 + r] = m[r * 4 + c];
  // The inverse moves by minus the transposed rotation times t: without rotation, (1, 2, 3)
  // becomes (-1, -2, -3).
  Vec3 t{m[12], m[13], m[14]};
  for (int r = 0; r < 3; ++r)
    o.m[12 + r] = -(o.m[r] * t.x + o.m[4 + r] * t.y + o.m[8 + r] * t.z);
  o.m[3] = o.m[7] = o.m[11] = 0;
  o.m[15] = 1;
  return o;
}

}  // namespace engine
