// Ending a level, pausing and leaving the gameplay scene.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "LevelFixture.h"
#include "platform/Links.h"

using test::LevelScene;
using test::Platform;

namespace {
// Member pointers let one table of cases run the same checks on either method, called as
// (s.gp->*c.op)().
const auto kFail = &game::GamePlay::Fail;
const auto kComplete = &game::GamePlay::Complete;
}  // namespace

TEST(Results, CompleteAndFailBringOneAdvertisementEachPerLoad) {
  const struct {
    void (game::GamePlay::*op)();
    int panel;
    const char* name;
  } cases[] = {{kComplete, 2, "Complete"}, {kFail, 0, "Fail"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh platform and scene for each case keep the advertisement count at zero to begin with,
    // so a request made by Complete cannot be taken for one made by Fail.
    Platform platform;
    LevelScene s(platform);
    s.start(3);
    // The set-up leaves the listener at 0, so it is raised first; otherwise the volume check below
    // would pass even if the call never muted anything.
    s.e.set_listener_volume(1);
    (s.gp->*c.op)();
    EXPECT_TRUE(s.shown(s.gp->Panel[c.panel]));
    EXPECT_EQ(s.e.listener_volume(), 0.0f);
    EXPECT_EQ(s.interstitials(), 1);
    (s.gp->*c.op)();
    EXPECT_EQ(s.interstitials(), 1) << "the second call brings none";
    EXPECT_EQ(s.e.time().time_scale, 1.0f) << "the level runs on behind the panel";
  }
}

TEST(Results, FailAfterCompleteLeavesBothPanelsAndTwoAdvertisements) {
  Platform platform;
  LevelScene s(platform);
  s.start(3);
  s.gp->Complete();
  s.gp->Fail();
  EXPECT_TRUE(s.shown(s.gp->Panel[2]));
  EXPECT_TRUE(s.shown(s.gp->Panel[0]));
  EXPECT_FALSE(s.shown(s.gp->Panel[1]));
  // The once-per-load limit is kept separately for the two endings: Complete uses up its own
  // request and Fail can still make one, hence 2 and not 1.
  EXPECT_EQ(s.interstitials(), 2);
}

TEST(Results, CompleteMarksTheLevelPassedForEveryKindOfLevel) {
  // Truck, loader (1 and 9), trailer (8), and the last level.
  for (int L : {0, 1, 8, 9, 19}) {
    Platform platform;
    LevelScene s(platform);
    s.start(L);
    s.gp->Complete();
    EXPECT_EQ(platform.prefs.get_int("levels" + std::to_string(L)), 1) << "level " << L;
    EXPECT_EQ(platform.prefs.get_int("TotalCash"), 0) << "the cash award is the truck's alone";
    // The other nineteen keys are read as well, so a mark stored under a wrong index, such as
    // "levels9" for level 8, would show up here.
    for (int other = 0; other < 20; ++other) {
      if (other != L) {
        EXPECT_EQ(platform.prefs.get_int("levels" + std::to_string(other)), 0);
      }
    }
  }
}

TEST(Results, EveryPauseBringsAnAdvertisementAndStopsTime) {
  Platform platform;
  LevelScene s(platform);
  s.start(5);
  // Unlike Complete and Fail, Pause has no limit per load: the i-th pause must bring the total to
  // i. Resume restores time and volume in every round, so the zeros of the next round can only
  // come from a new Pause.
  for (int i = 1; i <= 3; ++i) {
    s.gp->Pause();
    EXPECT_EQ(s.interstitials(), i);
    EXPECT_EQ(s.e.time().time_scale, 0.0f);
    EXPECT_EQ(s.e.listener_volume(), 0.0f);
    EXPECT_TRUE(s.shown(s.gp->Panel[1]));
    s.gp->Resume();
    EXPECT_EQ(s.e.time().time_scale, 1.0f);
    EXPECT_EQ(s.e.listener_volume(), 1.0f);
  }
}

TEST(Results, ResumeHidesEveryPanel) {
  Platform platform;
  LevelScene s(platform);
  s.start(5);
  // The three calls light panels 0, 1 and 2 and request one advertisement each. Resume must then
  // clear the whole array, not just the pause panel.
  s.gp->Fail();
  s.gp->Pause();
  s.gp->Complete();
  s.gp->Resume();
  for (auto& panel : s.gp->Panel) EXPECT_FALSE(s.shown(panel));
  EXPECT_EQ(s.interstitials(), 3) << "Resume requests none";
}

TEST(Results, AWaitGoesOnAfterResumeWithTheTimeItHadLeft) {
  Platform platform;
  LevelScene s(platform);
  s.start(2);
  const double t0 = s.now();
  s.gp->WaitCallFunction();  // shows BlackPanel[2] after 3 s of game time
  s.run(1.0);
  s.gp->Pause();
  // run() counts real time while now() follows the game clock, so these ten seconds add nothing to
  // the wait. The wait stands at 1.0 s here, reaches 2.9 s after the next 1.9 s, still short of 3,
  // and passes it at 3.05 s.
  s.run(10.0);  // real time passes, game time stands
  EXPECT_FALSE(s.shown(s.gp->BlackPanel[2]));
  EXPECT_NEAR(s.now() - t0, 1.0, 0.02);
  s.gp->Resume();
  s.run(1.9);
  EXPECT_FALSE(s.shown(s.gp->BlackPanel[2]));
  s.run(0.15);
  EXPECT_TRUE(s.shown(s.gp->BlackPanel[2]));
}

TEST(Results, RestartReloadsTheActiveSceneAtNormalSpeed) {
  Platform platform;
  LevelScene s(platform, true, "Gameplay");
  ASSERT_EQ(s.load_error, "");
  ASSERT_EQ(s.e.scenes().active_index(), 2);
  s.start(7);
  s.gp->Pause();
  s.gp->Restart();
  EXPECT_EQ(s.e.time().time_scale, 1.0f);
  EXPECT_TRUE(s.shown(s.gp->Loading));
  // One request comes from Pause and one from Restart.
  EXPECT_EQ(s.interstitials(), 2);
  // Restart only asks for the load, which happens in the next frame. The counter is therefore read
  // after the call and before that frame, and must grow by exactly one.
  const int loads = s.e.scenes().loads();
  s.e.frame(LevelScene::kFrame);
  EXPECT_EQ(s.e.scenes().loads(), loads + 1);
  EXPECT_EQ(s.e.scenes().active_name(), "Gameplay");
  // The level index is static and outlives the scene, which is how the reloaded scene plays level
  // 7 again.
  EXPECT_EQ(game::LevelSelection::LevelNo, 7);
}

TEST(Results, HomeLoadsTheMainMenuThreeSecondsLaterWithTheMusicPlaying) {
  for (bool ads : {true, false}) {
    SCOPED_TRACE(ads ? "advertising present" : "no advertising service");
    Platform platform;
    platform.with_ads = ads;
    LevelScene s(platform);
    s.start(4);
    EXPECT_FALSE(s.music_source->playing());
    s.gp->Pause();
    s.gp->Home();
    EXPECT_EQ(s.e.time().time_scale, 1.0f);
    EXPECT_EQ(s.e.listener_volume(), 1.0f);
    EXPECT_TRUE(s.shown(s.gp->Loading));
    EXPECT_EQ(platform.ads.interstitials(), ads ? 2 : 0);
    // The clock is read after Home has set the time scale back to 1. Had the pause stayed in
    // force, game time would stand still and a wait on it would not end.
    const double t0 = s.now();
    s.run_until(t0 + 2.95);
    EXPECT_NE(s.e.scenes().active_name(), "MainMenu");
    s.run_until(t0 + 3.05);
    EXPECT_EQ(s.e.scenes().active_name(), "MainMenu");
    EXPECT_TRUE(s.music_source->playing()) << "the kept menu music plays on";
  }
}

TEST(Results, NextGoesToTheFollowingLevelOrBackToTheFrontEnd) {
  // Adding one to the largest int is undefined behaviour, so in the last row Next must leave the
  // index as it is.
  const int top = std::numeric_limits<int>::max();
  const struct {
    int from, to;
    const char* scene;
    bool music;
    int index_before_next;  // the level index as Next finds it
  } cases[] = {{0, 1, "Gameplay", false, 0},
               {18, 19, "Gameplay", false, 18},
               {19, 20, "LevelSlection", true, 19},
               {19, top, "LevelSlection", true, top}};  // no overflow at the top
  for (auto c : cases) {
    SCOPED_TRACE("from level " + std::to_string(c.from) + " (index " + std::to_string(c.index_before_next) + ")");
    Platform platform;
    LevelScene s(platform);
    s.start(c.from);
    // The index is replaced after start(), so the scene is set up for a real level even when Next
    // finds the largest int. From 18 the next level, 19, exists and the gameplay scene loads
    // again; from 19 the result, 20, is past the last level and leads to the front end.
    game::LevelSelection::LevelNo = c.index_before_next;
    s.e.time().time_scale = 0;
    s.gp->Next();
    EXPECT_EQ(game::LevelSelection::LevelNo, c.to);
    EXPECT_EQ(s.e.time().time_scale, 1.0f);
    EXPECT_TRUE(s.shown(s.gp->Loading));
    EXPECT_EQ(s.e.listener_volume(), 0.0f) << "unchanged since the set-up";
    EXPECT_EQ(s.interstitials(), 0);
    s.e.frame(LevelScene::kFrame);
    EXPECT_EQ(s.e.scenes().active_name(), c.scene);
    EXPECT_EQ(s.music_source->playing(), c.music);
  }
}

TEST(Results, CrossPromotionButtonsOpenTheirGamesPages) {
  Platform platform;
  LevelScene s(platform);
  s.start(0);
  s.gp->Game1();
  s.gp->Game2();
  s.gp->Game3();
  s.gp->Game4();
  // A fatal check, because the loop below indexes four entries and would read past the end of a
  // shorter list. The order counts too: Game1 must match page 0.
  ASSERT_EQ(platform.browser.opened().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(platform.browser.opened()[i], platform::links::cross_promo(i));
}

TEST(Results, WithoutAdvertisingEveryOtherStepStillRuns) {
  Platform platform;
  platform.with_ads = false;
  LevelScene s(platform);
  s.start(3);
  s.gp->Fail();
  s.gp->Complete();
  s.gp->Pause();
  EXPECT_TRUE(s.shown(s.gp->Panel[0]));
  EXPECT_TRUE(s.shown(s.gp->Panel[1]));
  EXPECT_TRUE(s.shown(s.gp->Panel[2]));
  // Pause comes last, so time ends stopped; Complete and Fail leave it running.
  EXPECT_EQ(s.e.time().time_scale, 0.0f);
  EXPECT_FALSE(s.gp->Failads) << "the flag is spent even when no request could be made";
  EXPECT_EQ(platform.prefs.get_int("levels3"), 1);
}
