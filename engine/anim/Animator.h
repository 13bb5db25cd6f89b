// Animator: boolean parameters that game code sets, driving simple pose clips.
//
// A clip moves one target object between two local poses depending on one
// parameter: while the parameter is true the target eases towards `on` pose,
// else towards `off` pose, at `speed` (fraction of the way per second).
// Clips advance in scaled time, so a paused game freezes them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Binding.h"

namespace engine {

class AnimClip : public Component {
  SD_COMPONENT(AnimClip)
 public:
  std::string parameter;
  ObjectRef target;          // empty: the animator's own object
  Vec3 off_position{}, on_position{};
  Vec3 off_euler{}, on_euler{};
  float seconds = 1.0f;      // time to go from one pose to the other
  bool animate_position = false;
  bool animate_rotation = true;
  float progress = 0;        // 0 = off pose, 1 = on pose
  static void describe(Binder<AnimClip>& b);
};

class Animator : public Component {
  SD_COMPONENT(Animator)
 public:
  void set_bool(const std::string& name, bool value) { params_[name] = value; }
  bool get_bool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
  }
  const std::map<std::string, bool>& parameters() const { return params_; }

  std::vector<std::string> true_parameters;  // set at load
  static void describe(Binder<Animator>& b);
  void awake() override;
  void update() override;

 private:
  std::map<std::string, bool> params_;
};

}  // namespace engine
