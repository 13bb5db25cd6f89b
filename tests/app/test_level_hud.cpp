// The driving HUD's task hint in a loader level follows the loader's task:
// scoop, deliver, then the finish.
#include <gtest/gtest.h>

#include "../game/LevelFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/hud/LevelHud.h"

namespace {

// Level L of the shipped gameplay scene, set up, with the first-start panel (which a
// fresh store shows and which hides the HUD) closed.
class LevelHud : public ::testing::Test {
 protected:
  void start(int level) {
    physics.install(e);
    p.with_ads = false;  // no advertising service
    test::serve_shipped_game(e, p);
    game::LevelSelection::LevelNo = level;
    ASSERT_EQ(e.scenes().load_now("Gameplay"), "");
    e.frame(1.0 / 60);
    g = test::find_gameplay(e);
    ASSERT_TRUE(g);
    g->StartPanel.set_active(false);
  }
  engine::Engine e;
  engine::PhysicsWorld physics;
  test::Platform p;
  game::GamePlay* g = nullptr;
};

}  // namespace

TEST_F(LevelHud, LoaderHintSaysWhatToDoNext) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  game::Lifter& l = *g->ins.get();

  g->instructionpanels[1].set_active(true);
  EXPECT_EQ(game::level_hud_state(e).hint, "") << "the instructions themselves are showing";
  g->instructionpanels[1].set_active(false);
  EXPECT_NE(game::level_hud_state(e).hint.find("scoop"), std::string::npos);

  auto enter = [&](const char* tag) {
    engine::ObjectRef v = e.world().spawn(tag);
    v.get()->set_tag(tag);
    auto* c = v.get()->add_component<engine::BoxCollider>();
    c->is_trigger = true;
    l.on_trigger_enter(*c);
  };
  enter("Pickables");
  l.GraberUpFunction(true);
  for (int i = 0; i < 600 && !l.Ground.active_in_hierarchy(); ++i) e.frame(1.0 / 60);
  l.GraberUpFunction(false);
  EXPECT_NE(game::level_hud_state(e).hint.find("truck"), std::string::npos);

  l.RawMaterial.set_active(true);  // the first load is in: the next drop is the last
  l.on_trigger_exit(*e.world().find_with_tag("Pickables").get()->get_component<engine::BoxCollider>());
  enter("Dropables");
  l.GraberDownFunction(true);
  for (int i = 0; i < 600 && !l.RawMaterial1.active_in_hierarchy(); ++i) {
    e.frame(1.0 / 60);
    if (i == 300) l.GraberDownFunction(false);
  }
  EXPECT_NE(game::level_hud_state(e).hint.find("finish"), std::string::npos);
}

TEST_F(LevelHud, TruckHintFollowsTheDumpBodyLevel) {
  ASSERT_NO_FATAL_FAILURE(start(3));
  auto hint = [&] { return game::level_hud_state(e).hint; };
  g->instructionpanels[3].set_active(false);
  const std::string instructions = hint();
  EXPECT_FALSE(instructions.empty());

  g->ShowParking[3].set_active(true);
  EXPECT_NE(hint().find("blue marker"), std::string::npos);
  g->Button1.set_active(true);  // through the gate: the dump-body control shows
  EXPECT_NE(hint().find("Tip up"), std::string::npos);
  g->RawMaterial1[3].set_active(true);
  EXPECT_NE(hint().find("down"), std::string::npos);
  g->CompleteParking[3].set_active(true);
  EXPECT_NE(hint().find("green marker"), std::string::npos);
}
