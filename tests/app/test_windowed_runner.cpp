// The frame loop in a real window: a menu's quit ends it. CI runs this under
// xvfb-run; without DISPLAY it skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/WindowedRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneLink.h"
#include "engine/ui/Ui.h"

namespace {

// Queues a made-up key event for a later window.frame() to pick up. The type and the state must
// tell the same story, and the scancode is derived from the key code, so a reader of any of these
// fields sees the same press. SDL copies the event into its queue, so the local may go out of
// scope.
void push_key(bool down, SDL_Keycode sym) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = sym;
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  SDL_PushEvent(&ev);
}

TEST(WindowedRunner, AQuitButtonClosesTheWindowAndEndsTheLoop) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
  engine::set_log_quiet(true);
  engine::Engine e;
  engine::ObjectRef menu = e.world().create("Menu");
  menu.get()->add_component<engine::SceneLink>();
  engine::ObjectRef quit = e.world().create("Quit");
  auto* button = quit.get()->add_component<engine::Button>();
  button->rect = {540, 300, 200, 80};
  button->key = "Return";
  engine::Call c;
  // The call finds its operation through three parts: the target object, the component type on it
  // and the operation name. So the menu object must carry a SceneLink.
  c.target = menu;
  c.type = "SceneLink";
  c.op = "Quit";
  button->on_click.push_back(c);
  e.world().bring_to_life({menu, quit});

  engine::WindowedRunner window(e, {});
  engine::WindowConfig config;
  config.fixed_frame_time = true;
  config.asset_dir = std::string(SITEDRIVE_SOURCE_DIR) + "/assets";
  std::string err;
  ASSERT_TRUE(window.open(config, &err)) << err;
  // These frames must go on returning true; otherwise the loop below could end for a reason other
  // than the key.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame()) << "nothing asked to quit yet";
  // Press and release are both queued before the next frame runs, so the click has to register
  // even when they arrive together.
  push_key(true, SDLK_RETURN);
  push_key(false, SDLK_RETURN);
  // Counts just the frames that returned true. If the second call returns false, frames stays at
  // 1; if quit never comes, it reaches 10, which stops the loop and fails the check below.
  int frames = 0;
  while (window.frame() && frames < 10) ++frames;
  EXPECT_LT(frames, 10) << "the loop ends once quit is asked for";
  EXPECT_TRUE(e.quit_requested());
}

// The operation that held buttons call.
class HoldProbe : public engine::Component {
  SD_COMPONENT(HoldProbe)
 public:
  // The argument is ignored because the test reads held() on the buttons; the operation merely
  // gives on_hold something to call.
  void Hold(bool) {}
  static void describe(engine::Binder<HoldProbe>& b) { b.op("Hold", &HoldProbe::Hold); }
};

void push_axis(Uint8 axis, Sint16 value) {
  SDL_Event ev{};
  ev.type = SDL_CONTROLLERAXISMOTION;
  ev.caxis.axis = axis;
  ev.caxis.value = value;
  SDL_PushEvent(&ev);
}

void push_pad_button(bool down, Uint8 button) {
  SDL_Event ev{};
  ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  ev.cbutton.button = button;
  ev.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&ev);
}

// The right stick holds R (up) or F (down) and the shoulders T (right) and G
// (left), as long as they are pushed, like the keys themselves.
TEST(WindowedRunner, RightStickAndShouldersHoldTheirKeys) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
  engine::set_log_quiet(true);
  engine::Engine e;
  e.types().add<HoldProbe>();
  engine::ObjectRef probe = e.world().create("Probe");
  probe.get()->add_component<HoldProbe>();
  std::vector<engine::ObjectRef> objects{probe};
  std::vector<engine::Button*> buttons;
  const char* keys[] = {"R", "F", "T", "G"};
  for (int i = 0; i < 4; ++i) {
    engine::ObjectRef o = e.world().create(keys[i]);
    auto* b = o.get()->add_component<engine::Button>();
    // Boxes 100 wide start every 120 units, at x = 100, 220, 340 and 460, so a gap of 20 keeps
    // them apart.
    b->rect = {100.0f + 120 * i, 300, 100, 80};
    b->key = keys[i];
    engine::Call c;
    c.target = probe;
    c.type = "HoldProbe";
    c.op = "Hold";
    b->on_hold.push_back(c);
    buttons.push_back(b);
    objects.push_back(o);
  }
  e.world().bring_to_life(objects);

  engine::WindowedRunner window(e, {});
  engine::WindowConfig config;
  config.fixed_frame_time = true;
  config.asset_dir = std::string(SITEDRIVE_SOURCE_DIR) + "/assets";
  std::string err;
  ASSERT_TRUE(window.open(config, &err)) << err;
  // Joins the keys of all held buttons in the order of keys, so one comparison also proves that no
  // other button is held: R and F together would read "RF".
  auto held = [&] {
    std::string s;
    for (int i = 0; i < 4; ++i)
      if (buttons[i]->held()) s += keys[i];
    return s;
  };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) window.frame();
  };
  frames(2);
  // SDL reports stick up as negative Y, so this value stands for R.
  push_axis(SDL_CONTROLLER_AXIS_RIGHTY, -30000);
  frames(3);
  EXPECT_EQ(held(), "R");
  push_axis(SDL_CONTROLLER_AXIS_RIGHTY, -12000);  // between the press and release points
  frames(3);
  EXPECT_EQ(held(), "R");
  // The stick swings from up to down with no centred event between, so R has to be let go and F
  // taken from this one value.
  push_axis(SDL_CONTROLLER_AXIS_RIGHTY, 30000);
  frames(3);
  EXPECT_EQ(held(), "F");
  push_axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
  push_pad_button(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  frames(3);
  EXPECT_EQ(held(), "T");
  push_pad_button(false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  push_pad_button(true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  frames(3);
  EXPECT_EQ(held(), "G");
  push_pad_button(false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  frames(3);
  EXPECT_EQ(held(), "");
}

}  // namespace
