// The level screen's settings: input mode, volumes, sound off and on.
#include <gtest/gtest.h>

#include "LevelFixture.h"

using test::LevelScene;
using test::Platform;

// Runs the three mode buttons in one scene and checks both numbers after each press. Wheel is
// stored as 1 but is mode 2 in the package, and tilt is stored as 2 but is mode 1, so writing one
// number to both places fails.
TEST(LevelControls, ModeButtonsStoreTheChoiceAndSetThePackagesMode) {
  // The stored number and the package's number differ for wheel and tilt.
  const struct {
    void (game::GamePlay::*op)();
    int stored, package_mode;
    const char* name;
  } cases[] = {{&game::GamePlay::Steering, 1, 2, "Steering"},
               {&game::GamePlay::Tilt, 2, 1, "Tilt"},
               {&game::GamePlay::touch, 0, 0, "touch"}};
  Platform platform;
  // Neither 7 nor 3 belongs to a case, and each case differs from the one before it, so a button
  // that writes nothing cannot pass on a leftover value.
  platform.prefs.set_int("MobileControl", 7);
  platform.controls.set_input_mode(3);
  LevelScene s(platform);
  s.start(0);
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    (s.gp->*c.op)();
    EXPECT_EQ(platform.prefs.get_int("MobileControl"), c.stored);
    EXPECT_EQ(platform.controls.input_mode(), c.package_mode);
    // Only the set-up chooses among the images.
    EXPECT_TRUE(s.shown(s.gp->Steeringimg));
    EXPECT_FALSE(s.shown(s.gp->buttonsImage));
    EXPECT_TRUE(s.shown(s.gp->TiltImage));
  }
}

// Only the Platform, with its stored preferences, links the two scenes; a new one per case keeps
// the first choice from leaking into the second.
TEST(LevelControls, TheNextLevelShowsTheImageOfTheModeChosen) {
  const struct {
    void (game::GamePlay::*op)();
    bool steering, buttons, tilt;
  } cases[] = {{&game::GamePlay::Steering, false, true, false}, {&game::GamePlay::Tilt, false, false, true}};
  for (auto c : cases) {
    Platform platform;
    {
      // The inner scope destroys the first scene before the second one is built.
      LevelScene first(platform);
      first.start(0);
      (first.gp->*c.op)();
    }
    LevelScene next(platform);
    next.start(1);
    EXPECT_EQ(next.shown(next.gp->Steeringimg), c.steering);
    EXPECT_EQ(next.shown(next.gp->buttonsImage), c.buttons);
    EXPECT_EQ(next.shown(next.gp->TiltImage), c.tilt);
  }
}

// Modes 3 and 4 lie on either side of the upper limit, and -1 is just below the lower one. A
// refused number must leave the earlier mode 2 in force.
TEST(LevelControls, DrivingControlsRefuseAnUnknownModeNumber) {
  platform::vehicle::DrivingControls controls;
  EXPECT_TRUE(controls.set_input_mode(2));
  EXPECT_FALSE(controls.set_input_mode(4));
  EXPECT_FALSE(controls.set_input_mode(-1));
  EXPECT_EQ(controls.input_mode(), 2);
  EXPECT_TRUE(controls.set_input_mode(3));
  EXPECT_EQ(controls.mode(), platform::vehicle::InputMode::Joystick);
}

TEST(LevelControls, MusicSliderStoresAndSetsTheMenuMusicVolume) {
  for (float value : {0.35f, 0.0f, 1.0f}) {
    Platform platform;
    LevelScene s(platform);
    s.start(0);
    const float effects = s.gp->Sound->volume;
    // Moving the slider without notifying it leaves the direct MusicControl() call as the thing
    // under test, not the slider's own callback.
    s.music_slider->set_value_without_notify(value);
    s.gp->MusicControl();
    EXPECT_FLOAT_EQ(platform.prefs.get_float("Music"), value);
    EXPECT_FLOAT_EQ(s.music_source->volume, value);
    EXPECT_FLOAT_EQ(s.gp->Sound->volume, effects) << "the music slider leaves the effects alone";
  }
}

TEST(LevelControls, SoundSliderActsOnlyOnTheEffectsSource) {
  Platform platform;
  LevelScene s(platform);
  s.start(0);
  // An odd value set by hand, so any write to the music source by SoundControl() would show.
  s.music_source->volume = 0.7f;
  s.sound_slider->set_value_without_notify(0.25f);
  s.gp->SoundControl();
  EXPECT_FLOAT_EQ(platform.prefs.get_float("Sound"), 0.25f);
  EXPECT_FLOAT_EQ(s.gp->Sound->volume, 0.25f);
  EXPECT_FLOAT_EQ(s.music_source->volume, 0.7f);
  EXPECT_FLOAT_EQ(platform.prefs.get_float("Music"), 0.0f);
}

TEST(LevelControls, MusicControlWithoutMenuMusicStillStoresTheValue) {
  Platform platform;
  LevelScene s(platform, /*with_music=*/false);
  s.start(0);
  s.music_slider->set_value_without_notify(0.6f);
  s.gp->MusicControl();
  EXPECT_FLOAT_EQ(platform.prefs.get_float("Music"), 0.6f);
}

// The order matters: MusicOn first gives a playing source and full volume, so that MusicOFF has
// both to take away. EngineSound is called twice to show that it sets the volume to 1 and does not
// toggle it.
TEST(LevelControls, SoundOffSilencesEverythingUntilRaisedAgain) {
  Platform platform;
  LevelScene s(platform);
  s.start(0);
  s.gp->MusicOn();
  EXPECT_EQ(s.e.listener_volume(), 1.0f);
  EXPECT_TRUE(s.audio_source->playing());
  s.gp->MusicOFF();
  EXPECT_EQ(s.e.listener_volume(), 0.0f);
  EXPECT_FALSE(s.audio_source->playing());
  s.gp->EngineSound();
  EXPECT_EQ(s.e.listener_volume(), 1.0f);
  EXPECT_FALSE(s.audio_source->playing()) << "EngineSound only raises the volume";
  s.gp->EngineSound();
  EXPECT_EQ(s.e.listener_volume(), 1.0f);
}
