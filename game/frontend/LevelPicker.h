// LevelPicker: the interim level list of the front end. A level button passes
// its index; the gameplay scene then starts that level at once.
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace game {

class LevelPicker : public engine::Component {
  SD_COMPONENT(LevelPicker)
 public:
  void Pick(int level);
  static void describe(engine::Binder<LevelPicker>& b) { b.op("Pick", &LevelPicker::Pick); }
};

}  // namespace game
