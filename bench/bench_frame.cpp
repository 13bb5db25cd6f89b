// A headless frame of a scene with 200 objects, 20 rigid bodies and 20 trigger
// volumes, against a raw Bullet step of the same bodies.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Binding.h"

namespace {

constexpr int kBodies = 20;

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
  for (int i = 0; i < kBodies; ++i) {
    engine::ObjectRef body = e.world().create("Body");
    body.get()->transform().set_position({i * 3.0f - 30, 0.5f, 0});
    make("RigidBody", body.get());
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
  for (int i = 0; i < 60; ++i) e.frame(0.02);  // settle
  for (auto _ : state) e.frame(0.02);          // one fixed step per frame
}
BENCHMARK(BM_HeadlessFrame);

void BM_RawBulletStep(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, -9.81f, 0});
  btBoxShape ground_shape({100, 0.5f, 100});
  btBoxShape box_shape({0.5f, 0.5f, 0.5f});
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> ghosts;
  btTransform t;
  t.setIdentity();
  t.setOrigin({0, -0.5f, 0});
  states.push_back(std::make_unique<btDefaultMotionState>(t));
  bodies.push_back(std::make_unique<btRigidBody>(0, states.back().get(), &ground_shape));
  world.addRigidBody(bodies.back().get());
  for (int i = 0; i < kBodies; ++i) {
    t.setOrigin({i * 3.0f - 30, 0.5f, 0});
    btVector3 inertia;
    box_shape.calculateLocalInertia(1, inertia);
    states.push_back(std::make_unique<btDefaultMotionState>(t));
    bodies.push_back(std::make_unique<btRigidBody>(1, states.back().get(), &box_shape, inertia));
    world.addRigidBody(bodies.back().get());
    auto g = std::make_unique<btCollisionObject>();
    t.setOrigin({i * 3.0f - 30, 0.5f, 5});
    g->setWorldTransform(t);
    g->setCollisionShape(&box_shape);
    g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(g.get());
    ghosts.push_back(std::move(g));
  }
  for (int i = 0; i < 60; ++i) world.stepSimulation(0.02f, 0, 0.02f);
  for (auto _ : state) world.stepSimulation(0.02f, 0, 0.02f);
  for (auto& g : ghosts) world.removeCollisionObject(g.get());
  for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_RawBulletStep);

}  // namespace
