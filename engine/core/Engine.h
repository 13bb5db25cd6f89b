// Engine: the frame loop and the state every component reaches.
//
// Frame order (every frame, also while the time scale is 0):
//   1. input events                      (the runner, before frame())
//   2. start() of newly active components
//   3. fixed steps: systems (physics) step each 0.02 s of scaled time and dispatch triggers
//   4. update() of active, enabled components in scene order
//   5. due timed sequences and delayed calls, in the order they were started
//   6. late_update(), then systems' late hooks (audio, camera); rendering is the runner's
//   7. end of frame: deferred destroys, then a requested scene load
//
// Platform services (store, ads, browser, ...) are registered by type; the engine
// never names them:  engine.set_service<Prefs>(&prefs);  engine.service<Prefs>()->...
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

class TypeRegistry;
class SceneManager;
class Engine;

// A subsystem driven by the frame loop (physics, audio output, ...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void fixed_steps(Engine&) {}      // step 3
  virtual void after_late_update(Engine&) {}  // step 6
  virtual void before_scene_change(Engine&) {}
};

// Something that happened, for the scenario report.
struct EngineEvent {
  std::string kind;    // "scene_load", "ad", "browser", "prefs", "quit"
  std::string detail;
  uint64_t frame = 0;
  double time = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return *scheduler_; }
  TypeRegistry& types() { return *types_; }
  SceneManager& scenes() { return *scenes_; }

  // Advances one frame of `unscaled_dt` seconds (steps 2 to 7 above).
  void frame(double unscaled_dt);
  // Step 2 alone; the scene manager also uses it right after a load.
  void run_pending_starts();
  // Called by the physics system before each fixed step.
  void run_fixed_updates();
  void end_of_frame();

  void add_system(EngineSystem* s) { systems_.push_back(s); }
  void remove_system(EngineSystem* s);
  const std::vector<EngineSystem*>& systems() const { return systems_; }

  template <class T>
  void set_service(T* s) { services_[std::type_index(typeid(T))] = s; }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The global listener volume that scales every sound (0..1).
  float listener_volume() const { return listener_volume_; }
  void set_listener_volume(float v) { listener_volume_ = v; }

  void request_quit();
  bool quit_requested() const { return quit_requested_; }

  // Events are kept only while someone reads them (a scenario's report); in
  // normal play they would pile up for the whole run.
  void set_recording_events(bool on) { recording_events_ = on; }
  void record_event(std::string kind, std::string detail);
  const std::vector<EngineEvent>& events() const { return events_; }

  // Calls a registered operation of `c` by name; false when there is none.
  bool call_operation(Component& c, std::string_view op);

  // Component bookkeeping (from GameObject/Component).
  void notify_enabled(Component& c);
  void forget_components(GameObject& o);

 private:
  void run_hook(unsigned hook, void (Component::*call)());

  Time time_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<TypeRegistry> types_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<EngineSystem*> systems_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::pair<ObjectRef, Component*>> pending_start_;
  std::vector<EngineEvent> events_;
  float listener_volume_ = 1.0f;
  bool quit_requested_ = false;
  bool recording_events_ = false;
};

// Registers the engine's own component types (Animator, AudioSource, Camera, UI, ...).
void register_engine_types(TypeRegistry& registry);

}  // namespace engine
