// Scene files as an attacker writes them: the loader must refuse or build, never
// crash, hang or leave objects behind.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "platform/vehicle/VehicleController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::set_log_quiet(true), true);
  (void)quiet;
  engine::Engine e;
  engine::PhysicsWorld physics;
  physics.install(e);
  platform::vehicle::register_vehicle_types(e.types());
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::SceneBuild b = engine::build_scene_text(e, text, "fuzz.json", SITEDRIVE_SOURCE_DIR "/scenes/prefabs");
  if (!b.ok && e.world().object_count() != 0) std::abort();  // a failed load left objects behind
  if (!b.ok && b.error.empty()) std::abort();                 // a failure without a reason
  return 0;
}
