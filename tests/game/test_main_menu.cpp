// The main menu on its real scene: opening step, cash, input-mode indicators,
// volumes over two runs, settings, exit, links, and the one music object that
// outlives every scene load.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "FrontEndFixture.h"
#include "tests/UniqueTempDir.h"
#include "game/frontend/DontDestroyMusic.h"
#include "game/level/GamePlay.h"
#include "platform/Links.h"

namespace {

using test::FrontEnd;

// These tests drive the front-end scenes through a FrontEnd built over a preference store. The
// usual path is to load "MainMenu", act on it by direct calls, by operations called by name or by
// clicks on scene paths, advance time with run or frames, then check widgets, stored keys,
// advertisement counts, opened links or the scene's name. Values put in the store before a load
// are what the menu starts from. Delays are checked from both sides, just before and just after
// they elapse.
class MainMenuScene : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test sees keys stored by another. As a
  // member it also outlives the FrontEnd that each test body builds on it.
  platform::Prefs prefs{std::string(platform::Prefs::memory_path)};
};

TEST_F(MainMenuScene, FreshInstallationOpensWithDefaultsThenShowsTheButtonsAfterTheAdvertisement) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  game::MainMenu& m = g.menu();
  EXPECT_EQ(m.TotalCoins->text, "0");
  EXPECT_TRUE(FrontEnd::shown(m.Steeringbtn));
  EXPECT_FALSE(FrontEnd::shown(m.Buttons));
  EXPECT_FALSE(FrontEnd::shown(m.timage));
  ASSERT_TRUE(g.music());
  EXPECT_FLOAT_EQ(g.music()->volume, 0.1f);
  EXPECT_FLOAT_EQ(m.MusicSlider->value(), 0.1f);
  EXPECT_FLOAT_EQ(m.Sound->volume, 1.0f);
  EXPECT_FLOAT_EQ(m.SoundSlider->value(), 1.0f);
  // The sliders' handlers stored the defaults; the flag says they are applied.
  EXPECT_FLOAT_EQ(prefs.get_float("Music"), 0.1f);
  EXPECT_FLOAT_EQ(prefs.get_float("Sound"), 1.0f);
  EXPECT_EQ(prefs.get_int("1"), 1);
  EXPECT_TRUE(g.music()->playing());
  EXPECT_EQ(g.e.time().time_scale, 1);

  EXPECT_TRUE(FrontEnd::shown(m.Loading));
  EXPECT_FALSE(FrontEnd::shown(m.MainBtn));
  // The runs add up: checks fall at 1.45, 1.55, 2.95 and 3.05 s after the load. They bracket the
  // advertisement at about 1.5 s and the change from Loading to MainBtn at about 3 s.
  g.run(1.45);
  EXPECT_EQ(g.ads.interstitials(), 0);
  g.run(0.1);
  EXPECT_EQ(g.ads.interstitials(), 1);
  EXPECT_EQ(g.ads.banners(), 1);
  g.run(1.4);
  EXPECT_TRUE(FrontEnd::shown(m.Loading));
  g.run(0.1);
  EXPECT_FALSE(FrontEnd::shown(m.Loading));
  EXPECT_TRUE(FrontEnd::shown(m.MainBtn));
}

TEST_F(MainMenuScene, IndicatorFollowsTheStoredInputMode) {
  const struct {
    int stored;
    bool steeringbtn, buttons, timage;
  } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true},
               {3, true, false, false} /* the scene's own state */};
  for (const auto& c : cases) {
    SCOPED_TRACE("MobileControl " + std::to_string(c.stored));
    prefs.set_int("MobileControl", c.stored);
    // A new FrontEnd is needed for each case, built after the value is stored, because the
    // indicators are set when the menu loads and do not follow later changes of the mode.
    FrontEnd g(prefs);
    g.load("MainMenu");
    EXPECT_EQ(g.menu().Steeringbtn.active_in_hierarchy(), c.steeringbtn);
    EXPECT_EQ(FrontEnd::shown(g.menu().Buttons), c.buttons);
    EXPECT_EQ(FrontEnd::shown(g.menu().timage), c.timage);
  }
}

TEST_F(MainMenuScene, ModeButtonsStoreTheChoiceAndSetThePackageModeButLeaveTheIndicators) {
  using platform::vehicle::InputMode;
  const struct {
    const char* op;
    int stored;
    InputMode mode;
  } cases[] = {{"Steering", 1, InputMode::SteeringWheel}, {"Tilt", 2, InputMode::Tilt}, {"touch", 0, InputMode::TouchButtons}};
  // One menu serves the three cases, so the indicators must stay as the load left them while the
  // stored value goes 1, 2, 0. "touch" comes last so that its 0 has to replace a stored 2 and
  // cannot pass as a key that was never written.
  FrontEnd g(prefs);
  g.load("MainMenu");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_TRUE(g.e.types().call(g.menu(), c.op));
    EXPECT_EQ(prefs.get_int("MobileControl"), c.stored);
    EXPECT_EQ(g.controls.mode(), c.mode);
    EXPECT_TRUE(g.menu().Steeringbtn.active_in_hierarchy());
    EXPECT_FALSE(FrontEnd::shown(g.menu().Buttons));
    EXPECT_FALSE(FrontEnd::shown(g.menu().timage));
  }
}

TEST_F(MainMenuScene, SlidersStoreTheirValueAndSetTheirOwnSourceOnly) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  game::MainMenu& m = g.menu();
  // Each slider is moved away from its default, and the other source is then checked for its
  // previous value: the music still at 0.1 after the first move, the sound still at 0.5 after the
  // second.
  m.SoundSlider->set_value(0.5f);
  EXPECT_FLOAT_EQ(prefs.get_float("Sound"), 0.5f);
  EXPECT_FLOAT_EQ(m.Sound->volume, 0.5f);
  EXPECT_FLOAT_EQ(g.music()->volume, 0.1f);
  m.MusicSlider->set_value(0.35f);
  EXPECT_FLOAT_EQ(prefs.get_float("Music"), 0.35f);
  EXPECT_FLOAT_EQ(g.music()->volume, 0.35f);
  EXPECT_FLOAT_EQ(m.Sound->volume, 0.5f);
}

// A volume chosen in one run is where the next run starts, in the menu and in a level.
TEST(MainMenuVolumes, LaterStartsBeginAtTheStoredVolumes) {
  namespace fs = std::filesystem;
  // The store is a file here because it has to survive the destruction of the first Prefs.
  const test::UniqueTempDir dir("volumes");
  const fs::path file = dir.path() / "store.db";
  {
    // The block stands for one run: at its end the FrontEnd is destroyed first, then the Prefs,
    // before the second block opens the same file. The volumes set in it, 0.35 and 0.6, differ
    // from the defaults 0.1 and 1.0, so a menu that reset them would be noticed.
    platform::Prefs prefs(file.string());
    FrontEnd g(prefs);
    g.load("MainMenu");
    g.menu().MusicSlider->set_value(0.35f);
    g.menu().SoundSlider->set_value(0.6f);
  }
  {
    platform::Prefs prefs(file.string());
    FrontEnd g(prefs);
    g.load("MainMenu");
    game::MainMenu& m = g.menu();
    EXPECT_FLOAT_EQ(m.MusicSlider->value(), 0.35f);
    EXPECT_FLOAT_EQ(m.SoundSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(g.music()->volume, 0.35f);
    EXPECT_FLOAT_EQ(m.Sound->volume, 0.6f);
    EXPECT_FLOAT_EQ(prefs.get_float("Music"), 0.35f) << "starting the menu writes no defaults over them";

    // The level is loaded in the same run, so its sliders and sound source must pick up the stored
    // values while the music keeps the 0.35 it had in the menu.
    g.load("Gameplay");
    auto* gp = g.find<game::GamePlay>();
    ASSERT_TRUE(gp);
    EXPECT_FLOAT_EQ(gp->MusicSlider->value(), 0.35f);
    EXPECT_FLOAT_EQ(gp->SoundSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(gp->Sound->volume, 0.6f);
    EXPECT_FLOAT_EQ(g.music()->volume, 0.35f);
  }
}

TEST_F(MainMenuScene, PlayShowsTheLoadingPanelAndLoadsTheLevelSelectionThreeSecondsLater) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  // This lets the opening sequence end first. Its own advertisement at about 1.5 s and its hiding
  // of Loading at about 3 s would otherwise mix with the effects of playbtn checked below.
  g.run(3.1);
  const int before = g.ads.interstitials();
  g.menu().playbtn();
  EXPECT_TRUE(FrontEnd::shown(g.menu().Loading));
  EXPECT_EQ(g.ads.interstitials(), before + 1);
  g.run(2.95);
  EXPECT_EQ(g.scene(), "MainMenu");
  g.run(0.1);
  EXPECT_EQ(g.scene(), "LevelSlection");
}

TEST_F(MainMenuScene, WithoutAnAdvertisingServiceTheMenuOpensAndPlays) {
  FrontEnd g(prefs, /*with_ads=*/false);
  g.load("MainMenu");
  // The opening keeps its 3 s length without the service, and so does the load after playbtn.
  g.run(3.05);
  EXPECT_TRUE(FrontEnd::shown(g.menu().MainBtn));
  EXPECT_FALSE(FrontEnd::shown(g.menu().Loading));
  g.menu().playbtn();
  g.run(3.05);
  EXPECT_EQ(g.scene(), "LevelSlection");
  EXPECT_EQ(g.ads.interstitials() + g.ads.banners(), 0);
}

TEST_F(MainMenuScene, PanelsOpenAndCloseAndYesQuits) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  game::MainMenu& m = g.menu();
  EXPECT_FALSE(FrontEnd::shown(m.SettingP));
  EXPECT_FALSE(FrontEnd::shown(m.ExitP));
  m.Setting();
  EXPECT_TRUE(FrontEnd::shown(m.SettingP));
  m.Back();
  EXPECT_FALSE(FrontEnd::shown(m.SettingP));
  m.Exit();
  EXPECT_TRUE(FrontEnd::shown(m.ExitP));
  m.No();
  EXPECT_FALSE(FrontEnd::shown(m.ExitP));
  // Checked before Yes is called, so that neither Exit nor No can be what requests the quit.
  EXPECT_FALSE(g.e.quit_requested());
  m.Exit();
  m.Yes();
  EXPECT_TRUE(g.e.quit_requested());
}

TEST_F(MainMenuScene, EachLinkOpensItsOwnAddress) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  const struct {
    const char* op;
    std::string_view address;
  } cases[] = {{"RateUs", platform::links::store_page},
               {"More", platform::links::developer_page},
               {"PPolicy", platform::links::privacy_policy},
               {"Game2", platform::links::cross_promo(1)},  // the level screen's Game2 as well
               {"Game3", platform::links::cross_promo(4)}};
  for (const auto& c : cases) {
    ASSERT_TRUE(g.e.types().call(g.menu(), c.op));
    // back() on an empty list is undefined, so the test stops here if nothing was opened.
    ASSERT_FALSE(g.browser.opened().empty());
    EXPECT_EQ(g.browser.opened().back(), c.address) << c.op;
  }
  // The loop compares each operation with its own constant only; five distinct entries also prove
  // that no two of those constants are equal.
  EXPECT_EQ(std::set<std::string>(g.browser.opened().begin(), g.browser.opened().end()).size(), 5u);
}

// Every control of the scene reaches a menu operation, so the scene is usable as it ships.
TEST_F(MainMenuScene, SceneControlsReachTheirOperations) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  // MainBtn, the parent of most controls clicked below, is shown only when the opening sequence
  // ends at about 3 s.
  g.run(3.1);
  // Gives false both when the path yields no button and when the click is refused, so a renamed
  // object fails the expectation instead of dereferencing null.
  auto click = [&](const char* path) {
    auto* b = FrontEnd::button(g.e.world().find_path(path));
    return b && b->click();
  };
  EXPECT_TRUE(click("/Canvas/MainBtn/Settings"));
  EXPECT_TRUE(FrontEnd::shown(g.menu().SettingP));
  EXPECT_TRUE(click("/Canvas/SettingP/TiltButton"));
  EXPECT_EQ(prefs.get_int("MobileControl"), 2);
  EXPECT_TRUE(click("/Canvas/SettingP/Back"));
  EXPECT_TRUE(click("/Canvas/MainBtn/Exit"));
  EXPECT_TRUE(click("/Canvas/ExitP/No"));
  EXPECT_FALSE(FrontEnd::shown(g.menu().ExitP));
  for (const char* link : {"RateUs", "More", "Privacy", "Game2", "Game3"})
    EXPECT_TRUE(click((std::string("/Canvas/MainBtn/") + link).c_str())) << link;
  EXPECT_EQ(g.browser.opened().size(), 5u);
  EXPECT_TRUE(click("/Canvas/MainBtn/Play"));
  g.run(3.05);
  EXPECT_EQ(g.scene(), "LevelSlection");
}

// The first menu's music object plays on through every load; later menus' copies go.
TEST_F(MainMenuScene, OneMusicObjectLivesThroughMenuSelectionLevelAndHome) {
  FrontEnd g(prefs);
  g.load("MainMenu");
  engine::GameObject* first = game::DontDestroyMusic::kept(g.e.world());
  ASSERT_TRUE(first);
  // A reference is kept for comparison after later scene loads, to tell the first object from a
  // copy with the same tag.
  const engine::ObjectRef kept = first->ref();
  // playing() alone would also be true after a restart; an unchanged count shows that the reload
  // did not start the music again.
  const unsigned plays = g.music()->play_count();

  g.load("LevelSlection");
  EXPECT_EQ(g.music_objects(), 1u);
  g.load("MainMenu");
  // The reloaded menu brings its own music object, which is gone once this frame ends, so the
  // count is taken after it.
  g.frames(1);
  EXPECT_EQ(g.music_objects(), 1u);
  EXPECT_EQ(g.e.world().find_with_tag("music"), kept);
  EXPECT_TRUE(g.music()->playing());
  EXPECT_EQ(g.music()->play_count(), plays) << "the music goes on without starting over";

  g.load("LevelSlection");
  g.selection().SelectLevel(0);
  g.run(3.05);
  ASSERT_EQ(g.scene(), "Gameplay");
  EXPECT_FALSE(g.music()->playing()) << "a level stops the menu music";
  auto* gp = g.find<game::GamePlay>();
  ASSERT_TRUE(gp);
  gp->Home();
  // The wait ends as soon as the menu is loaded, and its limit of 200 frames makes a Home that
  // never gets there fail at the assertion below instead of looping forever.
  for (int i = 0; i < 200 && g.scene() != "MainMenu"; ++i) g.frames(1);
  ASSERT_EQ(g.scene(), "MainMenu");
  // The new copy is gone by the end of the frame that loaded the menu.
  EXPECT_EQ(g.music_objects(), 1u);
  EXPECT_EQ(g.e.world().find_with_tag("music"), kept);
  EXPECT_TRUE(g.music()->playing());

  // The slider of this load of the menu reaches the music that plays.
  g.menu().MusicSlider->set_value(0.7f);
  // Read through the first object's reference rather than a new lookup, so a slider still bound to
  // the discarded copy would fail here.
  EXPECT_FLOAT_EQ(kept.get()->get_component<engine::AudioSource>()->volume, 0.7f);
}

}  // namespace
