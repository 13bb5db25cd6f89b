// GamePlay: ending a level (complete and fail panels), pause and resume, and
// leaving the gameplay scene (restart, home, next level), plus the
// cross-promotion buttons.
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/Services.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/PrefsKeys.h"
#include "game/level/GamePlay.h"
#include "platform/Links.h"

namespace game {

namespace {
constexpr int kFrontEndBuildIndex = 1;
constexpr int kGameplayBuildIndex = 2;
}  // namespace

void GamePlay::Fail() {
  at(Panel, 0).set_active(true);
  engine().set_listener_volume(0);
  if (Failads) {
    Failads = false;
    services::request_interstitial(engine());
  }
}

void GamePlay::Pause() {
  at(Panel, 1).set_active(true);
  engine().set_listener_volume(0);
  services::request_interstitial(engine());
  // Physics, animation and every timed sequence stand still until Resume.
  time().time_scale = 0;
}

void GamePlay::Complete() {
  // Every way of finishing a level counts as passed for the level selection,
  // the loader's and the trailer's too (the cash award stays the truck's).
  const int L = LevelSelection::LevelNo;
  if (L >= 0 && L < kLevelCount) services::set_int(engine(), prefs_keys::level_passed(L), 1);
  at(Panel, 2).set_active(true);
  engine().set_listener_volume(0);
  if (CompAds) {
    CompAds = false;
    services::request_interstitial(engine());
  }
}

void GamePlay::Restart() {
  time().time_scale = 1;
  Loading.set_active(true);
  services::request_interstitial(engine());
  auto& scenes = engine().scenes();
  if (scenes.active_index() >= 0)
    scenes.load(scenes.active_index());
  else if (!scenes.active_name().empty())
    scenes.load(scenes.active_name());  // a scene outside the build list reloads by name
}

void GamePlay::Resume() {
  time().time_scale = 1;
  engine().set_listener_volume(1);
  DisableAllPanel();
}

void GamePlay::Home() {
  time().time_scale = 1;
  Loading.set_active(true);
  if (services::ads_present(engine())) services::request_interstitial(engine());
  engine().set_listener_volume(1);
  start_sequence(Menue());
}

engine::Sequence GamePlay::Menue() {
  co_await engine::seconds(3);
  engine().scenes().load("MainMenu");
  // The menu music outlives the load; it plays on into the main menu.
  if (auto* music = services::tagged_audio(engine(), "music")) music->play();
}

void GamePlay::Next() {
  time().time_scale = 1;
  Loading.set_active(true);
  // A level index at its very top stays there (past the last level all the same).
  if (LevelSelection::LevelNo < std::numeric_limits<int>::max()) LevelSelection::LevelNo += 1;
  if (LevelSelection::LevelNo <= LevelSelection::kLevelCount - 1) {
    engine().scenes().load(kGameplayBuildIndex);
  } else {
    engine().scenes().load(kFrontEndBuildIndex);
    if (auto* music = services::tagged_audio(engine(), "music")) music->play();
  }
}

void GamePlay::DisableAllPanel() {
  for (auto& panel : Panel) panel.set_active(false);
}

void GamePlay::Game1() { services::open_link(engine(), platform::links::cross_promo(0)); }
void GamePlay::Game2() { services::open_link(engine(), platform::links::cross_promo(1)); }
void GamePlay::Game3() { services::open_link(engine(), platform::links::cross_promo(2)); }
void GamePlay::Game4() { services::open_link(engine(), platform::links::cross_promo(3)); }

}  // namespace game
