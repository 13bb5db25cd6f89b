/*
 * Forwards a component's calls to its object and engine, and runs the enable hooks when its flag
 * changes on a live, active object.
 */
#include "engine/core/Component.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
Time& Component::time() const { return engine().time(); }
ObjectRef Component::object_ref() const { return object_->ref(); }

bool Component::is_active_and_enabled() const {
  return enabled_ && object_ && object_->active_in_hierarchy() && object_->live_;
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_ || !object_->live_ || !object_->active_in_hierarchy()) return;
  if (enabled) {
    on_enable();
    // Comes after on_enable() and queues start() for a component that has not started, so a later
    // re-enable does not start it twice.
    engine().notify_enabled(*this);
  } else {
    on_disable();
  }
}

void Component::start_sequence(Sequence sequence) { engine().scheduler().start(std::move(sequence), this); }

void Component::invoke(std::string_view op, double secs) {
  // Copied because the view's text may be gone when the delayed call runs.
  std::string name(op);
  Component* self = this;
  Engine* e = &engine();
  ObjectRef obj = object_ref();
  e->scheduler().call_later(
      secs,
      [e, obj, self, name] {
        // The object may be destroyed before the delay is over, so its handle is checked before
        // the raw `self` is used.
        if (!obj.get()) return;
        if (!e->call_operation(*self, name))
          log_once(LogLevel::Warn, "invoke-" + name, "invoke: no operation named " + name);
      },
      this);
}

}  // namespace engine
