/*
 * Runs the level list: start() fills in the cash texts and opens buttons from the stored progress,
 * and the button handlers lead on to another scene. Leaving goes through a common pattern: show
 * the loading panel, request an interstitial, then start a sequence that waits before it loads the
 * scene. The chosen level travels to the gameplay scene in the static LevelNo, so it must be set
 * before that load.
 */
#include "game/frontend/LevelSelection.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/Services.h"
#include "game/frontend/PrefsKeys.h"
#include "platform/Links.h"

namespace game {

int LevelSelection::LevelNo = 0;

void LevelSelection::describe(engine::Binder<LevelSelection>& b) {
  // Fields and operations are bound by string, so scene data has to use the spellings given here,
  // odd ones included.
  b.field("LevelButton", &LevelSelection::LevelButton)
      .field("Bardor", &LevelSelection::Bardor)
      .field("Loading", &LevelSelection::Loading)
      .field("TotalCoins", &LevelSelection::TotalCoins)
      .field("TotalCoins1", &LevelSelection::TotalCoins1)
      .field("Modecoin", &LevelSelection::Modecoin);
  b.op("SelectLevel", &LevelSelection::SelectLevel)
      .op("Next", &LevelSelection::Next)
      .op("Back", &LevelSelection::Back)
      .op("loadingpanel", &LevelSelection::loadingpanel)
      .op("Game", &LevelSelection::Game)
      .op("adscar", &LevelSelection::adscar)
      .op("gamplayscene", &LevelSelection::gamplayscene)
      .op("backmainmenue", &LevelSelection::backmainmenue)
      .op("loadingp", &LevelSelection::loadingp);
}

void LevelSelection::start() {
  // Each text is optional; those that are bound show the same cash figure.
  for (auto* text : {TotalCoins.get(), TotalCoins1.get(), Modecoin.get()})
    if (text) text->text = std::to_string(services::get_int(engine(), prefs_keys::kTotalCash));
  time().target_frame_rate = 0;
  time().time_scale = 1;
  unlock_passed_levels();
}

// A passed level opens the next one. Button 0 is the scene's to leave open,
// and nothing past the last button is touched.
void LevelSelection::unlock_passed_levels() {
  // Writing i + 1 < size() instead of i < size() - 1 keeps an empty list from wrapping around.
  // With 20 buttons i runs from 0 to 18, so level 18 opens button 19 and level 19's own entry is
  // not read.
  for (size_t i = 0; i + 1 < LevelButton.size(); ++i) {
    // A level never passed has no entry and reads 0, so its successor stays as the scene has it.
    if (services::get_int(engine(), prefs_keys::level_passed(static_cast<int>(i))) != 1) continue;
    engine::GameObject* button = LevelButton[i + 1].get();
    if (!button) continue;
    button->child(0).set_active(false);
    if (auto* control = button->get_component<engine::Button>()) control->interactable = true;
  }
}

void LevelSelection::SelectLevel(int Level) {
  LevelNo = Level;
  for (auto& frame : Bardor) frame.set_active(false);
  // The frame list may be shorter than the level list: with 15 frames, level 17 lights none but is
  // still selected and loaded. The sign is tested before the cast to an unsigned index.
  if (LevelNo >= 0 && static_cast<size_t>(LevelNo) < Bardor.size()) Bardor[static_cast<size_t>(LevelNo)].set_active(true);
  Next();
}

// Plays whatever LevelNo holds now. SelectLevel() sets it first; called directly, this starts the
// level stored last.
void LevelSelection::Next() {
  Loading.set_active(true);
  engine().set_listener_volume(1);
  services::request_interstitial(engine());
  start_sequence(gamplayscene());
}

// The wait holds the loading panel on screen for 3 seconds, whether or not an advertisement was
// shown.
engine::Sequence LevelSelection::gamplayscene() {
  co_await engine::seconds(3);
  engine().scenes().load("Gameplay");
}

// Leaves LevelNo alone, so the last selection survives a trip to the main menu.
void LevelSelection::Back() {
  Loading.set_active(true);
  services::request_interstitial(engine());
  start_sequence(backmainmenue());
}

engine::Sequence LevelSelection::backmainmenue() {
  co_await engine::seconds(3);
  engine().scenes().load("MainMenu");
}

void LevelSelection::loadingpanel() { start_sequence(loadingp()); }

// Loads no scene: the panel shows for 4 seconds in all, with the interstitial requested after the
// first.
engine::Sequence LevelSelection::loadingp() {
  Loading.set_active(true);
  co_await engine::seconds(1);
  services::request_interstitial(engine());
  co_await engine::seconds(3);
  Loading.set_active(false);
}

void LevelSelection::Game() { services::open_link(engine(), platform::links::cross_promo(5)); }
// The same page as the level screen's fourth cross-promotion link.
void LevelSelection::adscar() { services::open_link(engine(), platform::links::cross_promo(3)); }

}  // namespace game
