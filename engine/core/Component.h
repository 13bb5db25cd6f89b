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
#include <type_traits>
#include <typeinfo>

#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
struct Time;
class Collider;

// SD_COMPONENT also tells the frame loop which of fixed_update/update/late_update
// the class overrides, so that objects without them cost nothing per frame. A
// subclass that leaves the macro out is visited for every hook.
#define SD_COMPONENT(Class)                                                                  \
 public:                                                                                     \
  static constexpr const char* kTypeName = #Class;                                           \
  const char* type_name() const override { return kTypeName; }                               \
  unsigned frame_hooks() const override {                                                    \
    if (typeid(*this) != typeid(Class)) return ::engine::Component::kAllHooks;               \
    return ::engine::Component::hooks_of(&Class::fixed_update, &Class::update, &Class::late_update); \
  }                                                                                          \
                                                                                             \
 private:

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const char* type_name() const = 0;

  // The per-frame hooks a class overrides (see SD_COMPONENT).
  enum : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
  virtual unsigned frame_hooks() const { return kAllHooks; }
  template <class F, class U, class L>
  static constexpr unsigned hooks_of(F, U, L) {
    using Inherited = void (Component::*)();
    return (std::is_same_v<F, Inherited> ? 0u : unsigned{kFixedUpdate}) |
           (std::is_same_v<U, Inherited> ? 0u : unsigned{kUpdate}) |
           (std::is_same_v<L, Inherited> ? 0u : unsigned{kLateUpdate});
  }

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
  unsigned hooks_ = kAllHooks;  // frame_hooks(), taken when attached
};

}  // namespace engine
