// LevelSelection: the level-selection scene's controller.
//
// `LevelNo` is the level being played (0-based): one value for the whole
// process, kept outside every scene so that it survives scene loads. The level
// buttons set it, the gameplay scene reads it and its next-level action
// advances it. It is 0 until first set.
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace game {

class LevelSelection : public engine::Component {
  SD_COMPONENT(LevelSelection)
 public:
  static int LevelNo;

  static void describe(engine::Binder<LevelSelection>& b);
};

}  // namespace game
