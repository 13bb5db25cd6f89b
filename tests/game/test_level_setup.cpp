// The level set-up of the gameplay scene: what start() shows, hides, places and
// stores for each level, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "LevelFixture.h"
#include "game/frontend/PrefsKeys.h"

using test::LevelScene;
using test::Platform;

namespace {

// Compares the gameplay scene after its set-up with expectations kept here as tables, by level
// index, stored control mode or device memory. Stored values and device settings go into the
// Platform before the level starts, because the set-up reads them. A Platform can outlive its
// LevelScene, which is how the first-start test carries a stored value into later scenes. start()
// is used where the level is set up, begin() where the index is refused and the scene must be
// inspected before the frame ends.
struct ObjectsAfterSetup {
  bool player, loader, trailer, map1, map2, map3, minimap, bricks, rawmattruck, sand, cement, raw1;
};

// What each level leaves shown, straight from the level table; every other
// level index is a plain truck level.
ObjectsAfterSetup expected_for(int L) {
  // The values follow the order of the fields: player, map1 and raw1 are true, and minimap is true
  // for indices below 9, so 8 still shows it and 9 does not. The switch then changes only what
  // differs.
  ObjectsAfterSetup x{true, false, false, true, false, false, L < 9, false, false, false, false, true};
  switch (L) {
    // Levels 1 and 8 swap truck and map together: 1 for the loader and Map2, 8 for the trailer and
    // Map3.
    case 1: x.player = false; x.loader = true; x.map1 = false; x.map2 = true; break;
    case 6: x.bricks = true; break;
    case 8: x.player = false; x.trailer = true; x.map1 = false; x.map3 = true; break;
    // Here the loader comes in addition to the truck, not in its place.
    case 9: x.loader = true; break;
    // Levels 10 and 16 hide the truck without naming another vehicle in this table; the test
    // checks their vehicles separately.
    case 10: x.player = false; break;
    case 13: x.rawmattruck = true; break;
    case 14: x.sand = true; break;
    case 16: x.player = false; x.cement = true; x.raw1 = false; break;
    default: break;
  }
  return x;
}

}  // namespace

TEST(LevelSetup, EachLevelShowsItsOwnObjectsAndTableRows) {
  for (int L = 0; L < 20; ++L) {
    SCOPED_TRACE("level " + std::to_string(L));
    // Platform and scene are new for each level, so nothing shown or stored by one level carries
    // over into the next.
    Platform platform;
    LevelScene s(platform);
    s.start(L);
    auto& gp = *s.gp;
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(s.shown(gp.Levels[i]), i == L) << "Levels[" << i << "]";
      EXPECT_EQ(s.shown(gp.instructionpanels[i]), i == L) << "instructionpanels[" << i << "]";
    }
    // This also holds where Player is hidden, as player[L] is then another object, such as the
    // loader in level 1.
    EXPECT_TRUE(s.shown(gp.player[L])) << "the level's own vehicle";
    ObjectsAfterSetup x = expected_for(L);
    EXPECT_EQ(s.shown(gp.Player), x.player);
    EXPECT_EQ(s.shown(gp.Loader), x.loader);
    EXPECT_EQ(s.shown(gp.Trailer), x.trailer);
    EXPECT_EQ(s.shown(gp.Map1), x.map1);
    EXPECT_EQ(s.shown(gp.Map2), x.map2);
    EXPECT_EQ(s.shown(gp.Map3), x.map3);
    EXPECT_EQ(s.shown(gp.MINIMAP), x.minimap);
    EXPECT_EQ(s.shown(gp.Bricks), x.bricks);
    EXPECT_EQ(s.shown(gp.rawmattruck), x.rawmattruck);
    EXPECT_EQ(s.shown(gp.sand), x.sand);
    EXPECT_EQ(s.shown(gp.cement), x.cement);
    EXPECT_EQ(s.shown(gp.Raw1), x.raw1);
    // Only level 9 takes the truck out of the player's hands.
    EXPECT_EQ(s.controller(gp.Player)->enabled(), L != 9);
    // The loader's controller stays enabled in all twenty levels, even where the loader itself is
    // hidden.
    EXPECT_TRUE(s.controller(gp.Loader)->enabled());
    EXPECT_EQ(s.shown(s.level10_vehicle), L == 10);
    EXPECT_EQ(s.shown(s.level16_vehicle), L == 16);
  }
}

TEST(LevelSetup, LabelsCountOneToTenTwice) {
  // The label is the index modulo ten, plus one: 9 gives 10, 10 starts again at 1, and 19 gives
  // 10.
  const struct {
    int level;
    const char* label;
  } cases[] = {{0, "1"}, {1, "2"}, {8, "9"}, {9, "10"}, {10, "1"}, {11, "2"}, {18, "9"}, {19, "10"}};
  for (auto c : cases) {
    Platform platform;
    LevelScene s(platform);
    s.start(c.level);
    EXPECT_EQ(s.label->text, c.label) << "level " << c.level;
  }
}

TEST(LevelSetup, VehicleAndLoaderStandAtTheLevelsStartPoints) {
  // 3: truck level with the loader hidden; 1: the loader is the level's vehicle
  // (its own start point wins, as it is placed last); 10: both stay hidden.
  for (int L : {3, 10, 19}) {
    SCOPED_TRACE("level " + std::to_string(L));
    Platform platform;
    LevelScene s(platform);
    s.start(L);
    auto& gp = *s.gp;
    auto& vehicle = gp.player[L].get()->transform();
    auto& start = gp.StartPosition[L].get()->transform();
    // Compared within a small distance, since positions are floating-point values that need not
    // match to the last bit.
    EXPECT_LT(engine::distance(vehicle.position(), start.position()), 1e-4f);
    EXPECT_NEAR(vehicle.yaw(), start.yaw(), 1e-3);
    auto& loader = gp.Loader.get()->transform();
    auto& loader_start = gp.StartPosition1[L].get()->transform();
    EXPECT_LT(engine::distance(loader.position(), loader_start.position()), 1e-4f);
    EXPECT_NEAR(loader.yaw(), loader_start.yaw(), 1e-3);
  }
  Platform platform;
  LevelScene s(platform);
  // Level 1 is kept out of the loop because vehicle and loader are one object there, which cannot
  // stand at two different start points at once.
  s.start(1);
  EXPECT_LT(engine::distance(s.gp->Loader.get()->transform().position(),
                             s.gp->StartPosition1[1].get()->transform().position()),
            1e-4f);
}

TEST(LevelSetup, StartsSilentAtNormalSpeedAndStopsTheMenuMusic) {
  for (int L : {0, 9, 19}) {
    Platform platform;
    LevelScene s(platform);
    // Time, frame rate and volume are first set to other values than those expected, so the checks
    // pass only if the set-up writes them.
    s.e.time().time_scale = 0;  // left paused by the previous scene
    s.e.time().target_frame_rate = 30;
    s.e.set_listener_volume(1);
    s.start(L);
    EXPECT_EQ(s.e.listener_volume(), 0.0f) << "level " << L;
    EXPECT_EQ(s.e.time().time_scale, 1.0f);
    EXPECT_EQ(s.e.time().target_frame_rate, 0);
    EXPECT_FALSE(s.music_source->playing());
    EXPECT_TRUE(platform.device.screen_kept_awake());
    // BlackPnl1Ads has to begin as true, since the second checkpoint's sequence clears it and
    // brings one advertisement per load.
    EXPECT_TRUE(s.gp->CompAds && s.gp->Failads && s.gp->BlackPnl1Ads);
  }
}

TEST(LevelSetup, WithoutMenuMusicTheRestOfTheSetupStillRuns) {
  Platform platform;
  LevelScene s(platform, /*with_music=*/false);
  s.start(12);
  EXPECT_TRUE(s.shown(s.gp->Levels[12]));
  // Index 12 gives 12 modulo 10 plus 1, that is 3. With the loader's position below, this shows
  // that missing music does not cut the set-up short.
  EXPECT_EQ(s.label->text, "3");
  EXPECT_LT(engine::distance(s.gp->Loader.get()->transform().position(),
                             s.gp->StartPosition1[12].get()->transform().position()),
            1e-4f);
}

TEST(LevelSetup, StartPanelOnlyOnTheVeryFirstStart) {
  Platform platform;
  {
    // The inner block destroys this scene before the next is built; only the Platform with its
    // stored values lives on.
    LevelScene first(platform);
    first.start(4);
    EXPECT_TRUE(first.shown(first.gp->StartPanel));
    EXPECT_FALSE(first.shown(first.gp->EngineStart));
    EXPECT_EQ(platform.prefs.get_int("Once"), 1);
  }
  // Level 11 is tried besides 4 because the stored mark counts for the whole game, not for each
  // level.
  for (int L : {4, 11}) {
    LevelScene later(platform);
    later.start(L);
    EXPECT_FALSE(later.shown(later.gp->StartPanel)) << "level " << L;
    EXPECT_TRUE(later.shown(later.gp->EngineStart));
  }
}

TEST(LevelSetup, ControlModeImageFollowsTheStoredMode) {
  // The scene starts with Steeringimg and TiltImage shown and buttonsImage hidden.
  const struct {
    // Modes 0, 1 and 2 each leave exactly one image shown; mode 1 has to change all three, as the
    // buttons start hidden and the other two shown.
    int stored;
    bool steering, buttons, tilt;
  } cases[] = {
      {0, true, false, false}, {1, false, true, false}, {2, false, false, true},
      {3, true, false, true},  {-1, true, false, true},  // any other value: unchanged
  };
  for (auto c : cases) {
    Platform platform;
    platform.prefs.set_int("MobileControl", c.stored);
    LevelScene s(platform);
    s.start(2);
    EXPECT_EQ(s.shown(s.gp->Steeringimg), c.steering) << "stored " << c.stored;
    EXPECT_EQ(s.shown(s.gp->buttonsImage), c.buttons) << "stored " << c.stored;
    EXPECT_EQ(s.shown(s.gp->TiltImage), c.tilt) << "stored " << c.stored;
  }
}

TEST(LevelSetup, DrivingCameraRangeByDeviceMemory) {
  const struct {
    // The cases sit on both sides of each limit: 2050 still gives 160 and 2051 gives 200, while
    // 4999 gives 200 and 5000 already gives 300. The first limit belongs to the lower range, the
    // second to the upper.
    int memory_mb;
    float far_clip;
  } cases[] = {{512, 160}, {2050, 160}, {2051, 200}, {4096, 200}, {4999, 200}, {5000, 300}, {16384, 300}};
  for (auto c : cases) {
    Platform platform;
    // Has to be set before start(), which chooses the range.
    platform.device.set_memory_mb_override(c.memory_mb);
    LevelScene s(platform);
    s.start(5);
    EXPECT_EQ(s.camera->far_clip, c.far_clip) << c.memory_mb << " MB";
  }
}

TEST(LevelSetup, LevelIndexOutsideTheLevelsGoesBackToTheLevelSelection) {
  // 20 is the first index past the end and -1 the last one before the beginning.
  for (int L : {20, -1, 1000}) {
    SCOPED_TRACE("LevelNo " + std::to_string(L));
    Platform platform;
    LevelScene s(platform);
    s.e.set_listener_volume(1);
    // The change of scene is only requested at this point and takes effect in end_of_frame(), so
    // the old scene can still be examined in between.
    s.begin(L);
    // Nothing of the set-up ran: no list was read, nothing stored or silenced.
    EXPECT_TRUE(s.e.scenes().load_pending());
    EXPECT_EQ(s.e.listener_volume(), 1.0f);
    // If the mark were stored here, the next proper start would no longer show the start panel.
    EXPECT_EQ(platform.prefs.get_int("Once"), 0);
    EXPECT_FALSE(s.shown(s.gp->StartPanel));
    EXPECT_TRUE(s.music_source->playing());
    EXPECT_EQ(s.label->text, "");
    EXPECT_FALSE(platform.device.screen_kept_awake());
    s.e.end_of_frame();
    EXPECT_EQ(s.e.scenes().active_name(), "LevelSlection");
    // The refused index is left as it is, neither reset nor brought into range.
    EXPECT_EQ(game::LevelSelection::LevelNo, L);
  }
}
