// A level's panels lie above everything: while one is open the driving HUD and
// the on-screen driving controls stand aside, so none of its buttons is covered.
#include <gtest/gtest.h>

#include "../game/LevelFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/hud/LevelHud.h"
#include "platform/vehicle/VehicleController.h"

namespace {

class LevelPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    physics.install(e);
    p.with_ads = false;  // no advertising service
    test::serve_shipped_game(e, p);
    game::LevelSelection::LevelNo = 0;
    ASSERT_EQ(e.scenes().load_now("Gameplay"), "");  // a fresh store: the first-start panel shows
    e.frame(1.0 / 60);
    g = test::find_gameplay(e);
    ASSERT_TRUE(g);
  }
  engine::Engine e;
  engine::PhysicsWorld physics;
  test::Platform p;
  game::GamePlay* g = nullptr;
};

TEST_F(LevelPanels, TheHudAndTheDrivingControlsStandAsideWhileAPanelIsOpen) {
  ASSERT_TRUE(g->StartPanel.active_in_hierarchy());
  EXPECT_TRUE(game::level_panel_open(e));
  g->StartPanel.set_active(false);
  g->EngineStartBTN();
  e.frame(1.0 / 60);
  ASSERT_NE(platform::vehicle::driven_vehicle(e), nullptr);
  EXPECT_FALSE(game::level_panel_open(e));
  EXPECT_TRUE(game::level_hud_state(e).visible);

  for (const char* op : {"Pause", "Complete"}) {  // the pause and the level-complete panel
    SCOPED_TRACE(op);
    e.types().call(*g, op);
    e.frame(1.0 / 60);
    EXPECT_TRUE(game::level_panel_open(e));
    EXPECT_FALSE(game::level_hud_state(e).visible) << "no speed dial over the panel's buttons";
    for (auto& panel : g->Panel) panel.set_active(false);
    EXPECT_FALSE(game::level_panel_open(e));
    EXPECT_TRUE(game::level_hud_state(e).visible);
  }
}

}  // namespace
