// FollowActive: a scene's own switch that keeps `targets` shown exactly while
// `source` is active in hierarchy, such as the loader's arm buttons, which make
// sense only while the loader is in the level. It sits on an object above the
// targets, so hiding that object still hides them all.
//
//   {"type": "FollowActive", "source": "loader", "targets": ["/Canvas/LoaderControls/StandUp"]}
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class FollowActive : public engine::Component {
  SD_COMPONENT(FollowActive)
 public:
  engine::ObjectRef source;
  std::vector<engine::ObjectRef> targets;

  void update() override {
    const bool on = source.active_in_hierarchy();
    for (auto& t : targets)
      if (auto* o = t.get(); o && o->active_self() != on) o->set_active(on);
  }

  static void describe(engine::Binder<FollowActive>& b) {
    b.field("source", &FollowActive::source).field("targets", &FollowActive::targets);
  }
};

}  // namespace game
