// The real gameplay scene file: every level sets up from it, every list the
// level controller reads covers every level, and its controls reach their
// operations.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "LevelFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"
#include "game/frontend/LevelSelection.h"
#include "platform/vehicle/TrailerBody.h"

namespace {

// Loads the saved Gameplay scene into a complete engine with physics and test services, then
// checks its wiring and plays its buttons. SetUp registers types and services, after which load()
// chooses a level, loads the scene and returns its controller. The engine and Platform live for a
// whole test, so preferences, ad counts and opened pages carry over from one load to the next,
// while scene objects do not. After any reload, fetch the controller again and drop references
// into the old scene.
class GameplayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::set_log_quiet(true);
    physics.install(e);
    // Component types and services have to be in place before the first load, since the scene's
    // components are created by registered type and its set-up runs inside load_now.
    platform::vehicle::register_vehicle_types(e.types());
    game::register_game_types(e.types());
    e.set_service<platform::Prefs>(&p.prefs);
    e.set_service<platform::AdService>(&p.ads);
    e.set_service<platform::Browser>(&p.browser);
    e.set_service<platform::Device>(&p.device);
    e.set_service<platform::vehicle::DrivingControls>(&p.controls);
    // Fixes the memory size so that results do not depend on the machine; the far clip of 300
    // expected below rests on it.
    p.device.set_memory_mb_override(8192);
    e.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/scenes");
  }

  // Loads the gameplay scene for level L; its set-up has run on return.
  game::GamePlay& load(int L) {
    // Must precede the load, because the set-up that runs during it reads LevelNo.
    game::LevelSelection::LevelNo = L;
    std::string err = e.scenes().load_now("Gameplay");
    // ASSERT macros need a void function, so a failed load is only recorded here and the test
    // carries on.
    EXPECT_EQ(err, "");
    gp = controller();
    return *gp;
  }
  // Returns the first GamePlay in object order, or null. Tests call it after a button has reloaded
  // the scene, when gp still points at the old controller.
  game::GamePlay* controller() {
    for (auto* o : e.world().objects_in_order())
      if (auto* g = o->get_component<game::GamePlay>()) return g;
    return nullptr;
  }
  bool shown(const std::string& path) {
    engine::GameObject* o = e.world().find_path(path).get();
    // Without this, a mistyped path would read as "hidden" and satisfy an EXPECT_FALSE.
    if (!o) ADD_FAILURE() << "no object " << path;
    return o && o->active_in_hierarchy();
  }
  // False when the object or its button is missing, or the button refuses the press.
  bool click(const std::string& path) {
    engine::GameObject* o = e.world().find_path(path).get();
    auto* button = o ? o->get_component<engine::Button>() : nullptr;
    return button && button->click();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }

  engine::Engine e;
  engine::PhysicsWorld physics;
  test::Platform p;
  game::GamePlay* gp = nullptr;
};

}  // namespace

// The sizes are minimums, but every entry present must be set, including extra ones. StartPosition
// and player need more than the 20 levels: 21 and 22 entries.
TEST_F(GameplayScene, EveryListCoversEveryLevel) {
  auto& g = load(0);
  const struct {
    const char* name;
    const std::vector<engine::ObjectRef>* list;
    size_t size;
  } lists[] = {
      {"Panel", &g.Panel, 3},           {"Levels", &g.Levels, 20},         {"StartPosition", &g.StartPosition, 21},
      {"StartPosition1", &g.StartPosition1, 20}, {"ShowParking", &g.ShowParking, 20},
      {"CompleteParking", &g.CompleteParking, 20}, {"Parking", &g.Parking, 20},
      {"BlackPanel", &g.BlackPanel, 20}, {"BlackPanel1", &g.BlackPanel1, 20}, {"SArrow", &g.SArrow, 20},
      {"Arrow", &g.Arrow, 20},           {"Arrow3", &g.Arrow3, 20},         {"RawMaterial1", &g.RawMaterial1, 20},
      {"MapArrow1", &g.MapArrow1, 20},   {"MapArrow2", &g.MapArrow2, 20},   {"player", &g.player, 22},
      {"excavator", &g.excavator, 2},    {"cam", &g.cam, 4},                {"instructionpanels", &g.instructionpanels, 20},
      {"complete_pos", &g.complete_pos, 20}, {"Lifter.SArrow", &g.ins->SArrow, 20},
      {"Lifter.Arrow2", &g.ins->Arrow2, 20},
  };
  for (auto& l : lists) {
    EXPECT_GE(l.list->size(), l.size) << l.name;
    for (size_t i = 0; i < l.list->size(); ++i) EXPECT_TRUE((*l.list)[i]) << l.name << "[" << i << "]";
  }
  for (auto* ref : {&g.Loading, &g.Player, &g.Loader, &g.Trailer, &g.StartPanel, &g.EngineStart, &g.MINIMAP,
                    &g.Map1, &g.Map2, &g.Map3, &g.Drvcamera, &g.map, &g.Steeringimg, &g.buttonsImage, &g.TiltImage})
    EXPECT_TRUE(*ref);
  EXPECT_TRUE(g.Lno && g.drvcam && g.MusicSlider && g.SoundSlider && g.Sound && g.ins && g.p);
  EXPECT_TRUE(g.excavator1 && g.bumpback && g.excavator2);
  EXPECT_TRUE(g.ins->game.get() == &g && g.p->game.get() == &g);
  EXPECT_EQ(g.drvcam->far_clip, 300.0f) << "8192 MB keeps the scene's range";
  EXPECT_TRUE(e.world().find_with_tag("audio").get()->get_component<engine::AudioSource>());
}

// Loads all 20 levels in turn in one engine, so anything left active from the previous level would
// also fail here. No frames are run, which is why the vehicle can be compared with its start point
// to within a millimetre.
TEST_F(GameplayScene, EveryLevelSetsUpWithOnlyItsOwnVehicles) {
  const std::string vehicles[] = {"DumpTruck", "WheelLoader", "TrailerTruck", "Dozer", "CementTruck"};
  for (int L = 0; L < 20; ++L) {
    SCOPED_TRACE("level " + std::to_string(L));
    auto& g = load(L);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(g.Levels[i].active_in_hierarchy(), i == L) << "Levels[" << i << "]";
    EXPECT_TRUE(g.instructionpanels[L].active_in_hierarchy());
    engine::GameObject& v = *g.player[L].get();
    EXPECT_TRUE(v.active_in_hierarchy());
    EXPECT_LT(engine::distance(v.transform().position(), g.StartPosition[L].get()->transform().position()), 1e-3f);
    EXPECT_NEAR(v.transform().yaw(), g.StartPosition[L].get()->transform().yaw(), 1e-2);

    std::set<std::string> active_vehicles;
    for (auto& name : vehicles)
      if (shown("/Vehicles/" + name)) active_vehicles.insert(name);
    // The level's own vehicle is looked up by name, so the table of vehicles above must use the
    // scene's object names.
    std::set<std::string> expected{v.name()};
    if (L == 9) expected.insert("DumpTruck");  // the loader fills the standing truck
    EXPECT_EQ(active_vehicles, expected);
    // Numbering restarts after ten levels: index 9 shows "10", index 10 shows "1" and index 19
    // shows "10".
    EXPECT_EQ(g.Lno->text, std::to_string(L <= 9 ? L + 1 : L - 9));
    EXPECT_EQ(e.listener_volume(), 0.0f);
  }
}

// One level is enough, because components can be read on vehicles that are hidden in it. Entries
// 10 and 16 of player bring in the vehicles that have no named member of their own here.
TEST_F(GameplayScene, EveryVehicleIsAPhysicsBodyWithAController) {
  auto& g = load(0);
  for (auto* ref : {&g.Player, &g.Loader, &g.Trailer, &g.player[10], &g.player[16]}) {
    engine::GameObject* v = ref->get();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->get_component<engine::RigidBody>()) << v->name();
    EXPECT_TRUE(v->get_component<engine::BoxCollider>()) << v->name();
    EXPECT_TRUE(v->get_component<platform::vehicle::VehicleController>()) << v->name();
  }
}

// The trailer level: the truck stands at the level's start point and tows its
// trailer, a body of its own, straight behind it.
TEST_F(GameplayScene, TrailerLevelTowsTheTrailerFromTheStartPoint) {
  auto& g = load(8);
  // One simulated second lets truck and trailer settle on the hitch before they are measured.
  frames(60);
  engine::GameObject* truck = g.Trailer.get();
  ASSERT_TRUE(truck);
  auto* vc = truck->get_component<platform::vehicle::VehicleController>();
  engine::GameObject* trailer = vc->towed_trailer().get();
  ASSERT_TRUE(trailer);
  auto* tb = trailer->get_component<platform::vehicle::TrailerBody>();
  ASSERT_TRUE(tb);
  EXPECT_TRUE(trailer->active_in_hierarchy());
  // Two separate bodies are required; a trailer welded into the truck's body would keep its place
  // but could not swing.
  EXPECT_NE(trailer->get_component<engine::RigidBody>()->bt_body(), truck->get_component<engine::RigidBody>()->bt_body());
  const engine::Transform& start = g.StartPosition[8].get()->transform();
  EXPECT_LT(engine::distance(truck->transform().position(), start.position()), 0.1f);
  EXPECT_NEAR(tb->hitch_angle_deg(), 0, 0.5f);
  // The expected centre lies 6.35 behind the truck's along its own heading, so the check holds
  // whatever way the start point faces.
  const engine::Vec3 behind = truck->transform().position() - truck->transform().forward() * 6.35f;
  EXPECT_LT(engine::distance(trailer->transform().position(), behind), 0.15f);
}

// One walk through the panels in the order a player meets them, since the settings buttons sit
// under the pause panel. Presses go through click(), so a missing button or a lost binding in the
// scene file fails even when the operation itself works.
TEST_F(GameplayScene, PanelButtonsReachTheirOperations) {
  auto& g = load(4);
  EXPECT_TRUE(click("/Canvas/Hud/PauseButton"));
  EXPECT_TRUE(g.Panel[1].active_in_hierarchy());
  EXPECT_EQ(e.time().time_scale, 0.0f);
  EXPECT_TRUE(click("/Canvas/PausePanel/Settings/SteeringButton"));
  EXPECT_EQ(p.prefs.get_int("MobileControl"), 1);
  EXPECT_EQ(p.controls.input_mode(), 2);
  EXPECT_TRUE(click("/Canvas/PausePanel/Settings/TiltButton"));
  EXPECT_EQ(p.controls.input_mode(), 1);
  EXPECT_TRUE(click("/Canvas/PausePanel/Settings/TouchButton"));
  EXPECT_EQ(p.controls.input_mode(), 0);
  // set_value notifies, unlike the call used in the controls tests, so this covers the slider's
  // binding in the scene as well as the operation.
  g.MusicSlider->set_value(0.35f);
  EXPECT_FLOAT_EQ(p.prefs.get_float("Music"), 0.35f);
  g.SoundSlider->set_value(0.5f);
  EXPECT_FLOAT_EQ(g.Sound->volume, 0.5f);
  EXPECT_TRUE(click("/Canvas/PausePanel/Resume"));
  EXPECT_FALSE(g.Panel[1].active_in_hierarchy());
  EXPECT_EQ(e.time().time_scale, 1.0f);

  EXPECT_TRUE(click("/Canvas/Hud/SoundOn"));
  EXPECT_EQ(e.listener_volume(), 1.0f);
  EXPECT_TRUE(click("/Canvas/Hud/SoundOff"));
  EXPECT_EQ(e.listener_volume(), 0.0f);
  EXPECT_FALSE(e.world().find_with_tag("audio").get()->get_component<engine::AudioSource>()->playing());

  // Called directly, as no button opens this panel; Next then moves from level index 4 to 5, shown
  // as "6".
  g.Complete();
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(click("/Canvas/CompletePanel/Game" + std::to_string(k)));
  EXPECT_EQ(p.browser.opened().size(), 4u);
  EXPECT_TRUE(click("/Canvas/CompletePanel/Next"));
  // The new scene is in place only after a frame, and g then refers to the old one, hence
  // controller() below.
  frames(1);
  EXPECT_EQ(game::LevelSelection::LevelNo, 5);
  EXPECT_EQ(e.scenes().active_name(), "Gameplay");
  EXPECT_EQ(controller()->Lno->text, "6");
}

// Fail() clears Failads and opens a panel, and a reload must undo both. The level stays at 2, and
// the ad count covers the whole test because Platform outlives the scene.
TEST_F(GameplayScene, RestartBringsBackTheSceneAsSaved) {
  auto& g = load(2);
  g.Fail();
  EXPECT_FALSE(g.Failads);
  EXPECT_TRUE(click("/Canvas/FailPanel/Restart"));
  // Runs the requested reload; g must not be used after it.
  frames(1);
  game::GamePlay* fresh = controller();
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->Failads);
  EXPECT_FALSE(fresh->Panel[0].active_in_hierarchy());
  EXPECT_FALSE(fresh->Loading.active_in_hierarchy());
  EXPECT_EQ(game::LevelSelection::LevelNo, 2);
  EXPECT_EQ(p.ads.interstitials(), 2);
}

TEST_F(GameplayScene, HomeFromTheFailPanelReachesTheMainMenu) {
  load(2);
  gp->Fail();
  EXPECT_TRUE(click("/Canvas/FailPanel/Home"));
  // Brackets the delay before the menu: 170 frames are about 2.83 seconds, still in the level, and
  // 15 more make about 3.08, by which time the menu is active. Changing the frame length in
  // frames() moves both ends.
  frames(170);
  EXPECT_EQ(e.scenes().active_name(), "Gameplay");
  frames(15);
  EXPECT_EQ(e.scenes().active_name(), "MainMenu");
}

TEST_F(GameplayScene, StartPanelsOkBringsTheEngineStartBack) {
  auto& g = load(0);
  ASSERT_TRUE(g.StartPanel.active_in_hierarchy());
  EXPECT_FALSE(g.EngineStart.active_in_hierarchy());
  EXPECT_TRUE(click("/Canvas/StartPanel/Ok"));
  EXPECT_FALSE(g.StartPanel.active_in_hierarchy());
  EXPECT_TRUE(g.EngineStart.active_in_hierarchy());
  EXPECT_TRUE(click("/Canvas/Instructions/Instructions0/Close"));
  EXPECT_FALSE(g.instructionpanels[0].active_in_hierarchy());
}

TEST_F(GameplayScene, PastTheLastLevelTheSceneHandsOverToTheLevelSelection) {
  // Level indices run from 0 to 19, so 20 is the first one past the end.
  game::LevelSelection::LevelNo = 20;
  ASSERT_EQ(e.scenes().load_now("Gameplay"), "");
  frames(1);
  // The scene's name is spelled this way, and the comparison has to match it.
  EXPECT_EQ(e.scenes().active_name(), "LevelSlection");
  EXPECT_EQ(p.prefs.get_int("Once"), 0);
}

namespace {

// Walks up the parents, so any depth counts but an object is not below itself. An empty reference
// also gives false, so a caller expecting false must first check that the reference is set.
bool below(const engine::ObjectRef& o, const engine::ObjectRef& ancestor) {
  for (engine::GameObject* p = o.get() ? o.get()->parent_object() : nullptr; p; p = p->parent_object())
    if (p->ref() == ancestor) return true;
  return false;
}

}  // namespace

// The loader's arm: moving the boom carries the bucket and its linkage; the
// cut-scene objects and guide arrows stay visible when the loader is hidden.
TEST_F(GameplayScene, LoaderArmIsOneHierarchyBelowTheBoom) {
  auto& g = load(1);
  game::Lifter& l = *g.ins.get();
  for (auto* part : {&l.Graber, &l.GraberStand1, &l.GraberJoint})
    EXPECT_TRUE(part->get() && part->get()->parent() == l.Stand) << (part->get() ? part->get()->name() : "empty");
  EXPECT_TRUE(l.Stand.get() && l.Stand.get()->parent() == g.Loader);
  for (auto* target : {&l.GraberjointTarget, &l.GraberjointTarget1})
    EXPECT_TRUE(target->get() && target->get()->parent() == l.Graber);
  EXPECT_TRUE(below(l.Ground, l.Graber)) << "the load rides in the bucket";
  for (auto* outside : {&l.LoadingAnimation, &l.L1sceenCam, &l.Controls, &l.DArrow1, &l.DArrow2, &l.SArrow[1], &l.Arrow1[1],
                        &l.Arrow2[1]}) {
    // Needed before the next line, which an empty reference would satisfy.
    ASSERT_TRUE(outside->get());
    EXPECT_FALSE(below(*outside, g.Loader)) << outside->get()->name();
  }
  // Rest poses lie inside every window, so each control moves its part at once.
  const float stand = l.Stand.get()->transform().rotation().pitch_degrees();
  const float bucket = l.Graber.get()->transform().rotation().pitch_degrees();
  // Readings run round from 0 to 360, so a part raised past level reads just under 360. The window
  // therefore has two pieces: 4 and 350 are inside it, 90 is not.
  EXPECT_TRUE(stand <= 8 || stand >= 280) << stand;
  EXPECT_TRUE(bucket <= 27 || bucket >= 280) << bucket;
}

// The arm buttons show while the loader is in the level and move it while held.
TEST_F(GameplayScene, ArmButtonsHoldTheLoadersControls) {
  auto& g = load(1);
  // Lets the loader's per-frame code show its buttons before they are looked for.
  frames(2);
  const char* buttons[] = {"/Canvas/LoaderControls/StandUp", "/Canvas/LoaderControls/StandDown",
                           "/Canvas/LoaderControls/GraberUp", "/Canvas/LoaderControls/GraberDown"};
  for (const char* path : buttons) EXPECT_TRUE(shown(path)) << path;
  auto* up = e.world().find_path(buttons[0]).get()->get_component<engine::Button>();
  EXPECT_EQ(up->key, "R");
  // Local readings: the body itself still settles on its wheels.
  const float before = g.ins->Stand.get()->transform().local_rotation().pitch_degrees();
  ASSERT_TRUE(up->press());
  frames(30);
  up->release();
  const float raised = g.ins->Stand.get()->transform().local_rotation().pitch_degrees();
  // The turn speeds up while the button is held: with a step of 0.005 degrees times the frame
  // number, 30 frames add up to 0.005 * 30 * 31 / 2 = 2.325 degrees. Raising lowers the reading,
  // and wrap_degrees covers a pass through zero: from 1 to 358.675 still counts as 2.325.
  EXPECT_NEAR(engine::wrap_degrees(before - raised), 0.0025f * 30 * 31, 0.05f);
  frames(10);
  // Compared exactly, because a released control must stop the boom at once, with no coasting.
  EXPECT_EQ(g.ins->Stand.get()->transform().local_rotation().pitch_degrees(), raised);

  load(0);  // a truck level: no loader, no arm buttons
  frames(2);
  for (const char* path : buttons) EXPECT_FALSE(shown(path)) << path;
}

// Each loader level has its pile, its drop place and the objects its task shows.
TEST_F(GameplayScene, LoaderLevelsHoldTheirTaskVolumes) {
  // These are the two loader levels, and only their slots in the lists are checked.
  for (int L : {1, 9}) {
    SCOPED_TRACE("level " + std::to_string(L));
    auto& g = load(L);
    const std::string level = "/Levels/Level" + std::to_string(L) + "/";
    EXPECT_TRUE(e.world().find_path(level + "PickZone").get()->compare_tag("Pickables"));
    EXPECT_TRUE(e.world().find_path(level + "DropZone").get()->compare_tag("Dropables"));
    game::Lifter& l = *g.ins.get();
    EXPECT_TRUE(l.Soil[L] && l.Arrow1[L] && l.Dust[L] && l.Dust1[L] && l.Dust2[L] && l.Dust3[L] && l.Dust4[L] && l.Dust5[L]);
    EXPECT_TRUE(l.SArrow[L].active_in_hierarchy()) << "the way to the pile shows from the start";
  }
  auto& g = load(1);
  EXPECT_TRUE(g.ins->C2.get()->compare_tag("Finish1"));
  EXPECT_TRUE(g.ins->RawMaterial.get() && g.ins->RawMaterial1.get() && g.ins->Truck.get());
  // The truck's task gives these loads the level's material: each draws itself.
  for (auto* load : {&g.ins->Ground, &g.ins->RawMaterial, &g.ins->RawMaterial1})
    EXPECT_TRUE(load->get()->get_component<engine::MeshRenderer>()) << load->get()->name();
  for (const char* tag : {"pick1", "drop1"}) EXPECT_TRUE(e.world().find_with_tag(tag)) << tag;
  EXPECT_TRUE(g.ins->pick2.get()->compare_tag("pick2"));
  // A fresh load, so the loader is reached through g9 and not through the earlier references.
  auto& g9 = load(9);
  EXPECT_TRUE(g9.ins->C3.get()->compare_tag("_Trigger4"));
  EXPECT_TRUE(below(g9.ins->RawM1, g9.Player) && below(g9.ins->RawM2, g9.Player)) << "level 9 fills the standing truck";
}
