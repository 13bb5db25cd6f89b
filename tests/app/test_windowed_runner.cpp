// The frame loop in a real window: a menu's quit ends it. CI runs this under
// xvfb-run; without DISPLAY it skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/WindowedRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneLink.h"
#include "engine/ui/Ui.h"

namespace {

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
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame()) << "nothing asked to quit yet";
  push_key(true, SDLK_RETURN);
  push_key(false, SDLK_RETURN);
  int frames = 0;
  while (window.frame() && frames < 10) ++frames;
  EXPECT_LT(frames, 10) << "the loop ends once quit is asked for";
  EXPECT_TRUE(e.quit_requested());
}

}  // namespace
