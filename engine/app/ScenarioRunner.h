// ScenarioRunner: plays a scene without a person, step by step, and checks
// what the game shows and stores (docs/scenario-format.md describes the files).
//
// The runner is engine code: what it needs of the game and the platform (the
// level index, the store, advertisement and browser counts, the driving
// controls) it asks of a ScenarioHost that the application provides.
//
//   ScenarioRunner runner(engine, host);
//   ScenarioResult r = runner.run_file("tests/scenarios/pause.json");
//   return r.exit_status();   // 0 all held, 1 an expectation failed, 2 malformed
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;

struct DriveCommand {
  float throttle = 0, brake = 0, steer = 0;
};

class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  // Before the first scene loads.
  virtual void set_level(int level) = 0;
  virtual int level() const = 0;
  virtual void seed_pref_int(const std::string& key, int value) = 0;
  virtual void seed_pref_float(const std::string& key, float value) = 0;
  // The stored value as a number (int or float); absent keys read 0.
  virtual double pref_number(const std::string& key) const = 0;
  virtual void set_device_memory_mb(int mb) = 0;
  virtual void set_ads_present(bool present) = 0;
  virtual int interstitial_requests() const = 0;
  virtual int banner_requests() const = 0;
  virtual int browser_opens() const = 0;
  virtual int input_mode() const = 0;
  // Driving: false when the game has no driving (the step is then refused).
  virtual bool supports_driving() const { return false; }
  // Holds the controls of the vehicle being driven; false when none is driven.
  virtual bool hold_drive_input(const DriveCommand&) { return false; }
  virtual void release_drive_input() {}
  // The controls that steer `vehicle` towards `target` this frame (its own controls only).
  virtual std::optional<DriveCommand> autodrive_command(const ObjectRef& /*vehicle*/, Vec3 /*target*/) {
    return std::nullopt;
  }
  // Drives `vehicle` (switching its controls on) with `cmd` for the next frame.
  virtual bool apply_drive(const ObjectRef& /*vehicle*/, const DriveCommand& /*cmd*/) { return false; }
  // Called after every frame (the windowed runtime draws here).
  virtual void after_frame() {}
  // Saves the current picture; false when there is none (headless).
  virtual bool screenshot(const std::string& /*path*/) { return false; }
};

struct ScenarioResult {
  bool malformed = false;            // status 2
  std::vector<std::string> failures;  // "step N: WHAT expected X, got Y"
  std::string error;                  // the reason when malformed
  int exit_status() const { return malformed ? 2 : (failures.empty() ? 0 : 1); }
};

class ScenarioRunner {
 public:
  ScenarioRunner(Engine& engine, ScenarioHost& host);
  ~ScenarioRunner();
  ScenarioResult run_file(const std::string& path);
  ScenarioResult run_text(const std::string& text, const std::string& label);
  // The report: {"ok", "failures", "events"}.
  std::string report_json(const ScenarioResult& result) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
