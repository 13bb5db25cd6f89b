// The level selection on its real scene: cash, unlocking from passed levels,
// picking a level, going back, the loading panel and the two store links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "platform/Links.h"

namespace {

using test::FrontEnd;

// Drives the level selection through a FrontEnd, which loads scenes, runs time and records
// advertisements and opened pages. A test first writes the cash or passed levels it needs into the
// store, then builds the FrontEnd on it and loads the scene, so that the values are there when the
// scene reads them. It then clicks buttons or calls the selection's methods and checks the shown
// objects, LevelNo and the active scene. LevelNo is static and so outlives both a scene change and
// a FrontEnd.
class LevelSelectionScene : public ::testing::Test {
 protected:
  // The buttons that accept presses, by level index.
  static std::vector<int> open_levels(game::LevelSelection& s) {
    // The indices come out in ascending order, so a test can compare them with a plain list; an
    // entry without a Button is skipped.
    std::vector<int> open;
    for (size_t i = 0; i < s.LevelButton.size(); ++i)
      if (auto* b = FrontEnd::button(s.LevelButton[i]); b && b->accepts_presses()) open.push_back(static_cast<int>(i));
    return open;
  }
  // The lock overlay is the button's first child. An entry whose object is gone reads as not
  // locked.
  static bool locked(game::LevelSelection& s, int i) {
    engine::GameObject* b = s.LevelButton[static_cast<size_t>(i)].get();
    return b && b->child(0).active_in_hierarchy();
  }
  platform::Prefs prefs{std::string(platform::Prefs::memory_path)};
};

TEST_F(LevelSelectionScene, TwentyButtonsEachPassingItsOwnIndex) {
  FrontEnd g(prefs);
  g.load("LevelSlection");
  game::LevelSelection& s = g.selection();
  // Both sizes must hold before the loop, which indexes the two lists up to 19.
  ASSERT_EQ(s.LevelButton.size(), 20u);
  ASSERT_EQ(s.Bardor.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    engine::Button* b = FrontEnd::button(s.LevelButton[static_cast<size_t>(i)]);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->on_click.size(), 1u);
    EXPECT_EQ(b->on_click[0].op, "SelectLevel");
    // std::get throws if the argument holds another type, so this checks the type as well as the
    // value.
    EXPECT_EQ(std::get<int>(b->on_click[0].arg), i);
    EXPECT_FALSE(FrontEnd::shown(s.Bardor[static_cast<size_t>(i)]));
  }
}

TEST_F(LevelSelectionScene, PassedLevelsOpenTheLevelAfterThem) {
  // Button 0 is open in each case, and passing index i opens i + 1 but not i itself: with 3
  // passed, 0 and 4 are open while 3 stays locked.
  const struct {
    const char* name;
    std::vector<int> passed;
    std::vector<int> open;
  } cases[] = {
      {"fresh installation", {}, {0}},
      {"level 4 passed", {3}, {0, 4}},
      {"the last level passed: no button after it", {19}, {0}},
      {"a run of levels", {0, 1, 2}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Prefs store{std::string(platform::Prefs::memory_path)};
    for (int i : c.passed) store.set_int("levels" + std::to_string(i), 1);
    // If any value but 0 counted as passed, this would open button 8 in each case.
    store.set_int("levels7", 2);  // only 1 means passed
    FrontEnd g(store);
    g.load("LevelSlection");
    game::LevelSelection& s = g.selection();
    EXPECT_EQ(open_levels(s), c.open);
    for (int i = 1; i < 20; ++i) {
      bool open = std::find(c.open.begin(), c.open.end(), i) != c.open.end();
      EXPECT_EQ(locked(s, i), !open) << "lock overlay of button " << i;
    }
  }
}

TEST_F(LevelSelectionScene, CashShowsInAllThreeTexts) {
  prefs.set_int("TotalCash", 1000);
  FrontEnd g(prefs);
  g.load("LevelSlection");
  game::LevelSelection& s = g.selection();
  EXPECT_EQ(s.TotalCoins->text, "1000");
  EXPECT_EQ(s.TotalCoins1->text, "1000");
  EXPECT_EQ(s.Modecoin->text, "1000");
  EXPECT_EQ(g.e.time().time_scale, 1);
}

TEST_F(LevelSelectionScene, PickingALevelStoresItAndLoadsTheGameplaySceneThreeSecondsLater) {
  FrontEnd g(prefs);
  g.load("LevelSlection");
  game::LevelSelection& s = g.selection();
  // Muted first, so that the volume of 1 checked below has to come from SelectLevel.
  g.e.set_listener_volume(0);
  // Another level's mark is put on by hand; picking level 5 must take it off and leave only its
  // own.
  s.Bardor[2].set_active(true);
  s.SelectLevel(5);
  EXPECT_EQ(game::LevelSelection::LevelNo, 5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(FrontEnd::shown(s.Bardor[static_cast<size_t>(i)]), i == 5) << i;
  EXPECT_TRUE(FrontEnd::shown(s.Loading));
  EXPECT_EQ(g.ads.interstitials(), 1);
  EXPECT_EQ(g.e.listener_volume(), 1);
  g.run(2.95);
  EXPECT_EQ(g.scene(), "LevelSlection");
  g.run(0.1);
  EXPECT_EQ(g.scene(), "Gameplay");
  // The choice must survive the scene change, because the gameplay set-up takes its level from it.
  EXPECT_EQ(game::LevelSelection::LevelNo, 5);
}

TEST_F(LevelSelectionScene, ClickingAButtonPicksOnlyOpenLevels) {
  // Passing index 0 opens button 1; button 2 stays locked because index 1 is not passed.
  prefs.set_int("levels0", 1);
  FrontEnd g(prefs);
  g.load("LevelSlection");
  game::LevelSelection& s = g.selection();
  EXPECT_FALSE(FrontEnd::button(s.LevelButton[2])->click());
  EXPECT_FALSE(FrontEnd::shown(s.Loading));
  EXPECT_TRUE(FrontEnd::button(s.LevelButton[1])->click());
  EXPECT_EQ(game::LevelSelection::LevelNo, 1);
  EXPECT_TRUE(FrontEnd::shown(s.Bardor[1]));
}

TEST_F(LevelSelectionScene, BackLoadsTheMainMenuThreeSecondsLaterAndKeepsTheLevel) {
  game::LevelSelection::LevelNo = 7;
  FrontEnd g(prefs);
  // Set again after the FrontEnd is built, so the scene loads with 7 whatever the construction
  // does to the static.
  game::LevelSelection::LevelNo = 7;
  g.load("LevelSlection");
  g.e.set_listener_volume(0.25f);
  g.selection().Back();
  EXPECT_TRUE(FrontEnd::shown(g.selection().Loading));
  EXPECT_EQ(g.ads.interstitials(), 1);
  g.run(2.95);
  EXPECT_EQ(g.scene(), "LevelSlection");
  g.run(0.1);
  EXPECT_EQ(g.scene(), "MainMenu");
  EXPECT_EQ(game::LevelSelection::LevelNo, 7);
  // Unlike SelectLevel, Back leaves the volume as it was.
  EXPECT_FLOAT_EQ(g.e.listener_volume(), 0.25f);
}

TEST_F(LevelSelectionScene, LoadingPanelStaysFourSecondsAroundOneAdvertisement) {
  FrontEnd g(prefs);
  g.load("LevelSlection");
  game::LevelSelection& s = g.selection();
  s.loadingpanel();
  EXPECT_TRUE(FrontEnd::shown(s.Loading));
  // The runs add up to 0.95, 1.05, 3.9 and 4.0 s: the advertisement comes between the first two
  // and the panel goes between the last two.
  g.run(0.95);
  EXPECT_EQ(g.ads.interstitials(), 0);
  g.run(0.1);
  EXPECT_EQ(g.ads.interstitials(), 1);
  g.run(2.85);
  EXPECT_TRUE(FrontEnd::shown(s.Loading));
  g.run(0.1);
  EXPECT_FALSE(FrontEnd::shown(s.Loading));
  EXPECT_EQ(g.scene(), "LevelSlection");
}

TEST_F(LevelSelectionScene, WithoutAnAdvertisingServiceTheLevelStillLoads) {
  FrontEnd g(prefs, /*with_ads=*/false);
  g.load("LevelSlection");
  // Button 0 needs no stored progress, so the empty store is enough here.
  g.selection().SelectLevel(0);
  g.run(3.05);
  EXPECT_EQ(g.scene(), "Gameplay");
  EXPECT_EQ(g.ads.interstitials(), 0);
}

TEST_F(LevelSelectionScene, StoreLinksOpenTheirPages) {
  FrontEnd g(prefs);
  g.load("LevelSlection");
  g.selection().Game();
  g.selection().adscar();
  ASSERT_EQ(g.browser.opened().size(), 2u);
  EXPECT_EQ(g.browser.opened()[0], platform::links::cross_promo(5));
  EXPECT_EQ(g.browser.opened()[1], platform::links::cross_promo(3)) << "the level screen's Game4 page";
}

}  // namespace
