// The vehicle package's input mode: numbers outside 0..3 are refused, and with
// a store the mode chosen last is the mode of the next run.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "platform/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/InputModeButton.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {
namespace {

TEST(DrivingControls, TheStoreKeepsTheModeAndACorruptValueKeepsTheDefault) {
  engine::set_log_quiet(true);
  Prefs store(":memory:");
  {
    // The inner scope destroys this object before the next one is made, so the mode can only carry
    // over through the store.
    DrivingControls first_run;
    first_run.remember_in(store);
    EXPECT_EQ(first_run.mode(), InputMode::TouchButtons) << "nothing stored yet";
    first_run.set_input_mode(InputMode::Joystick);
    EXPECT_EQ(store.get_int(DrivingControls::kStoreKey), 3);
    EXPECT_FALSE(first_run.set_input_mode(9));
    EXPECT_EQ(store.get_int(DrivingControls::kStoreKey), 3) << "a refused number is not stored";
  }
  DrivingControls next_run;
  next_run.remember_in(store);
  EXPECT_EQ(next_run.mode(), InputMode::Joystick);

  // Writing straight to the store bypasses the range check in set_input_mode, so remember_in has
  // to reject the 7 itself.
  store.set_int(DrivingControls::kStoreKey, 7);  // written by something else
  DrivingControls damaged;
  damaged.remember_in(store);
  EXPECT_EQ(damaged.mode(), InputMode::TouchButtons);
  EXPECT_EQ(store.get_int(DrivingControls::kStoreKey), 7) << "left for the player's next choice to replace";
}

}  // namespace
}  // namespace platform::vehicle

namespace platform::vehicle {
namespace {

// Exact float comparison suits these tests: a button should hold precisely its own colour or the
// selected one, never a blend of the two.
bool same(const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(InputModeButton, TheButtonOfTheModeDrivingShowsItAtOnce) {
  engine::set_log_quiet(true);
  engine::Engine e;
  register_vehicle_types(e.types());
  DrivingControls controls;
  e.set_service<DrivingControls>(&controls);
  std::vector<engine::ObjectRef> made;
  // The mode string also names the object. The button gets its own colour before it comes to life,
  // and the returned pointer lets the test read that colour after each frame.
  auto add = [&](const char* mode) {
    engine::ObjectRef o = e.world().create(mode);
    o.get()->add_component<engine::Button>()->color = {0.2f, 0.2f, 0.25f, 1};
    o.get()->add_component<InputModeButton>()->mode = mode;
    made.push_back(o);
    return o.get()->get_component<engine::Button>();
  };
  engine::Button* buttons = add("touch_buttons");
  engine::Button* wheel = add("steering_wheel");
  e.world().bring_to_life(made);
  // The first colour must match the one set in add. The selected colour is read from a default
  // InputModeButton, so changing that default doesn't break the test.
  const engine::Color own{0.2f, 0.2f, 0.25f, 1}, selected = InputModeButton{}.selected_color;
  // No mode has been chosen yet, so the touch button shows as selected through the default mode
  // alone.
  e.frame(1.0 / 60);
  EXPECT_TRUE(same(buttons->color, selected));
  EXPECT_TRUE(same(wheel->color, own));
  controls.set_input_mode(InputMode::SteeringWheel);  // the player clicked Wheel
  // Time stops before the next frame runs, so the highlight has to move without any scaled time
  // passing. The old button must also regain its own colour in that same frame.
  e.time().time_scale = 0;                            // in the pause panel
  e.frame(1.0 / 60);
  EXPECT_TRUE(same(buttons->color, own));
  EXPECT_TRUE(same(wheel->color, selected));
}

}  // namespace
}  // namespace platform::vehicle
