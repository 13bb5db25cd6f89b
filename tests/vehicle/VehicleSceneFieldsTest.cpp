// Vehicle values a scene file sets are checked when it loads: a truck that
// cannot drive is a load error at the value, not a silent game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/UniqueTempDir.h"

using namespace engine;

// Builds small scenes from text and expects each to be refused with an error that names the JSON
// path of the bad value. Physics and the vehicle types are set up on a new engine before the text
// is built, so the components are known when it is read. One test puts bad values in the scene
// itself; the other uses a good preset name whose tuning file is unusable.
TEST(VehicleSceneFields, MassAndPresetOutsideWhatDrivesAreLoadErrors) {
  struct Case {
    const char* components;
    const char* expected;
  } cases[] = {
      {R"([{"type": "RigidBody", "mass": -9000}])",
       "truck.json: at /objects/0/components/0/mass: expected a number from 0.001 to 1000000 for RigidBody.mass"},
      {R"([{"type": "RigidBody", "mass": 1e39}])", "at /objects/0/components/0/mass: expected a number"},
      {R"([{"type": "RigidBody", "mass": 9000}, {"type": "VehicleController", "preset": "rocket"}])",
       "at /objects/0/components/1/preset: expected the name of a vehicle tuning file beside the prefabs"},
      {R"([{"type": "RigidBody", "mass": 900}, {"type": "TrailerBody", "preset": "boat"}])",
       "at /objects/0/components/1/preset: expected the name of a trailer tuning file beside the prefabs"},
  };
  // The mass of 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, so it
  // would become infinity if it were let through.
  for (auto& c : cases) {
    SCOPED_TRACE(c.components);
    Engine e;
    PhysicsWorld physics;
    physics.install(e);
    platform::vehicle::register_vehicle_types(e.types());
    std::string text = std::string(R"({"objects": [{"name": "Truck", "components": )") + c.components + "}]}";
    SceneBuild b = build_scene_text(e, text, "truck.json", "");
    EXPECT_FALSE(b.ok);
    // A substring search, so a case spells out only the part of the message that matters to it.
    EXPECT_NE(b.error.find(c.expected), std::string::npos) << b.error;
  }
}

TEST(VehicleSceneFields, APresetWhoseTuningFileIsBrokenIsALoadError) {
  // A scene folder of its own whose dump truck tuning lost its mass.
  const test::UniqueTempDir folder("tuning");
  const std::filesystem::path& dir = folder.path();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the scene is built.
  std::ofstream(dir / "dump_truck.tuning.json") << R"({"name": "dump truck", "chassis": {}})";
  Engine e;
  PhysicsWorld physics;
  physics.install(e);
  platform::vehicle::register_vehicle_types(e.types());
  const std::string text =
      R"({"objects": [{"name": "Truck", "components": [{"type": "RigidBody", "mass": 9000}, {"type": "VehicleController", "preset": "dump_truck"}]}]})";
  // The folder passed here is where the preset is looked up, so the broken file is the one found.
  SceneBuild b = build_scene_text(e, text, "truck.json", dir.string());
  EXPECT_FALSE(b.ok);
  // A file that is there but unusable gives the same error, at the same path, as a name with no
  // file.
  EXPECT_NE(b.error.find("at /objects/0/components/1/preset: expected the name of a vehicle tuning file"), std::string::npos)
      << b.error;
}
