// GamePlay: the two checkpoint hand-overs of the levels in which truck and
// loader take turns. The truck's first checkpoint hands the scene to the loader,
// its second brings the truck back. Each sequence waits in scaled game time, so
// a pause lengthens every wait by the time spent paused.
#include "engine/core/Engine.h"
#include "game/Services.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"

namespace game {

void GamePlay::WaitCallFunction() {
  start_sequence(Delay());
  start_sequence(LoaderDelay());
  start_sequence(PlayerDelay());
  start_sequence(ArrowDelay());
  start_sequence(AdsDelay());
}

void GamePlay::WaitCallingFunction() {
  start_sequence(PlayDelay());
  start_sequence(PlayerDelay1());
  start_sequence(AdsDelay1());
}

engine::Sequence GamePlay::Delay() {
  co_await engine::seconds(3);
  at(BlackPanel, LevelSelection::LevelNo).set_active(true);
  set_engine_sound(Player, 0, 0, 0);
}

engine::Sequence GamePlay::LoaderDelay() {
  co_await engine::seconds(3.2);
  Loader.set_active(true);
}

engine::Sequence GamePlay::PlayerDelay() {
  co_await engine::seconds(3);
  Player.set_active(false);
  co_await engine::seconds(0.1);
  Player.set_active(true);
}

engine::Sequence GamePlay::ArrowDelay() {
  co_await engine::seconds(3);
  at(SArrow, LevelSelection::LevelNo).set_active(true);
}

engine::Sequence GamePlay::AdsDelay() {
  co_await engine::seconds(3);
  services::request_interstitial(engine());
}

engine::Sequence GamePlay::PlayDelay() {
  co_await engine::seconds(1);
  at(BlackPanel1, LevelSelection::LevelNo).set_active(true);
  set_engine_sound(Player, 0.01f, 0.5f, 0.2f);
}

engine::Sequence GamePlay::PlayerDelay1() {
  co_await engine::seconds(1);
  // Off and on again: the driving camera restarts behind the truck.
  Drvcamera.set_active(false);
  Drvcamera.set_active(true);
  Player.set_active(true);
}

engine::Sequence GamePlay::AdsDelay1() {
  co_await engine::seconds(3);
  if (BlackPnl1Ads) {
    BlackPnl1Ads = false;
    services::request_interstitial(engine());
  }
}

}  // namespace game
