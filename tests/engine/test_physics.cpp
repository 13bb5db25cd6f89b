// Physics layer on real Bullet: bodies, static and trigger colliders, trigger
// events on both sides, drag, kinematic bodies, teleports, ray casts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Binding.h"

using namespace engine;

namespace {

// Writes "Self enter BoxCollider:Other" for every trigger call it hears.
struct Recorder : Component {
  SD_COMPONENT(Recorder)
 public:
  static void describe(Binder<Recorder>&) {}
  // Borrowed from the fixture and set after add_component; while it is null the recorder stays
  // silent.
  std::vector<std::string>* log = nullptr;
  float last_fixed_y = 0;       // before the latest step
  float y_before_enter_step = 0;
  float y_at_enter = 0;

  void fixed_update() override { last_fixed_y = transform().position().y; }
  // Copies the height noted before the step, because the next fixed_update overwrites
  // last_fixed_y. A test can then compare the poses on either side of the step that caused the
  // entry.
  void on_trigger_enter(Collider& other) override {
    note("enter", other);
    y_at_enter = transform().position().y;
    y_before_enter_step = last_fixed_y;
  }
  void on_trigger_exit(Collider& other) override { note("exit", other); }
  void note(const char* what, Collider& other) {
    if (log) log->push_back(game_object().name() + " " + what + " " + other.type_name() + ":" + other.game_object().name());
  }
};

// With None an object gets no rigid body, so its collider stands alone and is static.
enum class Body { None, Dynamic, Kinematic };

// The defaults give a solid unit cube at the origin without a body. Tests fill it with designated
// initializers, which C++ requires in declaration order, so moving a field here breaks calls that
// name it.
struct Spec {
  std::string name;
  Vec3 pos{};
  Vec3 size{1, 1, 1};
  bool trigger = false;
  Body body = Body::None;
  ObjectRef parent{};
  bool collider = true;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // Physics is installed before any test creates a body or collider.
  PhysicsTest() {
    set_log_quiet(true);
    physics.install(e);
    e.types().add<Recorder>();
  }

  // A scene object, made live by live().
  ObjectRef add(const Spec& s) {
    ObjectRef o = e.world().create(s.name, s.parent);
    GameObject* g = o.get();
    // The position is relative to the parent: a child at y = -1 under a parent at y = 5 starts at
    // y = 4 in the world.
    g->transform().set_local_position(s.pos);
    if (s.collider) {
      auto* box = g->add_component<BoxCollider>();
      box->size = s.size;
      box->is_trigger = s.trigger;
    }
    if (s.body != Body::None) g->add_component<RigidBody>()->set_kinematic(s.body == Body::Kinematic);
    // Added last, after the collider and body. Nothing runs on the object until live(), so the log
    // pointer is set before the first event.
    g->add_component<Recorder>()->log = &log;
    pending.push_back(o);
    return o;
  }
  void live() {
    e.world().bring_to_life(pending);
    // Clearing the list lets a test add a second batch and call live() again without waking the
    // first one twice.
    pending.clear();
  }
  // A frame is 1/60 s but a physics step is 0.02 s, so a single frame may run no step. Two frames
  // add up to 0.033 s and contain at least one, which is why many tests below wait for two.
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  static RigidBody* body(ObjectRef o) { return o.get()->get_component<RigidBody>(); }
  static BoxCollider* box(ObjectRef o) { return o.get()->get_component<BoxCollider>(); }
  static Vec3 pos(ObjectRef o) { return o.get()->transform().position(); }

  Engine e;
  PhysicsWorld physics;  // after the engine: goes first
  std::vector<ObjectRef> pending;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(PhysicsTest, FallingBoxEntersTriggerOnceAfterTheStepLeavesItAndLands) {
  add({.name = "Floor", .size = {10, 1, 10}});                  // top at 0.5
  add({.name = "Zone", .pos = {0, 3, 0}, .size = {4, 1, 4}, .trigger = true});  // 2.5 .. 3.5
  ObjectRef crate = add({.name = "Crate", .pos = {0, 6, 0}, .body = Body::Dynamic});
  live();

  int frames_to_enter = 0;
  // Stops at the first frame that logs something, so the recorder's heights belong to the entry;
  // the limit ends the loop if the crate never arrives.
  while (log.empty() && frames_to_enter < 120) {
    frames(1);
    ++frames_to_enter;
  }
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Crate", "Crate enter BoxCollider:Zone"}));
  // Overlap of the new pose: before that step the crate was still above the zone.
  auto* rec = crate.get()->get_component<Recorder>();
  // The crate is 1 high, so its underside is 0.5 below its position. It must be above the zone's
  // top at 3.5 before the step and below it after.
  EXPECT_GT(rec->y_before_enter_step - 0.5f, 3.5f);
  EXPECT_LT(rec->y_at_enter - 0.5f, 3.5f);

  frames(150);
  EXPECT_EQ(take(), (Log{"Zone exit BoxCollider:Crate", "Crate exit BoxCollider:Zone"}));
  // The floor's top at 0.5 plus half the crate gives 1.0.
  EXPECT_NEAR(pos(crate).y, 1.0f, 0.05f);
  EXPECT_NEAR(body(crate)->velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsTest, TimeScaleZeroRunsNoStepsAndNoTriggerEvents) {
  add({.name = "Zone", .size = {4, 4, 4}, .trigger = true});
  ObjectRef crate = add({.name = "Crate", .pos = {0, 1, 0}, .body = Body::Dynamic});
  live();
  // The crate already overlaps the zone, which reaches from -2 to 2, so just the lack of steps
  // keeps the log empty.
  e.time().time_scale = 0;
  frames(30);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(physics.step_count(), 0u);
  // Compared exactly, since a body that is never stepped must not drift at all.
  EXPECT_EQ(pos(crate).y, 1.0f);

  e.time().time_scale = 1;
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Crate", "Crate enter BoxCollider:Zone"}));
  EXPECT_LT(pos(crate).y, 1.0f);
}

TEST_F(PhysicsTest, DragDampsVelocityByOnePlusDragTimesStep) {
  for (float drag : {0.0f, 0.5f, 4.0f}) {
    SCOPED_TRACE(drag);
    ObjectRef o = e.world().spawn("Puck");
    auto* rb = o.get()->add_component<RigidBody>();
    o.get()->add_component<BoxCollider>();
    rb->set_use_gravity(false);
    rb->set_drag(drag);
    rb->set_velocity({3, 0, 0});
    // Waits by step count because a frame may run none. At this frame length no frame holds two
    // steps, so exactly one has passed when the loop ends.
    uint64_t first = physics.step_count();
    while (physics.step_count() == first) frames(1);
    // For a drag of 4 this is 3 / 1.08, about 2.778; for 0 the speed stays 3.
    EXPECT_NEAR(rb->velocity().x, 3.0f / (1 + drag * 0.02f), 1e-5f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
    // Removes this puck before the next round creates another at the same place, where the two
    // would collide.
    o.destroy();
    frames(1);
  }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndStillFiresTriggers) {
  add({.name = "Zone", .pos = {0, 5, 10}, .size = {2, 2, 2}, .trigger = true});
  ObjectRef lift = add({.name = "Lift", .pos = {0, 5, 0}, .body = Body::Kinematic});
  live();
  frames(30);
  EXPECT_EQ(pos(lift).y, 5.0f);
  EXPECT_TRUE(take().empty());

  lift.get()->transform().set_position({0, 5, 10});
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Lift", "Lift enter BoxCollider:Zone"}));
  // Reads Bullet's own transform, to show that the move reached the simulation and not just the
  // scene object.
  btVector3 at = body(lift)->bt_body()->getWorldTransform().getOrigin();
  EXPECT_FLOAT_EQ(at.z(), 10.0f);

  // Back to the simulation: at rest, then gravity takes it (and out of the zone).
  body(lift)->set_kinematic(false);
  // The jump of 10 units must not turn into speed when the body becomes dynamic.
  EXPECT_EQ(body(lift)->velocity().z, 0.0f);
  EXPECT_EQ(body(lift)->velocity().y, 0.0f);
  frames(60);
  EXPECT_LT(pos(lift).y, 0.0f);
  EXPECT_EQ(take(), (Log{"Zone exit BoxCollider:Lift", "Lift exit BoxCollider:Zone"}));
}

TEST_F(PhysicsTest, InactiveOrDisabledCollidersTakeNoPartAndEnterAgainWhenBack) {
  ObjectRef zone = add({.name = "Zone", .size = {4, 4, 4}, .trigger = true});
  ObjectRef cart = add({.name = "Cart", .body = Body::Kinematic});
  live();
  frames(2);
  // One entry for each side. The events are counted here and compared in full after each return.
  EXPECT_EQ(take().size(), 2u);

  zone.set_active(false);  // dropped without an exit
  frames(10);
  EXPECT_TRUE(take().empty());
  zone.set_active(true);
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Cart", "Cart enter BoxCollider:Zone"}));

  // The same rule from the visitor's side, this time by switching off the component and not the
  // whole object.
  box(cart)->set_enabled(false);
  frames(10);
  EXPECT_TRUE(take().empty());
  box(cart)->set_enabled(true);
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Cart", "Cart enter BoxCollider:Zone"}));
}

TEST_F(PhysicsTest, DestroyedObjectNeverReportsAgain) {
  add({.name = "Zone", .size = {4, 4, 4}, .trigger = true});
  ObjectRef cart = add({.name = "Cart", .body = Body::Kinematic});
  ObjectRef late = add({.name = "Late", .pos = {1, 0, 0}, .body = Body::Kinematic});
  live();
  // Holds back the steps, so that "Late", which lies inside the zone, cannot enter it before being
  // destroyed.
  e.time().time_scale = 0;
  frames(1);
  late.destroy();
  e.time().time_scale = 1;
  // At 0.02 s a step, 0.05 s holds two whole steps. The destroyed object still exists during them
  // but must cause no event.
  e.frame(0.05);  // two steps while "Late" waits for the end of the frame
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Cart", "Cart enter BoxCollider:Zone"}));
  EXPECT_FALSE(late);

  cart.destroy();
  frames(20);
  // Destroying the cart inside the zone gives no exit either.
  EXPECT_TRUE(take().empty());
}

// Takes whatever enters its volume out of the scene.
struct Remover : Component {
  SD_COMPONENT(Remover)
 public:
  static void describe(Binder<Remover>&) {}
  // Destruction waits for the end of the frame, so the collider reference stays valid for the
  // handlers that run after this one.
  void on_trigger_enter(Collider& other) override { other.game_object().ref().destroy(); }
};

TEST_F(PhysicsTest, AVisitorRemovedByAHandlerStillHearsTheRestOfThatEntry) {
  // The remover comes first: the zone's recorder and the cart's own still hear the entry.
  ObjectRef zone = e.world().create("Zone");
  // Built by hand instead of through add(), because the remover has to come before the recorder on
  // the object.
  zone.get()->add_component<BoxCollider>()->size = {4, 4, 4};
  zone.get()->get_component<BoxCollider>()->is_trigger = true;
  zone.get()->add_component<Remover>();
  zone.get()->add_component<Recorder>()->log = &log;
  pending.push_back(zone);
  // Starts well outside the zone, so the first frame logs nothing and the entry happens at the
  // move below.
  ObjectRef cart = add({.name = "Cart", .pos = {10, 0, 0}, .body = Body::Kinematic});
  live();
  frames(1);
  cart.get()->transform().set_position({0, 0, 0});
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Cart", "Cart enter BoxCollider:Zone"}));
  EXPECT_FALSE(cart) << "gone at the end of the frame";
}

TEST_F(PhysicsTest, CollidersAndBodiesAddedAtRunTimeWorkAndDisablingTheFloorDropsTheLoad) {
  ObjectRef floor = add({.name = "Floor", .size = {10, 1, 10}});
  // The crate is 2 high and starts at y = 5, so its underside at 4 is clear of the zone. At rest
  // its top is at 2.5, below the zone's 2.7, so it also leaves.
  add({.name = "Zone", .pos = {0, 3.2f, 0}, .size = {4, 1, 4}, .trigger = true});  // 2.7 .. 3.7
  live();
  frames(10);

  // Built the way the scene loader does, through the registered fields.
  ObjectRef crate = e.world().spawn("Crate");
  crate.get()->transform().set_position({0, 5, 0});
  // Looks the type up by name, creates a component from its type information and adds it to the
  // crate. The fields are then written through untyped addresses, so each cast must match the
  // field's real type.
  auto add_typed = [&](const char* type) {
    const TypeInfo* info = e.types().find(type);
    EXPECT_NE(info, nullptr);
    return crate.get()->add_component(info->create());
  };
  Component* rb = add_typed("RigidBody");
  *static_cast<float*>(e.types().find("RigidBody")->field("mass")->address(*rb)) = 20;
  // The size is written after the collider was added to a live object, so physics has to take up
  // the later value.
  Component* bc = add_typed("BoxCollider");
  *static_cast<Vec3*>(e.types().find("BoxCollider")->field("size")->address(*bc)) = {1, 2, 1};
  crate.get()->add_component<Recorder>()->log = &log;

  frames(240);
  EXPECT_NEAR(pos(crate).y, 1.5f, 0.05f);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Crate", "Crate enter BoxCollider:Zone", "Zone exit BoxCollider:Crate",
                         "Crate exit BoxCollider:Zone"}));
  // Must hold before going on: the point of the next part is that a sleeping body wakes and falls
  // when its support disappears.
  ASSERT_TRUE(body(crate)->sleeping());

  box(floor)->set_enabled(false);
  frames(30);
  EXPECT_LT(pos(crate).y, 1.0f);
}

TEST_F(PhysicsTest, ChildCollidersAreTheBodyAndChildTriggersMoveWithIt) {
  add({.name = "Floor", .size = {10, 1, 10}});
  ObjectRef loader = add({.name = "Loader", .pos = {0, 5, 0}, .body = Body::Dynamic, .collider = false});
  add({.name = "Bucket", .pos = {0, -1, 0}, .parent = loader});
  live();
  frames(150);
  // The child's box reaches from 1.5 to 0.5 below the loader's position, so with the floor's top
  // at 0.5 the loader rests at 2.0.
  EXPECT_NEAR(pos(loader).y, 2.0f, 0.05f);  // resting on its child's box

  ObjectRef truck = add({.name = "Truck", .pos = {0, 5, -20}, .body = Body::Kinematic, .collider = false});
  add({.name = "Bumper", .pos = {0, 0, 2}, .trigger = true, .parent = truck});
  add({.name = "Wall", .pos = {0, 5, -10}, .size = {4, 4, 1}});
  live();
  frames(5);
  // The bumper starts at z = -18 and the wall ends at -10.5, so nothing touches yet.
  EXPECT_TRUE(take().empty());
  truck.get()->transform().set_position({0, 5, -12});  // bumper at z = -10
  frames(2);
  // Three listeners hear one contact: the trigger's object, the object with the body it belongs
  // to, and the wall. The wall is told of the bumper's collider, not of the truck.
  EXPECT_EQ(take(), (Log{"Bumper enter BoxCollider:Wall", "Truck enter BoxCollider:Wall", "Wall enter BoxCollider:Bumper"}));
}

TEST_F(PhysicsTest, TriggerAndSleepingBodyKeepTheirOverlapUntilOneMoves) {
  add({.name = "Floor", .size = {10, 1, 10}});  // top at 0.5
  ObjectRef crate = add({.name = "Crate", .pos = {0, 1, 0}, .body = Body::Dynamic});
  ObjectRef zone = add({.name = "Zone", .pos = {0, 1, 20}, .size = {2, 2, 2}, .trigger = true});
  live();
  frames(180);
  ASSERT_TRUE(body(crate)->sleeping());
  // Empties the log before the trigger is moved onto the sleeping crate.
  take();

  zone.get()->transform().set_position({0, 1, 0});
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Crate", "Crate enter BoxCollider:Zone"}));
  // A lasting overlap must neither repeat the entry nor end in an exit while both stand still.
  frames(30);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(body(crate)->sleeping());  // a trigger does not wake what it covers

  // Just clear of the crate: still near it, no longer touching.
  zone.get()->transform().set_position({1.52f, 1, 0});
  // The zone's half width is 1 and the crate's 0.5, so they part at a distance of 1.5. At 1.52 a
  // gap of 0.02 is left.
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone exit BoxCollider:Crate", "Crate exit BoxCollider:Zone"}));
  // At 1.2 they overlap by 0.3 again, which counts as a new entry.
  zone.get()->transform().set_position({1.2f, 1, 0});
  frames(2);
  EXPECT_EQ(take(), (Log{"Zone enter BoxCollider:Crate", "Crate enter BoxCollider:Zone"}));
}

TEST_F(PhysicsTest, ColliderFieldsParentsAndBodiesChangedByGameCodeCountAtTheNextStep) {
  ObjectRef base = add({.name = "Base", .pos = {0, -2, 0}, .collider = false});
  ObjectRef shelf = add({.name = "Shelf", .pos = {0, 3, 0}, .collider = false});
  ObjectRef floor = add({.name = "Floor", .size = {10, 1, 10}});
  live();
  frames(1);
  // Finds the height of the topmost solid surface with a ray straight down. No hit gives -100, far
  // below the ray's end at -20, so it cannot be mistaken for a surface.
  auto top = [&]() -> float {
    auto hit = physics.raycast({0, 20, 0}, {0, -20, 0});
    return hit ? hit->point.y : -100.0f;
  };
  ASSERT_NEAR(top(), 0.5f, 0.01f);

  BoxCollider* b = box(floor);
  // The cases run in order and each builds on the last. A height of 3 puts the top at 1.5 and the
  // centre offset makes it 2.5; a new parent keeps the local pose, so -2 gives 0.5 and 3 gives
  // 5.5. With the shelf at 1 the top is 3.5. Doubling the vertical scale doubles offset and half
  // height: 1 + 2 + 3 = 6.
  struct Case {
    const char* what;
    std::function<void()> change;
    float top;
  };
  const std::vector<Case> cases = {
      {"size", [&] { b->size = {10, 3, 10}; }, 1.5f},
      {"center", [&] { b->center = {0, 1, 0}; }, 2.5f},
      {"trigger", [&] { b->is_trigger = true; }, -100.0f},
      {"solid again", [&] { b->is_trigger = false; }, 2.5f},
      {"parent", [&] { floor.get()->set_parent(base); }, 0.5f},
      {"other parent", [&] { floor.get()->set_parent(shelf); }, 5.5f},
      {"parent moves", [&] { shelf.get()->transform().set_position({0, 1, 0}); }, 3.5f},
      {"parent scales", [&] { shelf.get()->transform().set_local_scale({1, 2, 1}); }, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    frames(2);
    EXPECT_NEAR(top(), c.top, 0.01f);
  }

  // A body put on the parent takes the floor in; without it the floor is static again.
  EXPECT_EQ(b->role(), Collider::Role::Static);
  auto* rb = shelf.get()->add_component<RigidBody>();
  // Without this the shelf would fall with the floor attached to it.
  rb->set_use_gravity(false);
  frames(2);
  EXPECT_EQ(b->role(), Collider::Role::BodyPart);
  EXPECT_EQ(b->attached_rigidbody(), rb);
  rb->set_enabled(false);
  frames(2);
  // Disabling the body is enough to release the collider; the component need not be removed.
  EXPECT_EQ(b->role(), Collider::Role::Static);
}

TEST_F(PhysicsTest, TeleportMovesADynamicBodyAndKeepsItsVelocity) {
  ObjectRef puck = add({.name = "Puck", .body = Body::Dynamic});
  live();
  body(puck)->set_use_gravity(false);
  body(puck)->set_velocity({1, 0, 0});
  frames(30);
  // The distance follows from the steps really run, 0.02 for each at speed 1, so the check does
  // not depend on how many steps fit into 30 frames.
  EXPECT_NEAR(pos(puck).x, physics.step_count() * 0.02f, 1e-4f);

  puck.get()->transform().set_position({0, 10, 0});
  uint64_t before = physics.step_count();
  while (physics.step_count() == before) frames(1);
  // Counted from the new position: one step at the kept speed adds 0.02. The earlier travel must
  // not come back.
  EXPECT_NEAR(pos(puck).x, 0.02f, 1e-4f);
  EXPECT_NEAR(pos(puck).y, 10.0f, 1e-4f);
  EXPECT_NEAR(body(puck)->velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, RaycastHitsSolidCollidersWhereTheirObjectsAreNow) {
  ObjectRef floor = add({.name = "Floor", .size = {10, 1, 10}});
  ObjectRef zone = add({.name = "Zone", .pos = {0, 3, 0}, .size = {4, 1, 4}, .trigger = true});
  live();
  frames(1);
  const Vec3 from{0, 10, 0}, to{0, -10, 0};

  // By default the ray passes through the trigger above and reaches the floor at 0.5, which is 9.5
  // below its start.
  auto hit = physics.raycast(from, to);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.5f, 0.01f);
  EXPECT_NEAR(hit->distance, 9.5f, 0.01f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  EXPECT_EQ(hit->collider, box(floor));
  EXPECT_EQ(hit->object, floor);

  auto trig = physics.raycast(from, to, {.hit_triggers = true});
  ASSERT_TRUE(trig);
  EXPECT_EQ(trig->object, zone);
  EXPECT_NEAR(trig->point.y, 3.5f, 0.01f);

  // With the floor ignored just the zone is left, and a trigger does not count unless hit_triggers
  // is set.
  EXPECT_FALSE(physics.raycast(from, to, {.ignore = floor}));
  EXPECT_FALSE(physics.raycast(from, to, {.ignore = zone, .ignore_too = floor}));
  // The floor ends at x = 5, so a ray at 20 misses it.
  EXPECT_FALSE(physics.raycast({20, 10, 0}, {20, -10, 0}));

  // Scale and moves by game code count at once, without a step.
  floor.get()->transform().set_local_scale({1, 3, 1});
  // Three times the height puts the top at 1.5. No frame runs between the change and the ray, so
  // the query itself must take up the new transform.
  hit = physics.raycast(from, to);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.5f, 0.01f);
  floor.get()->transform().set_position({0, -2, 0});
  hit = physics.raycast(from, to);
  ASSERT_TRUE(hit);
  // The scale is still in force: -2 + 1.5 = -0.5.
  EXPECT_NEAR(hit->point.y, -0.5f, 0.01f);
}

}  // namespace
