// Vector and rotation maths of the engine.
//
// Y is up and +Z is an object's forward axis. Euler angles are in degrees and
// compose as yaw (about Y) * pitch (about X) * roll (about Z), so that for a
// rotation without roll: pitch = -asin(forward.y), yaw = atan2(forward.x, forward.z).
// Readings are reported in [0, 360).
#pragma once
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) { return std::sqrt(dot(v, v)); }
inline float distance(Vec3 a, Vec3 b) { return length(a - b); }
inline Vec3 normalize(Vec3 v) {
  float l = length(v);
  return l > 1e-12f ? v / l : Vec3{};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Moves `current` towards `target` by at most `max_delta`; never overshoots.
inline Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
  Vec3 d = target - current;
  float dist = length(d);
  if (dist <= max_delta || dist < 1e-9f) return target;
  return current + d / dist * max_delta;
}

// Wraps an angle in degrees into [0, 360).
inline float wrap_degrees(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
  constexpr Quat() = default;
  constexpr Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

  static Quat axis_angle(Vec3 axis, float degrees) {
    Vec3 a = normalize(axis);
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {std::cos(h), a.x * s, a.y * s, a.z * s};
  }
  // Euler angles in degrees: pitch about X, yaw about Y, roll about Z.
  static Quat euler(float pitch, float yaw, float roll) {
    return axis_angle({0, 1, 0}, yaw) * axis_angle({1, 0, 0}, pitch) * axis_angle({0, 0, 1}, roll);
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }

  constexpr Quat operator*(Quat o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
  }
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  constexpr Quat conjugate() const { return {w, -x, -y, -z}; }
  Quat normalized() const {
    float l = std::sqrt(w * w + x * x + y * y + z * z);
    return l > 1e-12f ? Quat{w / l, x / l, y / l, z / l} : Quat{};
  }
  Vec3 forward() const { return (*this) * Vec3{0, 0, 1}; }
  Vec3 up() const { return (*this) * Vec3{0, 1, 0}; }
  Vec3 right() const { return (*this) * Vec3{1, 0, 0}; }

  // Readings in [0, 360), consistent with euler(): forward fixes pitch and yaw,
  // the up axis fixes roll.
  Vec3 euler_degrees() const;
  float pitch_degrees() const { return euler_degrees().x; }
  float yaw_degrees() const { return euler_degrees().y; }
};

// Rotation whose forward axis points along `dir` with no roll.
Quat look_rotation(Vec3 dir);
Quat slerp(Quat a, Quat b, float t);

// Column-major 4x4 matrix for rendering.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  static Mat4 perspective(float fov_y_deg, float aspect, float near_z, float far_z);
  static Mat4 orthographic(float l, float r, float b, float t, float n, float f);
  static Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up);
  Mat4 operator*(const Mat4& o) const;
  Mat4 inverse_rigid() const;  // inverse of a rotation + translation
};

}  // namespace engine
