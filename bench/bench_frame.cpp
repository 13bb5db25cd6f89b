// A headless frame of a scene with 200 objects, 20 rigid bodies and 20 trigger
// volumes, against a raw Bullet step of the same bodies and volumes with the
// overlap query a hand-written game loop needs for them.
//
// Both sides settle for 3 s first (Bullet puts resting bodies to sleep after 2 s),
// so that both measure the same state: every box asleep on the ground, no box in
// a volume. The "asleep" counter shows that state on each side.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Binding.h"

namespace {

constexpr int kBodies = 20;
constexpr int kSettleSteps = 150;

void BM_HeadlessFrame(benchmark::State& state) {
  engine::Engine e;
  engine::PhysicsWorld physics;
  physics.install(e);
  std::vector<engine::ObjectRef> all;
  auto make = [&](const char* type, engine::GameObject* o) {
    return o->add_component(e.types().find(type)->create());
  };
  engine::ObjectRef ground = e.world().create("Ground");
  ground.get()->transform().set_local_scale({200, 1, 200});
  ground.get()->transform().set_position({0, -0.5f, 0});
  make("BoxCollider", ground.get());
  all.push_back(ground);
  std::vector<engine::RigidBody*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    engine::ObjectRef body = e.world().create("Body");
    body.get()->transform().set_position({i * 3.0f - 30, 0.5f, 0});
    bodies.push_back(static_cast<engine::RigidBody*>(make("RigidBody", body.get())));
    make("BoxCollider", body.get());
    all.push_back(body);
    engine::ObjectRef vol = e.world().create("Volume");
    vol.get()->transform().set_position({i * 3.0f - 30, 0.5f, 5});
    auto* box = static_cast<engine::BoxCollider*>(make("BoxCollider", vol.get()));
    box->is_trigger = true;
    all.push_back(vol);
  }
  while (all.size() < 200) all.push_back(e.world().create("Prop"));
  e.world().bring_to_life(all);
  for (int i = 0; i < kSettleSteps; ++i) e.frame(0.02);
  for (auto _ : state) e.frame(0.02);  // one fixed step per frame
  state.counters["asleep"] = static_cast<double>(
      std::count_if(bodies.begin(), bodies.end(), [](engine::RigidBody* b) { return b->sleeping(); }));
}
BENCHMARK(BM_HeadlessFrame);

// Reports whether a pair touches (distance <= 0), as the engine's triggers do.
struct Touch : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) touching = true;
    return 0;
  }
};

void BM_RawBulletStep(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghost_pairs;
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, -9.81f, 0});
  btBoxShape ground_shape({100, 0.5f, 100});
  btBoxShape box_shape({0.5f, 0.5f, 0.5f});
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGhostObject>> volumes;
  btTransform t;
  t.setIdentity();
  t.setOrigin({0, -0.5f, 0});
  states.push_back(std::make_unique<btDefaultMotionState>(t));
  auto ground = std::make_unique<btRigidBody>(0, states.back().get(), &ground_shape);
  world.addRigidBody(ground.get());
  for (int i = 0; i < kBodies; ++i) {
    t.setOrigin({i * 3.0f - 30, 0.5f, 0});
    btVector3 inertia;
    box_shape.calculateLocalInertia(1, inertia);
    states.push_back(std::make_unique<btDefaultMotionState>(t));
    bodies.push_back(std::make_unique<btRigidBody>(1, states.back().get(), &box_shape, inertia));
    world.addRigidBody(bodies.back().get());
    // A trigger volume: pairs with moving bodies only, no contact response.
    auto g = std::make_unique<btGhostObject>();
    t.setOrigin({i * 3.0f - 30, 0.5f, 5});
    g->setWorldTransform(t);
    g->setCollisionShape(&box_shape);
    g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter);
    volumes.push_back(std::move(g));
  }

  // After each step: the volumes' overlaps at the new poses, and their enters and exits.
  std::vector<std::pair<int, const btCollisionObject*>> inside, now;
  int64_t events = 0;
  auto step = [&] {
    world.stepSimulation(0.02f, 0, 0.02f);
    for (auto& b : bodies)
      if (b->isActive()) world.updateSingleAabb(b.get());
    now.clear();
    for (int i = 0; i < kBodies; ++i) {
      btGhostObject* g = volumes[i].get();
      for (int j = 0; j < g->getNumOverlappingObjects(); ++j) {
        btCollisionObject* o = g->getOverlappingObject(j);
        Touch touch;
        world.contactPairTest(g, o, touch);
        if (touch.touching) now.emplace_back(i, o);
      }
    }
    std::sort(now.begin(), now.end());
    for (auto& p : now) events += !std::binary_search(inside.begin(), inside.end(), p);
    for (auto& p : inside) events += !std::binary_search(now.begin(), now.end(), p);
    std::swap(inside, now);
  };
  for (int i = 0; i < kSettleSteps; ++i) step();
  for (auto _ : state) step();
  benchmark::DoNotOptimize(events);
  state.counters["asleep"] = static_cast<double>(std::count_if(
      bodies.begin(), bodies.end(), [](auto& b) { return b->getActivationState() == ISLAND_SLEEPING; }));
  for (auto& g : volumes) world.removeCollisionObject(g.get());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeRigidBody(ground.get());
}
BENCHMARK(BM_RawBulletStep);

}  // namespace
