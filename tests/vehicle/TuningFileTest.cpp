// Tuning files: the game's own read and validate; a malformed one is refused
// with the file, the JSON pointer and what was expected.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/vehicle/TuningFile.h"

namespace platform::vehicle {
namespace {

const std::string kPrefabs = SITEDRIVE_SOURCE_DIR "/scenes/prefabs";

// Parses the file anew on each call, so a case can change its copy without affecting the next one.
nlohmann::json dump_truck_doc() {
  std::ifstream in(kPrefabs + "/dump_truck.tuning.json");
  return nlohmann::json::parse(in);
}

TEST(TuningFile, TheGamesVehiclesAndTrailerReadAndValidate) {
  for (const char* name : {"dump_truck", "wheel_loader", "trailer_truck"}) {
    std::string error;
    auto t = vehicle_preset(name, kPrefabs, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_NO_THROW(validate(*t));
  }
  std::string error;
  auto truck = vehicle_preset("trailer_truck", kPrefabs, &error);
  ASSERT_TRUE(truck && truck->hitch) << error;  // the tractor has a hitch, the others none
  // Dereferenced without a check, which relies on the loop above having already read this same
  // preset.
  EXPECT_FALSE(vehicle_preset("dump_truck", kPrefabs, &error)->hitch);
  auto flatbed = trailer_preset("flatbed", kPrefabs, &error);
  ASSERT_TRUE(flatbed) << error;
  EXPECT_EQ(flatbed->chassis.wheels.size(), 4u);
}

TEST(TuningFile, AMalformedFileIsRefusedWithWhereAndWhat) {
  using nlohmann::json;
  // Each case breaks one thing in an otherwise good dump truck file. A null change stands for text
  // that is not JSON at all. The message is only a part of the expected error, so some cases leave
  // out the file name.
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* message;
  } cases[] = {
      {"syntax", nullptr, "t.json:1:"},
      {"missing key", [](json& j) { j["chassis"].erase("mass"); }, "t.json: at /chassis: missing \"mass\""},
      {"unknown key", [](json& j) { j["top_speed"] = 40; }, "t.json: at /top_speed: unknown key \"top_speed\""},
      {"wrong kind", [](json& j) { j["top_speed_kmh"] = "fast"; }, "t.json: at /top_speed_kmh: expected a number"},
      {"vector", [](json& j) { j["chassis"]["half_extents"] = {1, 2}; }, "at /chassis/half_extents: expected [x, y, z]"},
      {"wheel", [](json& j) { j["chassis"]["wheels"][2]["driven"] = 1; }, "at /chassis/wheels/2/driven: expected true or false"},
      {"gears", [](json& j) { j["gear_count"] = 2.5; }, "at /gear_count: expected a whole number"},
      {"out of range", [](json& j) { j["chassis"]["mass"] = -5; }, "t.json: at (top level): vehicle 'dump truck': mass must be positive"},
      {"no steering", [](json& j) { for (auto& w : j["chassis"]["wheels"]) w["steer"] = 0; }, "no wheel steers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json doc = dump_truck_doc();
    std::string text = "{\"name\": ";
    if (c.change) {
      c.change(doc);
      text = doc.dump();
    }
    std::string error;
    EXPECT_FALSE(read_vehicle_tuning(text, "t.json", &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The unchanged document goes through the same dump and read and is accepted, which shows that
  // the refusals above come from the changes and not from the round trip.
  std::string error;
  EXPECT_TRUE(read_vehicle_tuning(dump_truck_doc().dump(), "t.json", &error)) << error;
}

TEST(TuningFile, PresetNamesCannotReachOutsideThePrefabs) {
  // One name for each way to be wrong: empty, a parent directory, an absolute path, capitals, a
  // space and a subdirectory. Dump_Truck differs from a real preset only in case, so it must be
  // refused even where the file system ignores case.
  for (const char* bad : {"", "../dump_truck", "/etc/passwd", "Dump_Truck", "dump truck", "a/b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_tuning_name(bad));
    EXPECT_EQ(tuning_file_for(bad, kPrefabs), "");
    std::string error;
    EXPECT_FALSE(vehicle_preset(bad, kPrefabs, &error));
    EXPECT_NE(error.find("is not a tuning name"), std::string::npos) << error;
  }
  std::string error;
  // A well-formed name passes the name check and fails only for want of a file, so the error names
  // the file looked for instead of blaming the name.
  EXPECT_FALSE(vehicle_preset("no_such_vehicle", kPrefabs, &error));
  EXPECT_NE(error.find("no tuning file no_such_vehicle.tuning.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::vehicle
