#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneManager.h"

namespace engine {

Engine::Engine()
    : scheduler_(std::make_unique<Scheduler>(time_)),
      types_(std::make_unique<TypeRegistry>()),
      world_(std::make_unique<World>(this)),
      scenes_(std::make_unique<SceneManager>(*this)) {
  register_engine_types(*types_);
}

Engine::~Engine() {
  // Sequences hold `this` of components: end them before the objects go.
  scheduler_->cancel_all();
  world_.reset();
}

void Engine::remove_system(EngineSystem* s) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void Engine::frame(double unscaled_dt) {
  time_.frame_count++;
  time_.unscaled_delta_time = static_cast<float>(unscaled_dt);
  time_.unscaled_time += unscaled_dt;
  double scaled = unscaled_dt * time_.time_scale;
  time_.delta_time = static_cast<float>(scaled);
  time_.time += scaled;

  run_pending_starts();
  for (auto* s : systems_) s->fixed_steps(*this);

  run_hook(Component::kUpdate, &Component::update);
  scheduler_->resume_due();
  run_hook(Component::kLateUpdate, &Component::late_update);
  for (auto* s : systems_) s->after_late_update(*this);

  end_of_frame();
}

void Engine::end_of_frame() {
  world_->flush_destroyed();
  scenes_->perform_pending_load();
  // What the new scene's awake() and start() destroyed goes at the end of the
  // frame that loaded it, like anything else destroyed in that frame.
  world_->flush_destroyed();
}

void Engine::run_pending_starts() {
  // start() may activate more objects; those start in the same pass.
  while (!pending_start_.empty()) {
    auto batch = std::move(pending_start_);
    pending_start_.clear();
    for (auto& [ref, c] : batch) {
      if (!ref.get()) continue;
      c->start_queued_ = false;
      if (c->started_ || !c->is_active_and_enabled()) continue;
      c->started_ = true;
      c->start();
    }
  }
}

void Engine::run_fixed_updates() { run_hook(Component::kFixedUpdate, &Component::fixed_update); }

// One pass of a per-frame hook over the objects that have it, in scene order. The
// list is taken at the start: objects made during the pass have not started yet.
void Engine::run_hook(unsigned hook, void (Component::*call)()) {
  world_->refresh_hooks();
  const std::vector<ObjectId>& ids = world_->objects_with_hook(hook);
  const size_t count = ids.size();
  for (size_t k = 0; k < count && k < ids.size(); ++k) {
    const ObjectId id = ids[k];
    GameObject* o = world_->resolve_live(id);
    if (!o || !o->active_in_hierarchy()) continue;
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if ((c->hooks_ & hook) && c->enabled_ && c->started_) (c->*call)();
      // The call may have hidden or destroyed its own object.
      if (!world_->resolve(id) || !o->active_in_hierarchy()) break;
    }
  }
}

void Engine::notify_enabled(Component& c) {
  if (c.started_ || c.start_queued_) return;
  c.start_queued_ = true;
  pending_start_.emplace_back(c.object_ref(), &c);
}

void Engine::forget_components(GameObject& o) {
  ObjectRef r = o.ref();
  pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(),
                                      [&](auto& p) { return p.first == r; }),
                       pending_start_.end());
}

void Engine::request_quit() {
  if (!quit_requested_) record_event("quit", "");
  quit_requested_ = true;
}

void Engine::record_event(std::string kind, std::string detail) {
  if (!recording_events_) return;
  events_.push_back({std::move(kind), std::move(detail), time_.frame_count, time_.time});
}

bool Engine::call_operation(Component& c, std::string_view op) { return types_->call(c, op); }

}  // namespace engine
