/*
 * Hides a guide's renderers while it is in the way and brings them back afterwards. late_update
 * compares blocks_view with hiding_ and calls show only when they differ, so renderers are touched
 * on a change and not every frame. show(false) notes in switched_off_ what it turned off;
 * show(true) works through that list and empties it. on_disable takes the same way back, so a
 * guide disabled while hidden does not leave its renderers dark.
 */
#include "platform/vehicle/ClearView.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {
namespace {

// The camera the picture is drawn through: the active one of highest depth.
const engine::Camera* view_camera(engine::Engine& e) {
  // Stays null when no active, enabled camera exists. At equal depth the >= lets the later one in
  // object order win.
  const engine::Camera* best = nullptr;
  for (engine::GameObject* o : e.world().objects_in_order()) {
    if (!o->active_in_hierarchy()) continue;
    for (engine::Camera* c : o->get_components<engine::Camera>())
      if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
  }
  return best;
}

// Distance from p to the segment a..b.
float distance_to_segment(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b) {
  const engine::Vec3 ab = b - a;
  const float len2 = engine::dot(ab, ab);
  // The clamp measures past an end to that end: a = (0,0,0), b = (10,0,0), p = (14,3,0) gives t =
  // 1.4, held to 1, so the distance is 5. A segment of almost no length counts as the point a,
  // which avoids a division by zero.
  const float t = len2 > 1e-9f ? std::clamp(engine::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return engine::length(p - (a + ab * t));
}

void for_each_renderer(engine::GameObject& root, const auto& fn) {
  const auto renderers = root.get_components<engine::MeshRenderer>();
  for (size_t i = 0; i < renderers.size(); ++i) fn(root, i, *renderers[i]);
  for (const engine::ObjectRef& c : root.children())
    if (engine::GameObject* child = c.get()) for_each_renderer(*child, fn);
}

}  // namespace

void ClearView::describe(engine::Binder<ClearView>& b) {
  b.field("radius", &ClearView::radius).range(0, 100).field("vehicle_radius", &ClearView::vehicle_radius).range(0, 100);
}

bool ClearView::blocks_view() const {
  engine::Engine& e = engine();
  const VehicleController* vc = driven_vehicle(e);
  const engine::Camera* cam = view_camera(e);
  // With nothing driven or no camera the answer is "not blocking", so a hidden guide comes back.
  if (!vc || !cam) return false;
  const engine::Vec3 guide = game_object().transform().position();
  const engine::Vec3 eye = cam->game_object().transform().position();
  const engine::Vec3 vehicle = vc->game_object().transform().position() + engine::Vec3{0, 1.5f, 0};
  const float near = radius + cam->near_clip + 1.0f;  // the camera inside it, or about to be
  return engine::distance(guide, eye) < near || distance_to_segment(guide, eye, vehicle) < radius ||
         engine::distance(guide, vehicle) < radius + vehicle_radius;
}

void ClearView::late_update() {
  const bool block = blocks_view();
  if (block != hiding_) show(!block);
}

void ClearView::on_disable() {
  if (hiding_) show(true);
}

void ClearView::show(bool visible) {
  if (visible) {
    for (auto& [ref, index] : switched_off_)
      if (engine::GameObject* o = ref.get()) {
        // Objects are held by ref and renderers by index, then looked up anew: one destroyed while
        // hidden is skipped, not reached through a stale pointer.
        const auto renderers = o->get_components<engine::MeshRenderer>();
        if (index < renderers.size()) renderers[index]->set_enabled(true);
      }
    switched_off_.clear();
  } else {
    for_each_renderer(game_object(), [&](engine::GameObject& o, size_t i, engine::MeshRenderer& r) {
      if (!r.enabled()) return;  // off for its own reasons: stays off
      r.set_enabled(false);
      switched_off_.emplace_back(o.ref(), i);
    });
  }
  hiding_ = !visible;
}

}  // namespace platform::vehicle
