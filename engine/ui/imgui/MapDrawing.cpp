/*
 * Paints a top-down plan into an ImGui draw list. draw_map turns each visible mesh at or under the
 * map's root into a flat Footprint in screen coordinates, sorts these by height so that higher
 * things cover lower ones, and hands them to fill. Markers come after that, taken from the whole
 * world and not only from under the root, so they lie over the picture. Everything is clipped to
 * the given rect.
 */
#include "engine/ui/imgui/MapDrawing.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/MapView.h"

namespace engine {
namespace {

// Corners of a round footprint, one every 18 degrees.
constexpr int kRoundSegments = 20;

// points and uvs run in parallel: fill reads the same index from both whenever there is a texture.
struct Footprint {
  std::vector<ImVec2> points;  // convex, on screen
  std::vector<ImVec2> uvs;
  unsigned texture = 0;
  ImU32 color = 0;
  float top = 0;  // world height of its highest point: lower things are drawn first
};

// Channels outside 0..1 are clamped first, since a larger value would spill into the neighbouring
// byte. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
ImU32 to_color(Color c) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Walks up the parents from o itself, so the root counts as below itself and its own meshes are
// drawn too.
bool is_below(const GameObject& o, const GameObject* root) {
  for (const GameObject* p = &o; p; p = p->parent().get())
    if (p == root) return true;
  return false;
}

// A convex polygon with per-point UVs; untextured ones use ImGui's plain fill.
void fill(ImDrawList* dl, const Footprint& f) {
  const int n = static_cast<int>(f.points.size());
  if (n < 3) return;
  if (!f.texture) {
    dl->AddConvexPolyFilled(f.points.data(), n, f.color);
    return;
  }
  dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(f.texture)));
  // The reserved counts must match what is written below exactly. A fan over n points has n - 2
  // triangles: a quad takes 6 indices and 4 vertices, a round print of 20 points takes 54 and 20.
  dl->PrimReserve((n - 2) * 3, n);
  // Read after PrimReserve, which may start a new vertex offset and reset the index, and before
  // PrimWriteVtx, which advances it.
  const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (int i = 0; i < n; ++i) dl->PrimWriteVtx(f.points[i], f.uvs[i], f.color);
  for (int i = 1; i + 1 < n; ++i) {
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
  dl->PopTextureID();
}

}  // namespace

void draw_map(ImDrawList* dl, World& world, const MapView& map, const ScreenRect& rect,
              const std::function<unsigned(const std::string&)>& texture) {
  // map.size is the world width that fills the rect: 100 on a rect 200 wide gives 2 pixels per
  // metre. The same scale serves both directions, so shapes keep their proportions in a rect that
  // is not square.
  const float px_per_m = rect.w / std::max(map.size, 1.0f);
  const float cx = rect.center_x(), cy = rect.center_y();
  // +Z up and +X to the left, as the 3D view shows the world when it looks along +Z.
  auto to_screen = [&](Vec3 w) { return ImVec2(cx - (w.x - map.center.x) * px_per_m, cy - (w.z - map.center.z) * px_per_m); };

  dl->PushClipRect(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h), true);
  dl->AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h), to_color(map.color));

  std::vector<Footprint> prints;
  const GameObject* root = map.root.get();
  // Without an active root there are no footprints, but the background, markers and frame are
  // still drawn.
  if (root && root->active_in_hierarchy()) {
    for (GameObject* o : world.objects_in_order()) {
      if (!o->active_in_hierarchy() || o->pending_destroy() || !is_below(*o, root)) continue;
      for (const MeshRenderer* mr : o->get_components<MeshRenderer>()) {
        const Material& mat = mr->material();
        // Tested on the material's own alpha, before it is raised to 0.6 below; otherwise fully
        // invisible meshes would appear on the plan.
        if (!mr->enabled() || mat.color.a <= 0) continue;
        const Mat4 model = o->transform().world_matrix() * Mat4::trs(mr->offset, Quat{}, mr->size);
        // Takes a point of the mesh's unit space to the world. The matrix is stored by columns,
        // with the translation in m[12] to m[14].
        auto at = [&](float x, float y, float z) {
          const float* m = model.m;
          return Vec3{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                      m[2] * x + m[6] * y + m[10] * z + m[14]};
        };
        Footprint f;
        f.texture = mat.main_texture.empty() ? 0 : texture(mat.main_texture);
        Color c = mat.color;
        c.a = std::max(c.a, 0.6f);  // see-through fences still show on the plan
        f.color = to_color(c);
        const Vec3 su = mat.main_texture_scale;
        const bool round = mr->mesh == "cylinder" || mr->mesh == "cylinder_y" || mr->mesh == "sphere" || mr->mesh == "cone";
        // The mesh's axes on the ground: the two whose world directions lie flattest.
        std::array<Vec3, 3> axes{at(1, 0, 0) - at(0, 0, 0), at(0, 1, 0) - at(0, 0, 0), at(0, 0, 1) - at(0, 0, 0)};
        // Picks the axis with the largest vertical share of its length; the small constant keeps a
        // zero-length axis from dividing by zero. For an upright box x and z score 0 and y scores
        // 1, so up is 1 and the ground axes a and b are 2 and 0.
        int up = 0;
        for (int i = 1; i < 3; ++i)
          if (std::fabs(axes[i].y) / (length(axes[i]) + 1e-6f) > std::fabs(axes[up].y) / (length(axes[up]) + 1e-6f)) up = i;
        const Vec3 a = axes[(up + 1) % 3], b = axes[(up + 2) % 3];
        const Vec3 mid = at(0, 0, 0);
        // Half the upright axis above the centre: a box 2 high with its centre at 1 has its top at
        // 2.
        f.top = mid.y + 0.5f * std::fabs(axes[up].y);
        if (round) {
          for (int i = 0; i < kRoundSegments; ++i) {
            float t = 2 * kPi * static_cast<float>(i) / kRoundSegments;
            float u = 0.5f * std::cos(t), v = 0.5f * std::sin(t);
            f.points.push_back(to_screen(mid + a * u + b * v));
            f.uvs.push_back(ImVec2((u + 0.5f) * su.x, (v + 0.5f) * su.y));
          }
        } else {
          // The corners go round the outline in order, as the fan in fill needs.
          for (auto [u, v] : std::array<std::pair<float, float>, 4>{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}}) {
            f.points.push_back(to_screen(mid + a * u + b * v));
            f.uvs.push_back(ImVec2((u + 0.5f) * su.x, (v + 0.5f) * su.y));
          }
        }
        prints.push_back(std::move(f));
      }
    }
  }
  // Stable, so prints of equal height keep the world's object order and do not swap places between
  // frames.
  std::stable_sort(prints.begin(), prints.end(), [](const Footprint& l, const Footprint& r) { return l.top < r.top; });
  for (const Footprint& f : prints) fill(dl, f);

  // Markers over the picture; a marker beyond the edge is pinned to it.
  const float k = rect.w / 200.0f;  // canvas units on a 200-wide map
  for (GameObject* o : world.objects_in_order()) {
    if (!o->active_in_hierarchy() || o->pending_destroy()) continue;
    const MapMarker* mk = o->get_component<MapMarker>();
    if (!mk || !mk->enabled()) continue;
    ImVec2 p = to_screen(o->transform().position());
    const float r = 0.5f * mk->size * k;
    // Inset by the radius so that a pinned marker stays whole. std::clamp needs its low bound not
    // above its high one, so a marker must be no larger than the rect.
    p.x = std::clamp(p.x, rect.x + r, rect.x + rect.w - r);
    p.y = std::clamp(p.y, rect.y + r, rect.y + rect.h - r);
    const ImU32 col = to_color(mk->color);
    if (mk->shape == "arrow") {
      const Vec3 fw = o->transform().forward();
      // The same mirroring as to_screen: +X goes left and +Z goes up, which is negative y on
      // screen. An object that looks straight up or down has no direction on the ground and points
      // to the top of the map.
      ImVec2 d(-fw.x, -fw.z);
      const float len = std::sqrt(d.x * d.x + d.y * d.y);
      if (len < 1e-4f) d = ImVec2(0, -1);
      else d = ImVec2(d.x / len, d.y / len);
      const ImVec2 side(-d.y, d.x);
      const ImVec2 tip(p.x + d.x * r * 1.3f, p.y + d.y * r * 1.3f);
      const ImVec2 bl(p.x - d.x * r + side.x * r * 0.8f, p.y - d.y * r + side.y * r * 0.8f);
      const ImVec2 br(p.x - d.x * r - side.x * r * 0.8f, p.y - d.y * r - side.y * r * 0.8f);
      const ImVec2 notch(p.x - d.x * r * 0.4f, p.y - d.y * r * 0.4f);
      const ImVec2 outline[4] = {tip, br, notch, bl};
      // The notch makes the outline concave, so it is split from tip to notch into two triangles
      // instead of one convex fill.
      dl->AddTriangleFilled(tip, br, notch, col);
      dl->AddTriangleFilled(tip, notch, bl, col);
      dl->AddPolyline(outline, 4, IM_COL32(0, 0, 0, 220), ImDrawFlags_Closed, std::max(1.0f, 1.5f * k));
    } else if (mk->shape == "ring") {
      // The dark ring is 1.5 units thicker than the coloured one on the same radius, which leaves
      // 0.75 showing on each side.
      dl->AddCircle(p, r, IM_COL32(0, 0, 0, 200), 0, 4.5f * k);
      dl->AddCircle(p, r, col, 0, 3.0f * k);
    } else {
      dl->AddCircleFilled(p, r + 1.5f * k, IM_COL32(0, 0, 0, 200));
      dl->AddCircleFilled(p, r, col);
    }
  }
  dl->AddRect(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h), IM_COL32(240, 240, 240, 200), 0, 0,
              std::max(1.0f, 2 * k));
  dl->PopClipRect();
}

}  // namespace engine
