// SoundButton: the level screen's "Sound on" and "Sound off" buttons show which
// of the two is in force: the one matching the level's sound takes
// `selected_color`, the other keeps its own. The sound is on while the "audio"
// source plays (Sound off stops it; a pause only quiets the listener, so the
// choice still shows behind the pause panel), or, without one, while the
// listener volume is above 0.
//
//   {"type": "Button", "label": "Sound off", ...}, {"type": "SoundButton", "on": false}
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace game {

class SoundButton : public engine::Component {
  SD_COMPONENT(SoundButton)
 public:
  bool on = true;  // this button switches the sound on (true) or off (false)
  engine::Color selected_color{0.93f, 0.55f, 0.12f, 1};

  static void describe(engine::Binder<SoundButton>& b);
  void start() override;
  void update() override;

  // Whether what this button chooses is in force now.
  bool in_force() const;

 private:
  engine::Color own_color_{};
  bool has_own_color_ = false;
};

}  // namespace game
