// Component: behaviour attached to a GameObject. The engine calls the virtual
// hooks in the frame order of the engine contract (see Engine.h).
//
// Every concrete component declares its registered type name with SD_COMPONENT
// and its fields and operations in a static `describe(Binder<T>&)`.
//
//   class Spinner : public engine::Component {
//     SD_COMPONENT(Spinner)
//    public:
//     float speed = 90;
//     static void describe(engine::Binder<Spinner>& b) { b.field("speed", &Spinner::speed); }
//     void update() override { transform().rotate_local({0,1,0}, speed * time().delta_time); }
//   };
#pragma once
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
struct Time;
class Collider;

#define SD_COMPONENT(Class)                                   \
 public:                                                      \
  static constexpr const char* kTypeName = #Class;            \
  const char* type_name() const override { return kTypeName; } \
                                                              \
 private:

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const char* type_name() const = 0;

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}  // before each physics step
  virtual void late_update() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_destroy() {}

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  bool started() const { return started_; }

  GameObject& game_object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;
  Time& time() const;
  ObjectRef object_ref() const;

  // Runs a coroutine owned by this component; it runs at once up to its first wait.
  void start_sequence(Sequence sequence);
  // Calls this component's registered operation `op` after `seconds` of game time.
  void invoke(std::string_view op, double seconds);

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool start_queued_ = false;
};

}  // namespace engine
