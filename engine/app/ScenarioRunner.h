// ScenarioRunner: plays a scene without a person, step by step, and checks
// what the game shows and stores (docs/scenario-format.md describes the files).
//
// The runner is engine code: what it needs of the layers above (the level index,
// the store, the driving steps) it asks of a ScenarioHost that the application
// provides, and the expectations that read their types (`level`, `ads`, `browser`,
// `input_mode`, `engine_sound`) come from the layer that owns the type, through
// the host's expectations().
//
//   ScenarioRunner runner(engine, host);
//   ScenarioResult r = runner.run_file("tests/scenarios/pause.json");
//   return r.exit_status();   // 0 all held, 1 an expectation failed, 2 malformed
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class GameObject;

// What an expectation supplied by a layer above works with: references resolve,
// and failures and malformed values are reported, as in the runner's own.
class ExpectationContext {
 public:
  virtual ~ExpectationContext() = default;
  // The object a reference names; a reference to nothing makes the scenario malformed.
  virtual GameObject& object(const std::string& ref) = 0;
  virtual void fail(const std::string& what, const std::string& expected, const std::string& got) = 0;
  [[noreturn]] virtual void malformed(const std::string& reason) = 0;
  // A number within 1e-4; a value that is not a number is malformed.
  virtual void check_number(const std::string& what, const nlohmann::json& want, double got) = 0;
  // A map from reference (or name) to expected value; anything else is malformed.
  virtual const nlohmann::json& map_of(const nlohmann::json& value, const std::string& key) = 0;
  // A value as a failure message shows it.
  virtual std::string show(const nlohmann::json& value) const = 0;
};

// One expectation key: checks the value written under it.
using ScenarioExpectation = std::function<void(const nlohmann::json& want, ExpectationContext& ctx)>;
using ScenarioExpectations = std::map<std::string, ScenarioExpectation, std::less<>>;

// An input step's controls by name, each in [-1, 1], as the scenario writes them:
// {"throttle": 1, "steer": -0.3}. The host knows what they mean.
using DriveControls = std::map<std::string, float, std::less<>>;

class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  // Before the first scene loads.
  virtual void set_level(int level) = 0;
  virtual void seed_pref_int(const std::string& key, int value) = 0;
  virtual void seed_pref_float(const std::string& key, float value) = 0;
  // The stored value as a number (int or float); absent keys read 0.
  virtual double pref_number(const std::string& key) const = 0;
  virtual void set_device_memory_mb(int mb) = 0;
  virtual void set_ads_present(bool present) = 0;
  // The expectations the layers above add to the runner's own, by key.
  virtual const ScenarioExpectations& expectations() const {
    static const ScenarioExpectations none;
    return none;
  }
  // Driving: false when the game has no driving (the step is then refused).
  virtual bool supports_driving() const { return false; }
  // Whether an input step may name this control; any other makes it malformed.
  virtual bool knows_control(std::string_view /*name*/) const { return false; }
  // Holds the controls of the vehicle being driven for the next frame; false when none is driven.
  virtual bool hold_drive_input(const DriveControls&) { return false; }
  virtual void release_drive_input() {}
  // Drives `vehicle` towards `target` through its own controls only (switching them
  // on) for the next frame; false when it cannot be driven.
  virtual bool autodrive(const ObjectRef& /*vehicle*/, Vec3 /*target*/) { return false; }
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
