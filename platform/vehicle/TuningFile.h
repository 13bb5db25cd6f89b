// Tuning files: a vehicle's or a trailer's tuning as data, one file next to the
// vehicle's prefab ("scenes/prefabs/dump_truck.tuning.json"), so a vehicle is
// tuned without a rebuild. Every key of VehicleTuning / TrailerTuning is written
// out (the units are theirs: newtons, metres, km/h, degrees; vectors [x, y, z] in
// the vehicle frame). Reading is strict, like a scene file's: a key missing,
// unknown or of the wrong kind, and a value the tuning's validate() refuses, is
// one clear message naming the file and the JSON pointer.
//
//   std::string error;
//   if (auto t = read_vehicle_tuning_file(path, &error)) ... else log_error(error);
//
// tuning_file_for() finds a preset's file: beside the scene's prefabs first, then
// in the game's own data folder; names are letters, digits and '_' only, so a
// scene cannot point the game at a file elsewhere.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/vehicle/dynamics/TrailerTuning.h"
#include "platform/vehicle/dynamics/VehicleTuning.h"

namespace platform::vehicle {

std::optional<VehicleTuning> read_vehicle_tuning(std::string_view text, const std::string& label, std::string* error);
std::optional<TrailerTuning> read_trailer_tuning(std::string_view text, const std::string& label, std::string* error);
std::optional<VehicleTuning> read_vehicle_tuning_file(const std::string& path, std::string* error);
std::optional<TrailerTuning> read_trailer_tuning_file(const std::string& path, std::string* error);

// Whether `name` may name a tuning file: 1 to 64 of [a-z0-9_].
bool is_tuning_name(std::string_view name);
// The file of preset `name` for scenes whose prefabs are in `prefab_dir`; empty
// when there is none (or the name is not a tuning name).
std::string tuning_file_for(std::string_view name, const std::string& prefab_dir);

// The preset's tuning, read once per run and file. On failure nullopt, with the
// reason in `error`.
std::optional<VehicleTuning> vehicle_preset(std::string_view name, const std::string& prefab_dir, std::string* error);
std::optional<TrailerTuning> trailer_preset(std::string_view name, const std::string& prefab_dir, std::string* error);

// For a scene field naming a preset: true when it reads; else false, the reason logged once.
bool vehicle_preset_reads(std::string_view name, const std::string& prefab_dir);
bool trailer_preset_reads(std::string_view name, const std::string& prefab_dir);

}  // namespace platform::vehicle
