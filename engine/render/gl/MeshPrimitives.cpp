#include "engine/render/gl/MeshPrimitives.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {
namespace {

constexpr int kRoundSegments = 24;

struct Builder {
  MeshData mesh;

  uint32_t vertex(Vec3 p, Vec3 n, float u, float v) {
    mesh.vertices.push_back({p, n, u, v});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }

  // A flat rectangle centred at `centre` with normal n = u_axis x v_axis, so that
  // seen from the front u_axis points right and v_axis up.
  void face(Vec3 centre, Vec3 u_axis, Vec3 v_axis, float half_u, float half_v) {
    Vec3 n = cross(u_axis, v_axis);
    Vec3 du = u_axis * half_u, dv = v_axis * half_v;
    uint32_t a = vertex(centre - du - dv, n, 0, 0);
    uint32_t b = vertex(centre + du - dv, n, 1, 0);
    uint32_t c = vertex(centre + du + dv, n, 1, 1);
    uint32_t d = vertex(centre - du + dv, n, 0, 1);
    tri(a, b, c);
    tri(a, c, d);
  }

  // A convex polygon given counter-clockwise as seen from the front.
  void polygon(const std::vector<Vec3>& points, const std::vector<std::pair<float, float>>& uvs, Vec3 n) {
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t i = 0; i < points.size(); ++i) vertex(points[i], n, uvs[i].first, uvs[i].second);
    for (uint32_t i = 1; i + 1 < points.size(); ++i) tri(first, first + i, first + i + 1);
  }

  // Applies a rotation to everything built so far (rotations keep the winding).
  void rotate(const std::function<Vec3(Vec3)>& r) {
    for (auto& v : mesh.vertices) {
      v.position = r(v.position);
      v.normal = r(v.normal);
    }
  }
};

MeshData cube() {
  Builder b;
  b.face({0.5f, 0, 0}, {0, 0, -1}, {0, 1, 0}, 0.5f, 0.5f);
  b.face({-0.5f, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0.5f, 0.5f);
  b.face({0, 0.5f, 0}, {-1, 0, 0}, {0, 0, 1}, 0.5f, 0.5f);
  b.face({0, -0.5f, 0}, {-1, 0, 0}, {0, 0, -1}, 0.5f, 0.5f);
  b.face({0, 0, 0.5f}, {1, 0, 0}, {0, 1, 0}, 0.5f, 0.5f);
  b.face({0, 0, -0.5f}, {-1, 0, 0}, {0, 1, 0}, 0.5f, 0.5f);
  return std::move(b.mesh);
}

MeshData plane() {
  Builder b;
  b.face({0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 0.5f, 0.5f);
  return std::move(b.mesh);
}

// Round shapes are built around Y with the angle running from +X towards +Z.
Vec3 ring(float angle, float radius, float y) { return {std::cos(angle) * radius, y, std::sin(angle) * radius}; }
float segment_angle(int i) { return 2 * kPi * static_cast<float>(i) / kRoundSegments; }

void disc(Builder& b, float y, bool facing_up) {
  Vec3 n{0, facing_up ? 1.0f : -1.0f, 0};
  uint32_t centre = b.vertex({0, y, 0}, n, 0.5f, 0.5f);
  uint32_t first = static_cast<uint32_t>(b.mesh.vertices.size());
  for (int i = 0; i <= kRoundSegments; ++i) {
    float a = segment_angle(i);
    b.vertex(ring(a, 0.5f, y), n, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
  }
  for (uint32_t i = 0; i < kRoundSegments; ++i) {
    if (facing_up) b.tri(centre, first + i + 1, first + i);
    else b.tri(centre, first + i, first + i + 1);
  }
}

MeshData cylinder_along_y() {
  Builder b;
  uint32_t first = static_cast<uint32_t>(b.mesh.vertices.size());
  for (int i = 0; i <= kRoundSegments; ++i) {
    float a = segment_angle(i);
    Vec3 n = ring(a, 1, 0);
    float u = static_cast<float>(i) / kRoundSegments;
    b.vertex(ring(a, 0.5f, -0.5f), n, u, 0);
    b.vertex(ring(a, 0.5f, 0.5f), n, u, 1);
  }
  for (uint32_t i = 0; i < kRoundSegments; ++i) {
    uint32_t bottom = first + 2 * i, top = bottom + 1, next_bottom = bottom + 2, next_top = bottom + 3;
    b.tri(bottom, next_top, next_bottom);
    b.tri(bottom, top, next_top);
  }
  disc(b, 0.5f, true);
  disc(b, -0.5f, false);
  return std::move(b.mesh);
}

MeshData cylinder_along_x() {
  MeshData m = cylinder_along_y();
  Builder b{std::move(m)};
  b.rotate([](Vec3 p) { return Vec3{p.y, -p.x, p.z}; });  // +Y axis onto +X
  return std::move(b.mesh);
}

MeshData sphere() {
  constexpr int kRings = 16;
  Builder b;
  auto at = [&](int ring_index, int seg) {
    float polar = kPi * static_cast<float>(ring_index) / kRings;
    float a = segment_angle(seg);
    Vec3 n{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
    return b.vertex(n * 0.5f, n, static_cast<float>(seg) / kRoundSegments, 1 - static_cast<float>(ring_index) / kRings);
  };
  // One row of vertices per ring; the poles get one vertex per segment so that
  // their UVs do not collapse.
  std::vector<std::vector<uint32_t>> rows(kRings + 1);
  for (int r = 0; r <= kRings; ++r)
    for (int s = 0; s <= kRoundSegments; ++s) rows[r].push_back(at(r, s));
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kRoundSegments; ++s) {
      uint32_t up = rows[r][s], up_next = rows[r][s + 1], low = rows[r + 1][s], low_next = rows[r + 1][s + 1];
      // At the poles one of the two triangles has no area: leave it out.
      if (r < kRings - 1) b.tri(low, up_next, low_next);
      if (r > 0) b.tri(low, up, up_next);
    }
  return std::move(b.mesh);
}

MeshData cone() {
  Builder b;
  // Built with the tip at +Y, then turned so that the tip points along +Z.
  float slant = std::sqrt(1.0f + 0.25f);
  for (int i = 0; i < kRoundSegments; ++i) {
    float a0 = segment_angle(i), a1 = segment_angle(i + 1), am = (a0 + a1) / 2;
    auto side_normal = [&](float a) { return Vec3{std::cos(a) / slant, 0.5f / slant, std::sin(a) / slant}; };
    float u0 = static_cast<float>(i) / kRoundSegments, u1 = static_cast<float>(i + 1) / kRoundSegments;
    uint32_t p0 = b.vertex(ring(a0, 0.5f, -0.5f), side_normal(a0), u0, 0);
    uint32_t p1 = b.vertex(ring(a1, 0.5f, -0.5f), side_normal(a1), u1, 0);
    uint32_t tip = b.vertex({0, 0.5f, 0}, side_normal(am), (u0 + u1) / 2, 1);
    b.tri(p0, tip, p1);
  }
  disc(b, -0.5f, false);
  b.rotate([](Vec3 p) { return Vec3{p.x, -p.z, p.y}; });  // +Y onto +Z
  return std::move(b.mesh);
}

MeshData wedge() {
  Builder b;
  const float h = 0.5f;
  b.face({0, -h, 0}, {-1, 0, 0}, {0, 0, -1}, h, h);  // floor
  b.face({0, 0, h}, {1, 0, 0}, {0, 1, 0}, h, h);     // back wall
  Vec3 slope_n = normalize({0, 1, -1});
  b.polygon({{h, -h, -h}, {-h, -h, -h}, {-h, h, h}, {h, h, h}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, slope_n);
  b.polygon({{h, -h, -h}, {h, h, h}, {h, -h, h}}, {{1, 0}, {0, 1}, {0, 0}}, {1, 0, 0});
  b.polygon({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, {{0, 0}, {1, 0}, {1, 1}}, {-1, 0, 0});
  return std::move(b.mesh);
}

MeshData arrow() {
  Builder b;
  const float half_thick = 0.05f;
  // Outline in (x, z), counter-clockwise seen from above: tip, head, shaft.
  const std::vector<std::pair<float, float>> outline = {
      {0, 0.5f}, {0.5f, 0}, {0.2f, 0}, {0.2f, -0.5f}, {-0.2f, -0.5f}, {-0.2f, 0}, {-0.5f, 0}};
  auto uv = [](std::pair<float, float> p) { return std::pair<float, float>{0.5f - p.first, p.second + 0.5f}; };
  for (bool top : {true, false}) {
    float y = top ? half_thick : -half_thick;
    Vec3 n{0, top ? 1.0f : -1.0f, 0};
    auto cap = [&](std::vector<int> idx) {
      if (!top) std::reverse(idx.begin() + 1, idx.end());
      std::vector<Vec3> pts;
      std::vector<std::pair<float, float>> uvs;
      for (int i : idx) {
        pts.push_back({outline[i].first, y, outline[i].second});
        uvs.push_back(uv(outline[i]));
      }
      b.polygon(pts, uvs, n);
    };
    // The head is a fan from the tip over the shaft's corners, so that no
    // vertex sits in the middle of another triangle's edge.
    cap({0, 1, 2});
    cap({0, 2, 5});
    cap({0, 5, 6});
    cap({2, 3, 4, 5});
  }
  float along = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    auto [x0, z0] = outline[i];
    auto [x1, z1] = outline[(i + 1) % outline.size()];
    Vec3 p0{x0, 0, z0}, p1{x1, 0, z1};
    Vec3 n = normalize(cross(p1 - p0, {0, 1, 0}));
    float len = length(p1 - p0);
    b.polygon({p0 - Vec3{0, half_thick, 0}, p1 - Vec3{0, half_thick, 0}, p1 + Vec3{0, half_thick, 0},
               p0 + Vec3{0, half_thick, 0}},
              {{along, 0}, {along + len, 0}, {along + len, 0.1f}, {along, 0.1f}}, n);
    along += len;
  }
  return std::move(b.mesh);
}

}  // namespace

const std::vector<std::string>& primitive_names() {
  static const std::vector<std::string> names = {"cube", "plane", "cylinder", "cylinder_y",
                                                 "sphere", "cone", "wedge", "arrow"};
  return names;
}

MeshData build_primitive(std::string_view name, bool* known) {
  if (known) *known = true;
  if (name == "cube") return cube();
  if (name == "plane") return plane();
  if (name == "cylinder") return cylinder_along_x();
  if (name == "cylinder_y") return cylinder_along_y();
  if (name == "sphere") return sphere();
  if (name == "cone") return cone();
  if (name == "wedge") return wedge();
  if (name == "arrow") return arrow();
  if (known) *known = false;
  return cube();
}

}  // namespace engine
