// The scenario runner end to end on a small scene set of its own: calls,
// clicks, slider moves, triggers, waits, expectations and the exit statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/ScenarioRunner.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

// Counts clicks, slider moves and trigger entries, and shows the count.
struct Counter : Component {
  SD_COMPONENT(Counter)
 public:
  CRef<Text> label;
  CRef<AudioSource> source;
  int count = 0;
  // The strings given here are the names scenario steps use: "Counter.label" goes through the
  // field table and "Counter.Add" through the operation table. An operation left out cannot be
  // called from a scenario, which is how "Counter.Subtract" earns "has no operation Subtract". The
  // parameter type is bound too, so Pick with the argument true is refused.
  static void describe(Binder<Counter>& b) {
    b.field("label", &Counter::label).field("source", &Counter::source);
    b.op("Add", &Counter::Add).op("VolumeChanged", &Counter::VolumeChanged).op("Later", &Counter::Later);
    b.op("Hold", &Counter::Hold).op("Pick", &Counter::Pick).op("Vanish", &Counter::Vanish);
  }
  // Operations that change the count finish here, so the label's text can stand for the count in
  // expectations. A Counter whose label is unset or gone still counts, it just shows nothing.
  void show() {
    if (auto* t = label.get()) t->text = std::to_string(count);
  }
  void Add() {
    ++count;
    show();
  }
  // The two stages cancel out: true adds 100 and false takes 100 away. A press and release through
  // a button's hold call would leave the count where it was.
  void Hold(bool stage) { count += stage ? 100 : -100; show(); }
  // Sets the count instead of adding to it. In the first test it turns 102 (two adds and a Hold)
  // into 7, so the later sums start from a known number.
  void Pick(int n) { count = n; show(); }
  void VolumeChanged() {
    // The slider is looked up by path at the time of the call, so only a scene with /Canvas/Volume
    // passes a value on. Without that object or without a source nothing happens; the object found
    // there must carry a Slider, because its component is used directly.
    GameObject* o = engine().world().find_path("/Canvas/Volume").get();
    if (auto* s = source.get(); s && o) s->volume = o->get_component<Slider>()->value();
  }
  // A coroutine: it suspends at co_await and adds one when the second has passed. The first test
  // sees 7 after running 0.9 s and 8 after 0.2 s more, since 1.1 s is past the wait.
  Sequence later() {
    co_await seconds(1.0);
    Add();
  }
  // The operation itself returns at once after handing the coroutine over, so the call step ends
  // before the count changes and the waiting is left to later run or frames steps.
  void Later() { start_sequence(later()); }
  // The object is still there for the rest of the step and goes when a frame runs. The test on
  // vanishing instances checks both sides of that moment.
  void Vanish() { object_ref().destroy(); }
  // Reached both by the runner's trigger steps and by the physics when the car is driven into the
  // gate. A collider with another tag adds nothing. In the first test two entries tagged Finish
  // take the count from 8 to 18 and then 28.
  void on_trigger_enter(Collider& other) override {
    if (other.game_object().compare_tag("Finish")) count += 10;
    show();
  }
};

struct FakeHost : ScenarioHost {
  int lvl = 0;
  // Whole and fractional settings share one map. A double holds each 32-bit integer and each float
  // exactly, so 2147483647 and -2147483648 come back unchanged when a scenario compares them.
  std::map<std::string, double> prefs;
  int memory = 0;
  bool ads = true;
  void set_level(int l) override { lvl = l; }
  void seed_pref_int(const std::string& k, int v) override { prefs[k] = v; }
  void seed_pref_float(const std::string& k, float v) override { prefs[k] = v; }
  // A key that was never seeded reads as 0, and the first test relies on it with "Absent": 0.
  double pref_number(const std::string& k) const override {
    auto it = prefs.find(k);
    return it == prefs.end() ? 0 : it->second;
  }
  void set_device_memory_mb(int mb) override { memory = mb; }
  void set_ads_present(bool p) override { ads = p; }

  // Expectations of the layers above, as a game's host supplies them.
  FakeHost() {
    // The lambda reads lvl through this when the expectation is checked, so it sees the level the
    // scenario has set by then. It also ties the map to this very object: a copied FakeHost would
    // carry checks that still read the first one.
    checks["level"] = [this](const nlohmann::json& want, ExpectationContext& ctx) { ctx.check_number("level", want, lvl); };
    checks["named"] = [](const nlohmann::json& v, ExpectationContext& ctx) {
      // The value is a map from object reference to wanted name, so one expectation can check
      // several objects, each with a failure of its own.
      for (auto& [ref, want] : ctx.map_of(v, "named").items()) {
        // The type is tested before the reference is resolved and before get<std::string>(), which
        // throws on a number. A wrong type counts as malformed and ends in status 2, while a name
        // that merely differs goes through fail and gives status 1.
        if (!want.is_string()) ctx.malformed("expect named needs names");
        std::string got = ctx.object(ref).name();
        if (got != want.get<std::string>()) ctx.fail("named " + ref, ctx.show(want), ctx.show(got));
      }
    };
  }
  const ScenarioExpectations& expectations() const override { return checks; }
  ScenarioExpectations checks;
};

class ScenarioRunnerTest : public ::testing::Test {
 protected:
  // Everything a scene needs is in place before a scenario runs: the physics, the Counter type
  // that the fixture scenes refer to, the folder and the build list. Scenarios that name no scene
  // begin in Start.
  void SetUp() override {
    physics.install(engine);
    engine.types().add<Counter>();
    engine.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/tests/app/fixtures/scenes");
    engine.scenes().set_build_list({"Start", "Second"});
  }
  // Serialises the document so that the runner parses text as it would from a file. A JSON object
  // keeps one value per key, so cases with doubled keys cannot come through here and call run_text
  // with raw text. The runner is new on each call, but engine and host are shared by all calls
  // within a test.
  ScenarioResult run(const nlohmann::json& doc) {
    ScenarioRunner runner(engine, host);
    return runner.run_text(doc.dump(), "test");
  }
  Engine engine;
  PhysicsWorld physics;
  FakeHost host;
};

// The count can be followed through the steps: the call and the click on AddButton give 2, the
// locked button adds nothing, Hold gives 102, Pick sets 7, the delayed add gives 8 and two trigger
// entries give 28.
TEST_F(ScenarioRunnerTest, CallsClicksSlidersTriggersAndWaitsAllHold) {
  auto r = run(R"({
    "level": 3, "prefs": {"Once": 1, "Music": 0.5}, "device_memory_mb": 2050,
    "steps": [
      {"expect": {"scene": "Start", "level": 3, "prefs": {"Once": 1, "Music": 0.5, "Absent": 0}, "text": {"/Canvas/Label": "0"}}},
      {"call": "Counter.Add"},
      {"click": "/Canvas/AddButton"},
      {"click": "/Canvas/LockedButton"},
      {"expect": {"text": {"Counter.label": "2"}, "interactable": {"/Canvas/LockedButton": false}}},
      {"call": "Counter.Hold", "args": [true]},
      {"call": "Counter.Pick", "args": [7]},
      {"slide": "/Canvas/Volume", "value": 0.35},
      {"expect": {"volume": {"Counter.source": 0.35, "#audio": 0.35}, "slider": {"/Canvas/Volume": 0.35}, "text": {"/Canvas/Label": "7"}}},
      {"call": "Counter.Later"},
      {"run": 0.9},
      {"expect": {"text": {"/Canvas/Label": "7"}}},
      {"run": 0.2},
      {"expect": {"text": {"/Canvas/Label": "8"}}},
      {"trigger": "enter", "on": "Counter", "tag": "Finish"},
      {"trigger": "enter", "on": "Counter", "volume": "#Finish"},
      {"expect": {"text": {"/Canvas/Label": "28"}, "tag_count": {"Finish": 2}}},
      {"pose": "Counter", "position": [1, 2, 3], "euler": [10, 20, 0]},
      {"expect": {"position": {"/Controller": [1, 2, 3]}, "pitch": {"/Controller": 10}, "yaw": {"Counter": 20},
                  "active": {"/Hidden": false, "/Hidden/Inner": false, "/Hidden/0": false},
                  "exists": {"/Hidden/Inner": true}, "playing": {"#audio": false}}},
      {"frames": 2}
    ]})"_json);
  // With a nonzero status there is either a list of failures (status 1) or a single error (status
  // 2), so the message shows whichever is filled.
  EXPECT_EQ(r.exit_status(), 0) << (r.failures.empty() ? r.error : r.failures.front());
  // No step above checks the memory size, so it is read from the host to prove that the setting
  // arrived.
  EXPECT_EQ(host.memory, 2050);
}

// A class named alone keeps naming its instance's object: once that object is
// destroyed it no longer exists, but nothing can be read through it any more.
TEST_F(ScenarioRunnerTest, AnInstanceThatDestroysItselfNoLongerExists) {
  // The last step is pasted in as text, so the three scenarios share one beginning: the instance
  // exists, it vanishes, it still exists within that step, then one frame passes.
  auto steps = [](const char* last) {
    return nlohmann::json::parse(std::string(R"({"steps": [{"expect": {"exists": {"Counter": true}}},
      {"call": "Counter.Vanish"}, {"expect": {"exists": {"Counter": true}}}, {"frames": 1}, )") + last + "]}");
  };
  auto gone = run(steps(R"({"expect": {"exists": {"Counter": false}}})"));
  EXPECT_EQ(gone.exit_status(), 0) << (gone.failures.empty() ? gone.error : gone.failures.front());
  // This runs on the engine where the Counter has just been destroyed, yet its first expectation
  // wants a Counter to exist. Each run therefore has to start from a freshly loaded scene.
  auto still = run(steps(R"({"expect": {"exists": {"Counter": true}}})"));
  EXPECT_EQ(still.exit_status(), 1);
  auto read = run(steps(R"({"expect": {"text": {"Counter.label": "0"}}})"));
  // Asking whether something exists has an answer even for a destroyed object, so a wrong guess is
  // status 1. Reading a label through it has none, so the scenario itself is at fault and the
  // status is 2.
  EXPECT_EQ(read.exit_status(), 2);
  EXPECT_NE(read.error.find("the instance of Counter named earlier is gone"), std::string::npos) << read.error;
}

TEST_F(ScenarioRunnerTest, ExpectationsOfTheHostHoldFailAndRefuseLikeTheRunnersOwn) {
  // Each row gives the expectation, the status and a fragment to look for. The row that passes has
  // an empty fragment, which find locates at position 0 of any text, so the loop needs no special
  // case.
  struct Case {
    const char* expect;
    int status;
    const char* message;  // part of the failure or the reason
  } cases[] = {
      {R"({"level": 4, "named": {"Counter": "Controller"}})", 0, ""},
      {R"({"level": 5})", 1, "step 1: level expected 5, got 4"},
      {R"({"named": {"Counter": "Gate"}})", 1, "named Counter expected \"Gate\", got \"Controller\""},
      {R"({"level": "four"})", 2, "level: expected value must be a number"},
      {R"({"named": {"/Nowhere": "x"}})", 2, "/Nowhere"},
      {R"({"named": {"Counter": 3}})", 2, "expect named needs names"},
      {R"({"laps": 3})", 2, "unknown expectation laps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    // The number of braces matters: a list of string-and-value pairs becomes an object, so the
    // innermost pair needs one list to be a step object and another to be the array of steps. One
    // level fewer would make "steps" an object.
    auto r = run(nlohmann::json{{"level", 4}, {"steps", {{{"expect", nlohmann::json::parse(c.expect)}}}}});
    EXPECT_EQ(r.exit_status(), c.status);
    std::string said = r.failures.empty() ? r.error : r.failures.front();
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
}

// The label is checked at 0 after two frames to show that nothing was entered before the drive.
// The position is checked at once, and the 10 added by on_trigger_enter is expected only after
// three more frames.
TEST_F(ScenarioRunnerTest, DriveIntoAVolumeIsReportedByThePhysics) {
  // The runner only places the car; the entry comes from the physics step.
  auto r = run(R"({"steps": [
      {"frames": 2},
      {"expect": {"text": {"/CarLabel": "0"}}},
      {"drive": "/Car", "into": "/Gate"},
      {"expect": {"position": {"/Car": [0, 0, 10]}}},
      {"frames": 3},
      {"expect": {"text": {"/CarLabel": "10"}}}
    ]})"_json);
  EXPECT_EQ(r.exit_status(), 0) << (r.failures.empty() ? r.error : r.failures.front());
}

TEST_F(ScenarioRunnerTest, FailedExpectationsGiveStatusOneWithTheirMessages) {
  auto r = run(R"({"steps": [
      {"expect": {"text": {"/Canvas/Label": "5"}, "scene": "Second", "active": {"/Hidden": true}}},
      {"call": "Counter.Add"},
      {"expect": {"text": {"/Canvas/Label": "1"}}},
      {"expect": {"position": {"/Controller": [0, 0, 0.5]}}}
    ]})"_json);
  EXPECT_EQ(r.exit_status(), 1);
  // Step 1 misses three expectations and step 4 one. Getting all four shows that a failed
  // expectation stops neither its own step nor the ones after it.
  ASSERT_EQ(r.failures.size(), 4u);
  // Compares whole messages but searches the list, so the order in which one step's expectations
  // are checked does not matter.
  auto has = [&](const std::string& f) { return std::find(r.failures.begin(), r.failures.end(), f) != r.failures.end(); };
  EXPECT_TRUE(has("step 1: text /Canvas/Label expected \"5\", got \"0\""));
  EXPECT_TRUE(has("step 1: scene expected \"Second\", got \"Start\""));
  EXPECT_TRUE(has("step 1: active /Hidden expected true, got false"));
  // Step 3 expects what the call in step 2 produced, so it must leave no message behind.
  EXPECT_TRUE(has("step 3: text /Canvas/Label expected \"1\", got \"1\"") == false);
}

TEST_F(ScenarioRunnerTest, MalformedOrUnknownNamesGiveStatusTwo) {
  const char* cases[][2] = {
      {R"({"steps": [{"call": "Nobody.Add"}]})", "no class named Nobody"},
      {R"({"steps": [{"call": "Counter.Subtract"}]})", "has no operation Subtract"},
      {R"({"steps": [{"call": "Counter.Pick"}]})", "needs an argument"},
      {R"({"steps": [{"call": "Counter.Pick", "args": [true]}]})", "does not take"},
      {R"({"steps": [{"click": "/Canvas/Nothing"}]})", "has no child Nothing"},
      {R"({"steps": [{"click": "/Controller"}]})", "has no button"},
      {R"({"steps": [{"expect": {"text": {"Counter.nofield": "x"}}}]})", "has no field nofield"},
      {R"({"steps": [{"expect": {"sparkle": 1}}]})", "unknown expectation sparkle"},
      {R"({"steps": [{"dance": 1}]})", "unknown step"},
      {R"({"scene": "Nowhere", "steps": []})", "file not found"},
      {R"({"steps": [{"input": {"throttle": 1}, "for": 1}]})", "no driving"},
      {R"({"steps": [{"expect": {"active": {"#nosuchtag": true}}}]})", "no active object tagged nosuchtag"},
      {R"({"fps": 0, "steps": []})", "fps"},
      {R"({"stepz": []})", "unknown top-level key"},
  };
  // Each case gets its own engine and physics, set up as in SetUp, so a scene or instance left by
  // one refused scenario cannot change how the next is judged. The host is shared.
  for (auto& c : cases) {
    Engine fresh;
    PhysicsWorld ph;
    ph.install(fresh);
    fresh.types().add<Counter>();
    fresh.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/tests/app/fixtures/scenes");
    fresh.scenes().set_build_list({"Start", "Second"});
    ScenarioRunner runner(fresh, host);
    auto r = runner.run_text(c[0], "case");
    EXPECT_EQ(r.exit_status(), 2) << c[0];
    EXPECT_NE(r.error.find(c[1]), std::string::npos) << c[0] << " -> " << r.error;
  }
  ScenarioRunner runner(engine, host);
  EXPECT_EQ(runner.run_text("{not json", "broken").exit_status(), 2);
}

// Scenarios that would once crash, hang, wrap a number or skip their checks.
TEST_F(ScenarioRunnerTest, HostileScenariosAreMalformedWithTheReason) {
  // 100000 open brackets would take a recursive parser that deep into the stack; the runner is
  // expected to stop past 64 levels. The table below keeps a pointer into this string, so it has
  // to stay alive and unchanged until the loop ends.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The numbers sit just past their types: 4294967297 is 2^32 + 1 and would wrap to a harmless 1,
  // 4294967296 would wrap to 0, 1e39 is above the largest float (about 3.4e38). 1e400 does not
  // even fit a double, so that reason carries the parser's position, "test:1:".
  const char* cases[][2] = {
      // Checks that would be skipped without a word.
      {R"({"steps": [{"expect": {"scene": "Second"}}], "steps": []})", "at /steps: key appears twice"},
      {R"({"steps": [{"run": 0.1, "expect": {"scene": "Second"}}]})", "one action, found run and expect"},
      {R"({"steps": [{"expekt": {"scene": "Second"}}]})", "unknown step"},
      {R"({"steps": [{"expect": {"scene": "Start"}, "tool": 1}]})", "expect step: unknown key \"tool\""},
      {R"({"steps": [{"expect": {"scene": "Start", "scene": "Second"}}]})", "at /steps/0/expect/scene: key appears twice"},
      // Numbers that once wrapped or hung.
      {R"({"fps": 10000000000, "steps": []})", "fps must be an integer from 1 to 1000"},
      {R"({"steps": [{"frames": 5000000000}]})", "frames needs a count"},
      {R"({"steps": [{"frames": 4294967297}]})", "frames needs a count"},
      {R"({"prefs": {"TotalCash": 1000000000000}, "steps": []})", "TotalCash does not fit"},
      {R"({"prefs": {"Music": 1e39}, "steps": []})", "Music does not fit"},
      {R"({"level": 4294967296, "steps": []})", "level must be a 32-bit integer"},
      {R"({"steps": [{"run": 1e300}]})", "run needs seconds"},
      {R"({"steps": [{"run": 1e7}]})", "run needs seconds"},
      {R"({"steps": [{"input": {"throttle": 1}, "for": -1}]})", "for needs seconds"},
      {R"({"steps": [{"call": "Counter.Pick", "args": [4294967296]}]})", "does not take"},
      {R"({"steps": [{"pose": "Counter", "position": [1e39, 0, 0]}]})", "position needs [x, y, z]"},
      {R"({"steps": [{"run": 1e400}]})", "test:1:"},
      // Indices too long for any number.
      {R"({"steps": [{"click": "Counter.label[99999999999999999999]"}]})", "malformed index"},
      {R"({"steps": [{"click": "/Canvas/99999999999999999999"}]})", "has no child 99999999999999999999"},
      {deep.c_str(), "nesting deeper than 64"},
  };
  for (auto& c : cases) {
    Engine fresh;
    PhysicsWorld ph;
    ph.install(fresh);
    fresh.types().add<Counter>();
    fresh.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/tests/app/fixtures/scenes");
    fresh.scenes().set_build_list({"Start", "Second"});
    ScenarioRunner runner(fresh, host);
    auto r = runner.run_text(c[0], "test");
    // Keeps a failing case readable: the nesting case alone is 200000 characters long.
    std::string head = std::string(c[0]).substr(0, 80);
    EXPECT_EQ(r.exit_status(), 2) << head;
    EXPECT_NE(r.error.find(c[1]), std::string::npos) << head << " -> " << r.error;
    // The reason has to stay short however long the input is, so a message must not quote the
    // whole scenario.
    EXPECT_LT(r.error.size(), 400u) << head;
  }
}

TEST_F(ScenarioRunnerTest, EveryDocumentedKeyAndEdgeLevelIsAccepted) {
  // A negative level, a plain one and the largest 32-bit integer: the runner accepts the whole
  // integer range and leaves it to the host what a level means.
  for (int level : {-1, 20, 2147483647}) {
    Engine fresh;
    PhysicsWorld ph;
    ph.install(fresh);
    fresh.types().add<Counter>();
    fresh.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/tests/app/fixtures/scenes");
    fresh.scenes().set_build_list({"Start", "Second"});
    ScenarioRunner runner(fresh, host);
    nlohmann::json doc = R"({
      "scene": "Start", "prefs": {"Once": 1, "Music": 0.5, "Big": 2147483647, "Low": -2147483648},
      "device_memory_mb": 1024, "ads": "absent", "fps": 30, "description": "every key",
      "steps": [
        {"run": 0.1}, {"frames": 2}, {"call": "Counter.Pick", "args": [3]},
        {"click": "/Canvas/AddButton"}, {"slide": "/Canvas/Volume", "value": 0.25},
        {"trigger": "enter", "on": "Counter", "tag": "Finish"},
        {"trigger": "exit", "on": "Counter", "volume": "#Finish"},
        {"drive": "/Car", "into": "/Gate"},
        {"pose": "/Car", "position": [0, 0, 1], "euler": [0, 90, 0]},
        {"screenshot": "/nonexistent/never-written.png"},
        {"expect": {"level": 0, "prefs": {"Big": 2147483647, "Low": -2147483648}, "position": {"/Car": [0, 0, 1]}}, "tol": 0.05}
      ]})"_json;
    doc["level"] = level;
    // The expected level is 0 in the text and is replaced here. This relies on the expect step
    // being the last one; a step added after it would receive the key instead.
    doc["steps"].back()["expect"]["level"] = level;
    auto r = runner.run_text(doc.dump(), "keys");
    // Status 0 also covers the screenshot step, whose path lies in a directory that does not
    // exist: a picture that is not written does not fail the scenario.
    EXPECT_EQ(r.exit_status(), 0) << level << ": " << (r.failures.empty() ? r.error : r.failures.front());
  }
}

TEST_F(ScenarioRunnerTest, InvalidUtf8GivesStatusTwoAndAValidReport) {
  ScenarioRunner runner(engine, host);
  // The first text has bytes that no UTF-8 text contains, inside a string; in the second, 0xC3
  // announces a second byte but a bracket follows. The error must show them as \x escapes, since
  // raw bytes would spoil the report.
  for (std::string text : {std::string("{\"steps\": [{\"click\": \"\xff\xfe\"}]}"), std::string("{\"steps\": \xc3(}")}) {
    auto r = runner.run_text(text, "bytes");
    EXPECT_EQ(r.exit_status(), 2);
    auto report = nlohmann::json::parse(runner.report_json(r));  // throws on invalid UTF-8
    EXPECT_FALSE(report["ok"].get<bool>());
    EXPECT_NE(r.error.find("\\x"), std::string::npos) << r.error;
  }
}

TEST_F(ScenarioRunnerTest, ReportListsSceneLoadsAndFailures) {
  ScenarioRunner runner(engine, host);
  // A scenario that loads a scene and then fails fills both lists of the report at once. The sizes
  // are asserted before the first entries are read.
  auto r = runner.run_text(R"({"steps": [{"expect": {"scene": "Second"}}]})", "report");
  auto j = nlohmann::json::parse(runner.report_json(r));
  EXPECT_FALSE(j["ok"].get<bool>());
  ASSERT_EQ(j["failures"].size(), 1u);
  ASSERT_FALSE(j["events"].empty());
  EXPECT_EQ(j["events"][0]["kind"], "scene_load");
  EXPECT_EQ(j["events"][0]["detail"], "Start");
}

}  // namespace
