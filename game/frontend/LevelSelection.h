// LevelSelection: the level-selection scene's controller.
//
// `LevelNo` is the level being played (0-based): one value for the whole
// process, kept outside every scene so that it survives scene loads. The level
// buttons set it, the gameplay scene reads it and its next-level action
// advances it. It is 0 until first set.
//
// On scene start it shows the player's cash and unlocks the button of every
// level that follows a passed one ("levels" + i = 1 unlocks button i + 1).
// A level button calls SelectLevel with its index: the level's frame lights
// up, the loading panel comes up and the gameplay scene loads 3 s later.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"
#include "engine/ui/Ui.h"

namespace game {

class LevelSelection : public engine::Component {
  SD_COMPONENT(LevelSelection)
 public:
  static int LevelNo;
  // The levels of the game: LevelNo runs from 0 to kLevelCount - 1.
  static constexpr int kLevelCount = 20;

  std::vector<engine::ObjectRef> LevelButton;  // button of level i; its first child is the lock overlay
  std::vector<engine::ObjectRef> Bardor;       // highlight frame of level i
  engine::ObjectRef Loading;                   // loading panel
  engine::CRef<engine::Text> TotalCoins;
  engine::CRef<engine::Text> TotalCoins1;
  engine::CRef<engine::Text> Modecoin;

  static void describe(engine::Binder<LevelSelection>& b);
  void start() override;

  void SelectLevel(int Level);
  void Next();
  void Back();
  void loadingpanel();
  void Game();
  void adscar();

  engine::Sequence gamplayscene();
  engine::Sequence backmainmenue();
  engine::Sequence loadingp();

 private:
  void unlock_passed_levels();
};

}  // namespace game
