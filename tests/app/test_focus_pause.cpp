// A level in a real window: when the window loses focus the level pauses as its
// pause button would (panel, time, sound) and the window mutes; focus back
// unmutes, and the level stays paused until the player resumes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../game/LevelFixture.h"
#include "engine/app/WindowedRunner.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/FocusPause.h"

namespace {

// Other tests' windows share the display and move the real focus about; only
// the focus events this test sends (marked) reach the game.
constexpr Sint32 kOurs = 0x5D;

int only_our_focus_events(void*, SDL_Event* ev) {
  if (ev->type != SDL_WINDOWEVENT) return 1;
  switch (ev->window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: case SDL_WINDOWEVENT_FOCUS_GAINED: case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED: case SDL_WINDOWEVENT_RESTORED:
      return ev->window.data1 == kOurs;
    default:
      return 1;
  }
}

void push_window_event(SDL_Window* w, Uint8 what) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = what;
  ev.window.windowID = w ? SDL_GetWindowID(w) : 0;
  ev.window.data1 = kOurs;
  SDL_PushEvent(&ev);
}

TEST(FocusPause, LosingTheWindowPausesTheLevelAndSilencesIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
  engine::Engine e;
  engine::PhysicsWorld physics;
  physics.install(e);
  test::Platform p;
  p.with_ads = false;  // no advertising service
  test::serve_shipped_game(e, p);
  game::LevelSelection::LevelNo = 0;
  ASSERT_EQ(e.scenes().load_now("Gameplay"), "");

  engine::WindowHooks hooks;
  hooks.on_focus_lost = [&e] { game::pause_level_on_focus_loss(e); };
  engine::WindowedRunner window(e, hooks);
  engine::WindowConfig config;  // a player's window: focus counts
  config.asset_dir = std::string(SITEDRIVE_SOURCE_DIR) + "/assets";
  std::string err;
  ASSERT_TRUE(window.open(config, &err)) << err;
  SDL_SetEventFilter(only_our_focus_events, nullptr);
  struct Unfilter {
    ~Unfilter() { SDL_SetEventFilter(nullptr, nullptr); }
  } unfilter;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  game::GamePlay* g = test::find_gameplay(e);
  ASSERT_TRUE(g);
  ASSERT_FALSE(g->Panel[1].active_in_hierarchy());
  ASSERT_EQ(e.time().time_scale, 1);

  push_window_event(SDL_GL_GetCurrentWindow(), SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(window.frame());
  EXPECT_TRUE(g->Panel[1].active_in_hierarchy()) << "the pause panel shows";
  EXPECT_EQ(e.time().time_scale, 0);
  EXPECT_EQ(e.listener_volume(), 0);
  EXPECT_TRUE(window.silenced());

  push_window_event(SDL_GL_GetCurrentWindow(), SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(window.frame());
  EXPECT_FALSE(window.silenced());
  EXPECT_EQ(e.time().time_scale, 0) << "still paused until the player resumes";
  EXPECT_TRUE(g->Panel[1].active_in_hierarchy());
}

TEST(FocusPause, OutsideALevelLosingTheWindowChangesNothing) {
  engine::Engine e;
  game::pause_level_on_focus_loss(e);
  EXPECT_EQ(e.time().time_scale, 1);
}

}  // namespace
