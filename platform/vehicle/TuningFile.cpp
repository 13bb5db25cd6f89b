/*
 * Turns JSON text into a vehicle's or a trailer's tuning, or into one message saying what is wrong
 * and where. The text goes through read_with(), which parses it, runs a reader built on Fields and
 * then validate(); problems travel as exceptions inside and leave as nullopt plus text. The preset
 * functions sit on top: they resolve a name to a path and answer from a cache per tuning type,
 * shared by all callers under a mutex.
 */
#include "platform/vehicle/TuningFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/JsonReader.h"

#ifndef SITEDRIVE_DATA_DIR
// Without a build setting the data folder is the working directory, so presets are then looked up
// in "./scenes/prefabs".
#define SITEDRIVE_DATA_DIR "."
#endif

namespace platform::vehicle {
namespace {

using nlohmann::json;

// Carries the pointer and the complaint; read_with() puts the label in front. It is not a
// std::exception, so only a handler for Bad itself takes it.
struct Bad {
  std::string message;
};

// Reads one object's keys, each exactly once; what is left over is unknown.
class Fields {
 public:
  // Only a reference to `j` is kept, so the document must outlive this object. An empty pointer
  // stands for the top level.
  Fields(const json& j, std::string pointer) : j_(j), ptr_(std::move(pointer)) {
    if (!j_.is_object()) throw Bad{at(ptr_) + "expected an object"};
  }
  float number(const char* key) {
    const json& v = take(key);
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw Bad{at(ptr_ + "/" + key) + "expected a number"};
    return v.get<float>();
  }
  int integer(const char* key) {
    const json& v = take(key);
    // The kind is tested before the value, because json's own type error is not among the
    // exceptions read_with() catches. 4.0 is refused: it is stored as a float, not an integer.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 1000)
      throw Bad{at(ptr_ + "/" + key) + "expected a whole number from 0 to 1000"};
    return v.get<int>();
  }
  bool boolean(const char* key) {
    const json& v = take(key);
    if (!v.is_boolean()) throw Bad{at(ptr_ + "/" + key) + "expected true or false"};
    return v.get<bool>();
  }
  std::string text(const char* key) {
    const json& v = take(key);
    if (!v.is_string()) throw Bad{at(ptr_ + "/" + key) + "expected a string"};
    return v.get<std::string>();
  }
  Vec3 vec3(const char* key) { return vec3_at(take(key), ptr_ + "/" + key); }
  // Does not count as reading the key: an optional key found here must still be taken, or done()
  // reports it as unknown.
  bool has(const char* key) const { return j_.contains(key); }
  // The check comes first because operator[] on a const json object must not be given a missing
  // key. The result points into the document and its kind is still unchecked.
  const json& take(const char* key) {
    if (!j_.contains(key)) throw Bad{at(ptr_) + "missing \"" + key + "\""};
    taken_.emplace(key);
    return j_[key];
  }
  std::string pointer(const char* key) const { return ptr_ + "/" + key; }
  // Call once every key was read: anything else is a typo.
  void done() const {
    // A misspelt required key has already failed as missing by now. This catches extras and
    // misspelt optional keys: "hich" gives: at /hich: unknown key "hich".
    for (auto& [key, value] : j_.items())
      if (!taken_.count(key)) throw Bad{at(ptr_ + "/" + key) + "unknown key \"" + key + "\""};
  }

  static std::string at(const std::string& pointer) { return "at " + (pointer.empty() ? std::string("(top level)") : pointer) + ": "; }
  static Vec3 vec3_at(const json& v, const std::string& pointer) {
    // The size is settled before v[0] to v[2] are indexed.
    if (!v.is_array() || v.size() != 3) throw Bad{at(pointer) + "expected [x, y, z]"};
    for (const json& c : v)
      if (!c.is_number() || !std::isfinite(c.get<double>())) throw Bad{at(pointer) + "expected [x, y, z] of numbers"};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }

 private:
  const json& j_;
  std::string ptr_;
  std::set<std::string, std::less<>> taken_;
};

ChassisTuning read_chassis(const json& j, const std::string& ptr) {
  Fields f(j, ptr);
  ChassisTuning c;
  c.mass = f.number("mass");
  c.half_extents = f.vec3("half_extents");
  c.com_offset = f.vec3("com_offset");
  const json& wheels = f.take("wheels");
  if (!wheels.is_array()) throw Bad{Fields::at(f.pointer("wheels")) + "expected a list of wheels"};
  for (size_t i = 0; i < wheels.size(); ++i) {
    // Each wheel gets its own Fields, with its zero-based index in the pointer: a third wheel
    // without "steer" reports: at /chassis/wheels/2: missing "steer". List order is kept, since
    // wheel objects are matched to wheels by index.
    Fields w(wheels[i], f.pointer("wheels") + "/" + std::to_string(i));
    WheelMount m;
    m.position = w.vec3("position");
    m.steer = w.number("steer");
    m.driven = w.boolean("driven");
    w.done();
    c.wheels.push_back(m);
  }
  c.wheel_radius = f.number("wheel_radius");
  c.wheel_width = f.number("wheel_width");
  // The outer done() sees only the key "suspension", so the nested object needs its own done() to
  // have its keys checked.
  Fields s(f.take("suspension"), f.pointer("suspension"));
  c.suspension.stiffness = s.number("stiffness");
  c.suspension.damping_compression = s.number("damping_compression");
  c.suspension.damping_relaxation = s.number("damping_relaxation");
  c.suspension.rest_length = s.number("rest_length");
  c.suspension.max_travel = s.number("max_travel");
  s.done();
  c.friction_slip = f.number("friction_slip");
  c.roll_influence = f.number("roll_influence");
  c.max_brake_force = f.number("max_brake_force");
  c.rolling_resistance = f.number("rolling_resistance");
  f.done();
  return c;
}

// Parses the text, then reads and validates it; every failure becomes "label: at /ptr: what".
template <class Tuning, class Read>
std::optional<Tuning> read_with(std::string_view text, const std::string& label, std::string* error, Read read) {
  json doc;
  if (auto e = engine::read_json(text, doc, 16)) {
    if (error) *error = label + e->where() + e->what;
    return std::nullopt;
  }
  try {
    Tuning t = read(doc);
    // Runs on a completely read tuning, so a missing or unknown key is reported before a value out
    // of range.
    validate(t);
    return t;
  } catch (const Bad& b) {
    if (error) *error = label + ": " + b.message;
  } catch (const std::invalid_argument& e) {
    // validate() names the vehicle; the value is out of its range.
    if (error) *error = label + ": at (top level): " + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> read_text(const std::string& path, std::string* error) {
  // Binary mode hands the bytes to the parser unchanged. An empty file yields an empty string, not
  // nullopt, and is left to the parser to judge.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Presets read so far, by file: one read per run, also of a file that failed.
template <class Tuning>
struct Cache {
  std::mutex m;
  // Holds either a tuning or the reason there is none. The key is the path, so one name in two
  // prefab folders makes two entries.
  std::map<std::string, std::pair<std::optional<Tuning>, std::string>> by_path;
};

template <class Tuning, class ReadFile>
std::optional<Tuning> preset(std::string_view name, const std::string& prefab_dir, std::string* error, ReadFile read_file) {
  const std::string path = tuning_file_for(name, prefab_dir);
  // Nothing is cached on this way out, so a file that appears later in the run is still found.
  if (path.empty()) {
    if (error)
      *error = is_tuning_name(name) ? "no tuning file " + std::string(name) + ".tuning.json in " + prefab_dir
                                    : "\"" + std::string(name) + "\" is not a tuning name (letters, digits and _)";
    return std::nullopt;
  }
  static Cache<Tuning> cache;
  // Held while the file is read, so a second caller for the same path waits for the result instead
  // of reading it again. The mutex is not recursive: `read_file` must not come back here for the
  // same type.
  std::lock_guard lock(cache.m);
  auto it = cache.by_path.find(path);
  if (it == cache.by_path.end()) {
    std::string why;
    std::optional<Tuning> t = read_file(path, &why);
    it = cache.by_path.emplace(path, std::make_pair(std::move(t), why)).first;
  }
  if (!it->second.first && error) *error = it->second.second;
  // Hands out a copy, so a caller may rescale its tuning without altering the cached one.
  return it->second.first;
}

}  // namespace

std::optional<VehicleTuning> read_vehicle_tuning(std::string_view text, const std::string& label, std::string* error) {
  return read_with<VehicleTuning>(text, label, error, [](const json& doc) {
    Fields f(doc, "");
    VehicleTuning t;
    t.name = f.text("name");
    t.chassis = read_chassis(f.take("chassis"), "/chassis");
    t.max_engine_force = f.number("max_engine_force");
    t.engine_power_kw = f.number("engine_power_kw");
    t.top_speed_kmh = f.number("top_speed_kmh");
    t.reverse_top_speed_kmh = f.number("reverse_top_speed_kmh");
    t.max_steer_standstill_deg = f.number("max_steer_standstill_deg");
    t.max_steer_at_speed_deg = f.number("max_steer_at_speed_deg");
    t.steer_rate_deg_s = f.number("steer_rate_deg_s");
    t.gear_count = f.integer("gear_count");
    // The one optional key; without it the default of VehicleTuning stands.
    if (f.has("hitch")) t.hitch = f.vec3("hitch");
    f.done();
    return t;
  });
}

std::optional<TrailerTuning> read_trailer_tuning(std::string_view text, const std::string& label, std::string* error) {
  return read_with<TrailerTuning>(text, label, error, [](const json& doc) {
    Fields f(doc, "");
    TrailerTuning t;
    t.name = f.text("name");
    t.chassis = read_chassis(f.take("chassis"), "/chassis");
    t.king_pin = f.vec3("king_pin");
    t.max_hitch_yaw_deg = f.number("max_hitch_yaw_deg");
    t.max_hitch_pitch_deg = f.number("max_hitch_pitch_deg");
    t.max_hitch_roll_deg = f.number("max_hitch_roll_deg");
    f.done();
    return t;
  });
}

std::optional<VehicleTuning> read_vehicle_tuning_file(const std::string& path, std::string* error) {
  auto text = read_text(path, error);
  // When the text is missing, read_text() has already filled in the error.
  return text ? read_vehicle_tuning(*text, path, error) : std::nullopt;
}

std::optional<TrailerTuning> read_trailer_tuning_file(const std::string& path, std::string* error) {
  auto text = read_text(path, error);
  return text ? read_trailer_tuning(*text, path, error) : std::nullopt;
}

bool is_tuning_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // Upper case, dots and slashes all fail: "dump_truck" passes, "Dump_Truck" and "../dump_truck"
  // do not.
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string tuning_file_for(std::string_view name, const std::string& prefab_dir) {
  if (!is_tuning_name(name)) return "";
  const std::string file = "/" + std::string(name) + ".tuning.json";
  // The first hit wins, so a scene's own file overrides the game's of the same name. An empty
  // prefab_dir is skipped, as it would otherwise search the root of the file system.
  for (const std::string& dir : {prefab_dir, std::string(SITEDRIVE_DATA_DIR) + "/scenes/prefabs"}) {
    // With an error code passed in, a folder that does not exist counts as "no file" instead of
    // throwing.
    std::error_code ec;
    if (!dir.empty() && std::filesystem::is_regular_file(dir + file, ec)) return dir + file;
  }
  return "";
}

std::optional<VehicleTuning> vehicle_preset(std::string_view name, const std::string& prefab_dir, std::string* error) {
  return preset<VehicleTuning>(name, prefab_dir, error, read_vehicle_tuning_file);
}

std::optional<TrailerTuning> trailer_preset(std::string_view name, const std::string& prefab_dir, std::string* error) {
  return preset<TrailerTuning>(name, prefab_dir, error, read_trailer_tuning_file);
}

bool vehicle_preset_reads(std::string_view name, const std::string& prefab_dir) {
  std::string why;
  if (vehicle_preset(name, prefab_dir, &why)) return true;
  // The key holds the name but not the folder, so the same name failing for another prefab_dir
  // shares this log entry.
  engine::log_once(engine::LogLevel::Error, "vehicle-tuning-" + std::string(name), "vehicle preset: " + why);
  return false;
}

bool trailer_preset_reads(std::string_view name, const std::string& prefab_dir) {
  std::string why;
  if (trailer_preset(name, prefab_dir, &why)) return true;
  engine::log_once(engine::LogLevel::Error, "trailer-tuning-" + std::string(name), "trailer preset: " + why);
  return false;
}

}  // namespace platform::vehicle
