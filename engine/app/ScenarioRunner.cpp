/*
 * Plays a JSON scenario against the engine: it seeds the host's settings, loads a scene, then runs
 * the steps in order, each turning references into live objects before acting on them. Two kinds
 * of trouble are kept apart. A wrong expectation is added to the result and the run goes on, while
 * a malformed scenario throws Malformed and ends it. Game time moves only in steps that run
 * frames, at a fixed length of 1/fps. Objects are held through handles between frames, because
 * game code may destroy them at any step.
 */
#include "engine/app/ScenarioRunner.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Binding.h"
#include "engine/scene/JsonReader.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"

namespace engine {

using nlohmann::json;

namespace {

// A scenario that is malformed or names what does not exist: status 2.
struct Malformed {
  std::string message;
};

// Watches a volume for the entry of one vehicle (autodrive's finish line).
class EntryWatch : public Component {
  // The collider that enters may sit on a part of the vehicle, so the handler climbs the parents
  // until it meets the vehicle itself. A null flag means the watch is disarmed.
  SD_COMPONENT(EntryWatch)
 public:
  ObjectRef vehicle;
  bool* entered = nullptr;  // the step's own flag, which outlives a volume the entry removes
  void on_trigger_enter(Collider& other) override {
    for (GameObject* o = &other.game_object(); o; o = o->parent_object())
      if (o->ref() == vehicle && entered) *entered = true;
  }
};

// Scenarios nest a few levels (steps, expect, map, value); far deeper is a broken file.
constexpr int kMaxDepth = 64;
// Game time one step may ask for; a longer wait is a typo that would look like a hang.
constexpr double kMaxStepSeconds = 3600;
constexpr int kMaxFps = 1000;

// Invalid UTF-8 is replaced instead of making dump() throw, so any value can be put in a message.
std::string show(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
// A value quoted in an error: short, whatever it holds.
std::string quoted(const json& j) { return excerpt(show(j), 80); }

bool is_digits(std::string_view s) {
  // The empty string and signs are refused, so "-1" is never taken for an index.
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// An index written in a reference; nothing when it does not fit.
std::optional<size_t> parse_index(std::string_view s) {
  size_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Overflow shows in ec, and a number that stops early, as in "3x", shows in p.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool is_int32(const json& j) {
  // Unsigned values are tested first: read as int64_t, 18446744073709551615 would wrap to -1 and
  // pass the range test below. The largest value let through is 2147483647.
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
  if (!j.is_number_integer()) return false;
  int64_t v = j.get<int64_t>();
  return v >= INT_MIN && v <= INT_MAX;
}

// The test is made after narrowing to float. 1e39 is a fine JSON number but becomes infinity as a
// float, so it is refused.
bool is_finite_float(const json& j) { return j.is_number() && std::isfinite(j.get<float>()); }

// Each step holds one action and only the keys that go with it.
struct StepShape {
  // The key that picks the step. No action may share its name with a companion key, or action_of()
  // would count two actions in one step.
  const char* action;
  std::vector<std::string_view> companions;
};
// A new kind of step needs a row here as well as a branch in run_step(); without the row
// action_of() refuses it as unknown.
const std::vector<StepShape>& step_shapes() {
  static const std::vector<StepShape> shapes = {
      {"run", {}},        {"frames", {}},           {"call", {"args"}},
      {"click", {}},      {"slide", {"value"}},     {"trigger", {"on", "tag", "volume"}},
      {"drive", {"into"}}, {"pose", {"position", "euler"}}, {"input", {"for"}},
      {"autodrive", {"to", "within"}}, {"screenshot", {}}, {"expect", {"tol"}},
  };
  return shapes;
}

float angle_diff(float a, float b) {
  // Takes the short way round the circle: 350 against 10 differs by 340, which is over 180, so the
  // result is 20. Whole turns drop out, so -170 and 190 are equal.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

}  // namespace

// Holds the state of a run, and doubles as the context handed to the host's own expectations, so
// those report failures and resolve references just as the built-in ones do.
struct ScenarioRunner::Impl final : ExpectationContext {
  Engine& e;
  ScenarioHost& host;
  int fps = 60;
  int step_no = 0;
  ScenarioResult result;
  std::map<std::string, ObjectRef, std::less<>> chosen;  // class -> object carrying the instance
  // The scene load that the entries of chosen belong to. When the engine's load count differs,
  // they point into an earlier scene and instance_of() drops them.
  int chosen_for_load = -1;

  Impl(Engine& engine, ScenarioHost& h) : e(engine), host(h) {}

  // Throws out of whatever depth the step has reached; run() catches it and ends the scenario.
  // Code after a call to it can rely on the tested condition.
  [[noreturn]] void bad(const std::string& why) { throw Malformed{"step " + std::to_string(step_no) + ": " + why}; }
  [[noreturn]] void malformed(const std::string& why) override { bad(why); }
  GameObject& object(const std::string& ref) override { return need(ref); }
  std::string show(const json& j) const override { return engine::show(j); }
  // The form used by most numeric expectations: a fixed tolerance of 1e-4, whatever tol the step
  // gives.
  void check_number(const std::string& what, const json& want, double got) override { check_number(what, want, got, 1e-4); }
  // Records the mismatch and returns, so one run can list several failures. Callers must cope with
  // carrying on afterwards.
  void fail(const std::string& what, const std::string& expected, const std::string& got) override {
    result.failures.push_back("step " + std::to_string(step_no) + ": " + what + " expected " + expected + ", got " + got);
  }

  // ---- time -------------------------------------------------------------
  void frames(int n, const std::function<void()>& before = {}) {
    // The callback runs right before each frame so that input is in place when the frame reads it,
    // and the host gets its turn after each one. A count of 0 does nothing.
    for (int i = 0; i < n; ++i) {
      if (before) before();
      e.frame(1.0 / fps);
      host.after_frame();
    }
  }
  // Rounds to the nearest frame: at 60 fps 0.5 s is 30 frames, while 0.004 s is 0.24 and runs
  // none. The longest step at the highest rate is 3600 * 1000 frames, which fits an int.
  int frames_for(double seconds) const { return static_cast<int>(std::lround(seconds * fps)); }

  // ---- references -------------------------------------------------------
  Component* instance_of(const std::string& cls) {
    // Choices last for one scene load. Keeping them longer would hand out handles from a scene
    // that has been replaced.
    if (chosen_for_load != e.scenes().loads()) {
      chosen.clear();
      chosen_for_load = e.scenes().loads();
    }
    auto it = chosen.find(cls);
    // Once a class has been named, the same object answers for it until the next load, even if it
    // is switched off or another instance comes first by then. A destroyed one ends the scenario
    // rather than letting a different instance step in unnoticed.
    if (it != chosen.end()) {
      GameObject* o = it->second.get();
      if (!o) bad("the instance of " + cls + " named earlier is gone");
      return o->get_component(cls);
    }
    // Asked before the search, so a misspelt class is told apart from a class with no instance in
    // the scene.
    if (!e.types().find(cls)) bad("no class named " + cls);
    GameObject* first = nullptr;
    GameObject* first_active = nullptr;
    // The first active carrier in world order wins. The first carrier of any kind is remembered as
    // well, so a class found only on inactive objects can still be named.
    for (GameObject* o : e.world().objects_in_order()) {
      if (!o->get_component(cls)) continue;
      if (!first) first = o;
      if (o->active_in_hierarchy()) {
        first_active = o;
        break;
      }
    }
    GameObject* pick = first_active ? first_active : first;
    if (!pick) bad("the scene holds no instance of " + cls);
    chosen[cls] = pick->ref();
    return pick->get_component(cls);
  }

  // True when the instance named earlier since this scene load has been destroyed.
  bool instance_gone(const std::string& cls) const {
    // An entry from an earlier load says nothing about the present scene, so it does not count as
    // gone. Unlike instance_of(), this neither picks an instance nor stops the run.
    if (chosen_for_load != e.scenes().loads()) return false;
    auto it = chosen.find(cls);
    return it != chosen.end() && !it->second.get();
  }

  ObjectRef child_step(const ObjectRef& from, std::string_view seg, const std::string& ref) {
    // The object may have gone since the handle was taken, for instance when a field still refers
    // to a destroyed object, so each step down the path tests it again.
    GameObject* o = from.get();
    if (!o) bad("reference " + ref + ": object before /" + std::string(seg) + " is gone");
    ObjectRef c = o->find_child(seg);
    // Names win over positions: the segment "2" first looks for a child named 2 and is read as an
    // index only when there is none. Digits too large for size_t count as no child.
    if (!c && is_digits(seg))
      if (auto n = parse_index(seg)) c = o->child(*n);
    if (!c) bad("reference " + ref + ": " + o->name() + " has no child " + std::string(seg));
    return c;
  }

  // Resolves a reference; the handle may be empty (a destroyed list entry).
  ObjectRef resolve(const std::string& ref) {
    // The first character picks the form: / for a root object by name, # for a tag, anything else
    // for a class with an optional field. Each branch sets cur to the starting object and rest to
    // the path below it, which the loop at the end walks down.
    if (ref.empty()) bad("empty reference");
    std::string_view rest(ref);
    ObjectRef cur;
    if (ref[0] == '/') {
      // For "/Canvas/Hud/EngineStart" the root is Canvas and rest becomes "Hud/EngineStart".
      // Without a second slash, rest is empty and the root itself is the answer.
      rest.remove_prefix(1);
      size_t slash = rest.find('/');
      std::string root(rest.substr(0, slash));
      cur = e.world().find_root(root);
      if (!cur) bad("reference " + ref + ": no root object named " + root);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    } else if (ref[0] == '#') {
      size_t slash = rest.find('/');
      // The slash is counted with the # still in front, hence the minus one: in "#Player/Body" it
      // stands at 7, and 6 characters from position 1 give Player.
      std::string tag(rest.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
      cur = e.world().find_with_tag(tag);
      if (!cur) bad("reference " + ref + ": no active object tagged " + tag);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    } else {
      // As an example, "Garage.slots[2]/Door" splits into the head "Garage.slots[2]" and the rest
      // "Door". The dot then gives class Garage and field "slots[2]", and the brackets give index
      // 2 and field slots.
      size_t slash = rest.find('/');
      std::string_view head = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      size_t dot = head.find('.');
      std::string cls(head.substr(0, dot));
      // A bare class name is the one form that may answer for a destroyed instance. With a field
      // or a path behind it, instance_of() stops the run instead, as there is nothing left to read
      // from.
      if (dot == std::string_view::npos && rest.empty()) {
        // The object that carried the instance: empty once destroyed, so "exists" reads false.
        if (instance_gone(cls)) return {};
        return instance_of(cls)->object_ref();
      }
      Component* inst = instance_of(cls);
      if (dot == std::string_view::npos) {
        cur = inst->object_ref();
      } else {
        std::string_view fld = head.substr(dot + 1);
        std::optional<size_t> index;
        if (size_t br = fld.find('['); br != std::string_view::npos) {
          size_t close = fld.find(']', br);
          // A missing bracket yields an empty number, which is_digits() refuses along with "[]"
          // and "[-1]". Digits that overflow are caught by parse_index() just after.
          std::string num(fld.substr(br + 1, close == std::string_view::npos ? 0 : close - br - 1));
          if (close == std::string_view::npos || !is_digits(num)) bad("reference " + ref + ": bad index");
          index = parse_index(num);
          if (!index) bad("reference " + ref + ": malformed index " + excerpt(num, 40));
          fld = fld.substr(0, br);
        }
        // The class is known to exist here, since instance_of() has refused unknown ones, so
        // find() needs no test of its own.
        const FieldInfo* f = e.types().find(cls)->field(fld);
        if (!f) bad("reference " + ref + ": " + cls + " has no field " + std::string(fld));
        if (!f->is_reference()) bad("reference " + ref + ": " + cls + "." + std::string(fld) + " holds no object");
        if (f->is_list() && !index) bad("reference " + ref + ": " + cls + "." + std::string(fld) + " is a list; give an index");
        // An index past the end gives no value and is an error in the scenario. An entry that
        // exists but refers to a destroyed object gives an empty handle, which is passed on for
        // the caller to judge.
        auto got = f->object_at(*inst, index);
        if (!got) bad("reference " + ref + ": index out of range");
        cur = *got;
      }
    }
    // Takes one segment per turn. The full reference goes along so that an error can quote it
    // whole.
    while (!rest.empty()) {
      size_t slash = rest.find('/');
      cur = child_step(cur, rest.substr(0, slash), ref);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return cur;
  }

  GameObject& need(const std::string& ref) {
    // For steps that must act on an object: an empty handle, which resolve() allows, is malformed
    // here.
    GameObject* o = resolve(ref).get();
    if (!o) bad("reference " + ref + " names an object that no longer exists");
    return *o;
  }

  template <class T>
  T* component(const std::string& ref, const char* what) {
    GameObject& o = need(ref);
    T* c = o.get_component<T>();
    // A missing object ends the scenario, but a missing component is an ordinary failure. Callers
    // get null then and must skip their check.
    if (!c) fail(std::string(what) + " " + ref, std::string("a ") + T::kTypeName, "none");
    return c;
  }

  // ---- steps ------------------------------------------------------------
  // The one action of a step; any other key must belong to it.
  std::string action_of(const json& s) {
    // Goes through all the shapes instead of stopping at the first match, so a step with both
    // "click" and "run" is refused rather than half carried out.
    const StepShape* shape = nullptr;
    for (auto& sh : step_shapes()) {
      if (!s.contains(sh.action)) continue;
      if (shape) bad(std::string("a step holds one action, found ") + shape->action + " and " + sh.action);
      shape = &sh;
    }
    if (!shape) bad("unknown step " + quoted(s));
    // Refuses keys that the action does not read, so a typo such as "witin" beside "autodrive"
    // cannot quietly leave the default in force.
    for (auto& [k, v] : s.items()) {
      if (k == shape->action) continue;
      if (std::find(shape->companions.begin(), shape->companions.end(), k) == shape->companions.end())
        bad(std::string(shape->action) + " step: unknown key " + quoted(json(k)));
    }
    return shape->action;
  }

  // Seconds of game time for one step: a finite number in [0, kMaxStepSeconds].
  double seconds(const json& s, const char* key, double fallback) {
    // An absent key gives the fallback unchecked, so callers must pass one that lies in range.
    if (!s.contains(key)) return fallback;
    const json& v = s[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > kMaxStepSeconds)
      bad(std::string(key) + " needs seconds from 0 to " + std::to_string(static_cast<int>(kMaxStepSeconds)) + ", got " + quoted(v));
    return v.get<double>();
  }

  void run_step(const json& s) {
    if (!s.is_object() || s.empty()) bad("a step must be an object");
    // Called for its checks alone; the name it returns is not needed. After it, the order of the
    // branches below does not matter, as one action at most is present.
    action_of(s);
    if (s.contains("run")) {
      frames(frames_for(seconds(s, "run", 0)));
    } else if (s.contains("frames")) {
      const json& n = s["frames"];
      // At 60 fps this allows 3600 * 60 = 216000 frames, the same game time that seconds() allows.
      // is_int32() has to come before the comparisons, so that a huge unsigned value cannot wrap.
      const double most = kMaxStepSeconds * fps;
      if (!n.is_number_integer() || !is_int32(n) || n.get<int64_t>() < 0 || n.get<int64_t>() > most)
        bad("frames needs a count from 0 to " + show(static_cast<int64_t>(most)) + ", got " + quoted(n));
      frames(n.get<int>());
    } else if (s.contains("call")) {
      step_call(s);
    } else if (s.contains("click")) {
      GameObject& o = need(str(s, "click"));
      auto* b = o.get_component<Button>();
      if (!b) bad("click: " + o.name() + " has no button");
      b->click();
    } else if (s.contains("slide")) {
      GameObject& o = need(str(s, "slide"));
      auto* sl = o.get_component<Slider>();
      if (!sl) bad("slide: " + o.name() + " has no slider");
      if (!s.contains("value") || !is_finite_float(s["value"])) bad("slide needs a number value");
      sl->set_value(s["value"].get<float>());
    } else if (s.contains("trigger")) {
      step_trigger(s);
    } else if (s.contains("drive")) {
      step_drive(s);
    } else if (s.contains("pose")) {
      GameObject& o = need(str(s, "pose"));
      if (s.contains("position")) o.transform().set_position(vec3(s["position"], "position"));
      if (s.contains("euler")) o.transform().set_euler(vec3(s["euler"], "euler"));
      // Clears the speed as well, or a moving body would carry its old velocity on from the new
      // place.
      if (auto* rb = o.get_component<RigidBody>()) rb->set_velocity({});
    } else if (s.contains("input")) {
      step_input(s);
    } else if (s.contains("autodrive")) {
      step_autodrive(s);
    } else if (s.contains("screenshot")) {
      host.screenshot(str(s, "screenshot"));
    } else if (s.contains("expect")) {
      if (s.contains("tol") && (!is_finite_float(s["tol"]) || s["tol"].get<double>() < 0)) bad("tol must be a number of at least 0");
      // The tolerance is 0.01 unless the step names one; its type and sign were checked on the
      // line before.
      expect(s["expect"], s.value("tol", 0.01));
    }
  }

  std::string str(const json& s, const char* key) {
    if (!s.contains(key) || !s[key].is_string()) bad(std::string(key) + " needs a reference string");
    return s[key].get<std::string>();
  }
  Vec3 vec3(const json& j, const char* what) {
    if (!j.is_array() || j.size() != 3 || !is_finite_float(j[0]) || !is_finite_float(j[1]) || !is_finite_float(j[2]))
      bad(std::string(what) + " needs [x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }

  void step_call(const json& s) {
    std::string what = str(s, "call");
    // Splits at the last dot, so the operation is what follows it and everything before it is the
    // class.
    size_t dot = what.rfind('.');
    if (dot == std::string::npos) bad("call needs Class.Operation");
    std::string cls = what.substr(0, dot), op = what.substr(dot + 1);
    Component* inst = instance_of(cls);
    const OpInfo* info = e.types().find(cls)->op(op);
    if (!info) bad("call: " + cls + " has no operation " + op);
    OpArg arg;
    if (s.contains("args")) {
      const json& a = s["args"];
      if (!a.is_array() || a.size() > 1) bad("call: args must be a list of one value");
      if (!a.empty()) {
        // The value has to match the kind the operation declares; nothing is converted. An
        // operation without an argument refuses any value, and an Int one refuses 2147483648
        // because is_int32() does.
        if (info->arg == ArgKind::Bool && a[0].is_boolean()) arg = a[0].get<bool>();
        else if (info->arg == ArgKind::Int && is_int32(a[0])) arg = a[0].get<int>();
        else bad("call: " + what + " does not take " + quoted(a[0]));
      }
    }
    // An empty args list leaves the argument unset, just as a missing key does, and both are
    // refused when the operation needs a value.
    if (info->arg != ArgKind::None && std::holds_alternative<std::monostate>(arg))
      bad("call: " + what + " needs an argument");
    info->call(*inst, arg);
  }

  Collider* collider_of(GameObject& o) {
    // Looks on the object first and then on its direct children, stopping at the first collider
    // found; deeper levels are not searched.
    Collider* c = o.get_component<Collider>();
    if (!c)
      for (auto& k : o.children())
        if (auto* ko = k.get(); ko && (c = ko->get_component<Collider>())) break;
    return c;
  }

  void step_trigger(const json& s) {
    std::string kind = str(s, "trigger");
    if (kind != "enter" && kind != "exit") bad("trigger must be \"enter\" or \"exit\"");
    GameObject& target = need(str(s, "on"));
    Collider* from = nullptr;
    // A named volume takes precedence: when both keys are given, the tag is not read.
    if (s.contains("volume")) {
      GameObject& v = need(str(s, "volume"));
      from = collider_of(v);
      if (!from) bad("trigger: " + v.name() + " has no collider");
    } else if (s.contains("tag")) {
      if (!s["tag"].is_string()) bad("trigger: tag must be a string");
      std::string tag = s["tag"].get<std::string>();
      // A stand-in volume at the target. Its collider stays off so the physics
      // does not report the same entry a second time.
      ObjectRef o = e.world().create("Scenario " + tag);
      GameObject* go = o.get();
      go->set_tag(tag);
      go->transform().set_position(target.transform().position());
      // Made through the registry, like a scene file would make them.
      auto* rb = static_cast<RigidBody*>(go->add_component(e.types().find(RigidBody::kTypeName)->create()));
      rb->set_kinematic(true);
      auto* box = static_cast<BoxCollider*>(go->add_component(e.types().find(BoxCollider::kTypeName)->create()));
      box->is_trigger = true;
      box->set_enabled(false);
      e.world().bring_to_life({o});
      from = box;
    } else {
      bad("trigger needs \"tag\" or \"volume\"");
    }
    if (!target.active_in_hierarchy()) return;  // an inactive object hears nothing
    // The list is copied before the calls because a handler may add or remove components, which
    // would upset a loop over the live list.
    std::vector<Component*> comps;
    for (auto& c : target.components()) comps.push_back(c.get());
    ObjectRef keep = target.ref();
    for (Component* c : comps) {
      // A handler may destroy the target itself. The handle is then empty, and the remaining
      // components must not be called.
      if (!keep.get()) break;
      if (kind == "enter") c->on_trigger_enter(*from);
      else c->on_trigger_exit(*from);
    }
  }

  Vec3 volume_centre(GameObject& v) {
    // A box may sit off its object's origin, so its centre is taken from local to world space.
    // Objects without a BoxCollider of their own fall back on their position.
    if (auto* box = v.get_component<BoxCollider>()) return v.transform().transform_point(box->center);
    return v.transform().position();
  }

  void step_drive(const json& s) {
    GameObject& car = need(str(s, "drive"));
    GameObject& vol = need(str(s, "into"));
    // Puts the car straight into the volume without running a frame; whatever follows from its
    // being there waits for a later step that does.
    car.transform().set_position(volume_centre(vol));
    if (auto* rb = car.get_component<RigidBody>()) rb->set_velocity({});
  }

  DriveControls drive_controls(const json& j) {
    if (!j.is_object()) bad("input needs {throttle, brake, steer}");
    DriveControls c;
    for (auto& [k, v] : j.items()) {
      // Range and type are checked here, the names later in step_input(), since the host alone
      // knows which controls exist.
      if (!is_finite_float(v)) bad("input: " + k + " must be a number");
      float x = v.get<float>();
      if (x < -1 || x > 1) bad("input: " + k + " must lie in [-1, 1]");
      c[k] = x;
    }
    return c;
  }

  void step_input(const json& s) {
    DriveControls c = drive_controls(s["input"]);
    // Without "for" no frame runs: the controls are checked and released, but never held.
    double secs = seconds(s, "for", 0.0);
    if (!host.supports_driving()) bad("input: this build has no driving");
    for (const auto& [name, value] : c)
      if (!host.knows_control(name)) bad("input: unknown control " + name);
    bool ok = true;
    // The host is called before ok is tested. The other way round, one refused frame would make
    // the && skip the call and leave the input unheld for the rest of the step. Any refusal still
    // leaves ok false.
    frames(frames_for(secs), [&] { ok = host.hold_drive_input(c) && ok; });
    host.release_drive_input();
    if (!ok) fail("input", "a vehicle being driven", "none");
  }

  void step_autodrive(const json& s) {
    if (!host.supports_driving()) bad("autodrive: this build has no driving");
    GameObject& car = need(str(s, "autodrive"));
    GameObject& vol = need(str(s, "to"));
    double within = seconds(s, "within", 60.0);
    // Frames may destroy the car or the volume, so the loop works from handles and looks both up
    // again each turn.
    ObjectRef car_ref = car.ref(), vol_ref = vol.ref();
    // One watch per volume, armed afresh: a second drive to the same volume
    // must not finish on the first one's entry.
    auto* watch = vol.get_component<EntryWatch>();
    if (!watch) watch = vol.add_component<EntryWatch>();
    bool reached = false;
    watch->vehicle = car_ref;
    // Points at a local of this function, so the watch must be disarmed before returning; see
    // below the loop.
    watch->entered = &reached;
    watch->set_enabled(true);
    int limit = frames_for(within);
    // Steers afresh before each frame and stops on the frame in which the entry is seen. The
    // default of 60 s is 3600 frames at 60 fps.
    for (int i = 0; i < limit && !reached; ++i) {
      GameObject* c = car_ref.get();
      GameObject* v = vol_ref.get();
      // Losing either object ends the drive, but not necessarily in failure: if the entry itself
      // removed the volume, the flag is already set.
      if (!c || !v) break;
      host.autodrive(car_ref, volume_centre(*v));
      e.frame(1.0 / fps);
      host.after_frame();
    }
    host.release_drive_input();
    // Disarms the watch if the volume still exists. A pointer left behind would let a later entry
    // write to a variable that is gone.
    if (auto* v = vol_ref.get())
      if (auto* w = v->get_component<EntryWatch>()) w->set_enabled(false), w->vehicle = {}, w->entered = nullptr;
    if (!reached) fail("autodrive " + car.name(), "entry into " + vol.name() + " within " + show(within) + " s", "no entry");
  }

  // ---- expectations -----------------------------------------------------
  bool near(double a, double b, double tol = 1e-4) { return std::fabs(a - b) <= tol; }

  void check_number(const std::string& what, const json& want, double got, double tol) {
    // An expected value of the wrong type is a mistake in the scenario and ends it; a wrong figure
    // is a failure and does not.
    if (!want.is_number()) bad(what + ": expected value must be a number");
    if (!near(want.get<double>(), got, tol)) fail(what, show(want), show(got));
  }
  void check_bool(const std::string& what, const json& want, bool got) {
    if (!want.is_boolean()) bad(what + ": expected value must be true or false");
    if (want.get<bool>() != got) fail(what, show(want), got ? "true" : "false");
  }
  const json& map_of(const json& v, const std::string& key) override {
    if (!v.is_object()) bad("expect " + key + " needs a map");
    return v;
  }

  void expect(const json& ex, double tol) {
    if (!ex.is_object()) bad("expect needs a map");
    // The tolerance belongs to the step; one written inside the map counts too.
    if (ex.contains("tol")) {
      // A tol inside the map overrides the step's, so it needs the same check that run_step() made
      // on the other one.
      if (!is_finite_float(ex["tol"]) || ex["tol"].get<double>() < 0) bad("tol must be a number of at least 0");
      tol = ex["tol"].get<double>();
    }
    for (auto& [key, v] : ex.items())
      if (key != "tol") expect_one(key, v, tol);
  }

  void expect_one(const std::string& key, const json& v, double tol) {
    // The tolerance handed in applies to pitch, yaw and position. The other numeric keys go
    // through the 1e-4 form of check_number().
    if (key == "active") {
      for (auto& [ref, want] : map_of(v, key).items()) check_bool("active " + ref, want, resolve(ref).active_in_hierarchy());
    } else if (key == "exists") {
      // Uses resolve() rather than need(), as an emptied handle is a valid answer here. A path
      // that names an unknown root or child is still malformed, not false.
      for (auto& [ref, want] : map_of(v, key).items()) check_bool("exists " + ref, want, resolve(ref).get() != nullptr);
    } else if (key == "prefs") {
      for (auto& [k, want] : map_of(v, key).items()) check_number("prefs " + k, want, host.pref_number(k));
    } else if (key == "scene") {
      if (!v.is_string()) bad("expect scene needs a name");
      if (e.scenes().active_name() != v.get<std::string>()) fail("scene", show(v), show(e.scenes().active_name()));
    } else if (key == "time_scale") {
      check_number("time_scale", v, e.time().time_scale);
    } else if (key == "listener_volume") {
      check_number("listener_volume", v, e.listener_volume());
    } else if (key == "quit") {
      check_bool("quit", v, e.quit_requested());
    } else if (key == "text") {
      for (auto& [ref, want] : map_of(v, key).items()) {
        if (!want.is_string()) bad("expect text needs strings");
        if (auto* t = component<Text>(ref, "text"))
          if (t->text != want.get<std::string>()) fail("text " + ref, show(want), show(t->text));
      }
    } else if (key == "slider") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* s = component<Slider>(ref, "slider")) check_number("slider " + ref, want, s->value());
    } else if (key == "volume") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* a = component<AudioSource>(ref, "volume")) check_number("volume " + ref, want, a->volume);
    } else if (key == "playing") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* a = component<AudioSource>(ref, "playing")) check_bool("playing " + ref, want, a->playing());
    } else if (key == "drag") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* rb = component<RigidBody>(ref, "drag")) check_number("drag " + ref, want, rb->drag());
    } else if (key == "kinematic") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* rb = component<RigidBody>(ref, "kinematic")) check_bool("kinematic " + ref, want, rb->is_kinematic());
    } else if (key == "enabled") {
      for (auto& [ref, types] : map_of(v, key).items()) {
        GameObject& o = need(ref);
        if (!types.is_object()) bad("expect enabled needs {Type: bool}");
        for (auto& [type, want] : types.items()) {
          // An unknown type name is a mistake in the scenario, while a known type that the object
          // lacks is a failure.
          if (!e.types().find(type)) bad("expect enabled: no component type " + type);
          Component* c = o.get_component(type);
          if (!c) fail("enabled " + ref + " " + type, "a " + type, "none");
          else check_bool("enabled " + ref + " " + type, want, c->enabled());
        }
      }
    } else if (key == "anim") {
      for (auto& [ref, params] : map_of(v, key).items()) {
        if (!params.is_object()) bad("expect anim needs {parameter: bool}");
        if (auto* a = component<Animator>(ref, "anim"))
          for (auto& [p, want] : params.items()) check_bool("anim " + ref + " " + p, want, a->get_bool(p));
      }
    } else if (key == "far_clip") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* c = component<Camera>(ref, "far_clip")) check_number("far_clip " + ref, want, c->far_clip);
    } else if (key == "pitch" || key == "yaw") {
      for (auto& [ref, want] : map_of(v, key).items()) {
        float got = key == "pitch" ? need(ref).transform().pitch() : need(ref).transform().yaw();
        float w;
        // The expected angle may be another object's, named by a reference and read at this
        // moment, or a plain number of degrees.
        if (want.is_string()) {
          GameObject& other = need(want.get<std::string>());
          w = key == "pitch" ? other.transform().pitch() : other.transform().yaw();
        } else if (want.is_number()) {
          w = want.get<float>();
        } else {
          bad("expect " + key + " needs degrees or a reference");
        }
        // Compared round the circle, so 359.995 matches 0 within the default 0.01.
        if (angle_diff(got, w) > tol) fail(key + " " + ref, show(w), show(got));
      }
    } else if (key == "position") {
      for (auto& [ref, want] : map_of(v, key).items()) {
        Vec3 got = need(ref).transform().position();
        Vec3 w = want.is_string() ? need(want.get<std::string>()).transform().position() : vec3(want, "position");
        // Each axis is held to the tolerance by itself, not the distance: with tol 0.5, an offset
        // of 0.4 on all three passes although the points are about 0.69 apart.
        if (std::fabs(got.x - w.x) > tol || std::fabs(got.y - w.y) > tol || std::fabs(got.z - w.z) > tol)
          fail("position " + ref, show(json{w.x, w.y, w.z}), show(json{got.x, got.y, got.z}));
      }
    } else if (key == "interactable") {
      for (auto& [ref, want] : map_of(v, key).items())
        if (auto* b = component<Button>(ref, "interactable")) check_bool("interactable " + ref, want, b->interactable);
    } else if (key == "tag_count") {
      for (auto& [tag, want] : map_of(v, key).items())
        check_number("tag_count " + tag, want, static_cast<double>(e.world().find_all_with_tag(tag).size()));
    } else if (auto own = host.expectations().find(key); own != host.expectations().end()) {
      own->second(v, *this);
    } else {
      bad("unknown expectation " + key);
    }
  }

  // ---- the whole scenario ------------------------------------------------
  ScenarioResult run(const json& doc) {
    // Until the steps begin, errors from the set-up below carry the current step number too, which
    // is 0 on a fresh runner.
    result = {};
    try {
      if (!doc.is_object()) bad("a scenario is a JSON object");
      for (auto& [k, v] : doc.items()) {
        static const char* known[] = {"scene", "level", "prefs", "device_memory_mb", "ads", "fps", "steps", "name", "description"};
        bool ok = false;
        // Unknown keys are refused so that a typo cannot drop a setting unseen. "name" and
        // "description" are accepted and not read here.
        for (auto* n : known) ok = ok || k == n;
        if (!ok) bad("unknown top-level key " + k);
      }
      // Settled before any step, because the conversion from seconds to frames and the length of
      // each frame both depend on it.
      if (doc.contains("fps")) {
        const json& f = doc["fps"];
        if (!is_int32(f) || f.get<int>() <= 0 || f.get<int>() > kMaxFps)
          bad("fps must be an integer from 1 to " + std::to_string(kMaxFps) + ", got " + quoted(f));
        fps = doc["fps"].get<int>();
      }
      if (doc.contains("level")) {
        if (!is_int32(doc["level"])) bad("level must be a 32-bit integer, got " + quoted(doc["level"]));
        host.set_level(doc["level"].get<int>());
      }
      if (doc.contains("prefs")) {
        if (!doc["prefs"].is_object()) bad("prefs must be a map");
        // The way a number is written decides how it is stored: 3 goes in as an integer, 3.0 as a
        // float. 2147483648 fits neither branch and is refused.
        for (auto& [k, v] : doc["prefs"].items()) {
          // The store holds 32-bit integers and floats: a value that does not fit is refused.
          if (v.is_number_integer() && is_int32(v)) host.seed_pref_int(k, v.get<int>());
          else if (v.is_number_float() && is_finite_float(v)) host.seed_pref_float(k, v.get<float>());
          else if (v.is_number()) bad("prefs: " + k + " does not fit a stored 32-bit number, got " + quoted(v));
          else bad("prefs: " + k + " must be a number");
        }
      }
      if (doc.contains("device_memory_mb")) {
        const json& m = doc["device_memory_mb"];
        if (!is_int32(m) || m.get<int>() < 0) bad("device_memory_mb must be a whole number of MB, got " + quoted(m));
      }
      // The host is told a figure in every run, 4096 when the scenario names none. The check above
      // makes the conversion in value() hold.
      host.set_device_memory_mb(doc.value("device_memory_mb", 4096));
      // Without this key the host's own choice stays as it is.
      if (doc.contains("ads")) {
        std::string a = doc["ads"].is_string() ? doc["ads"].get<std::string>() : "";
        if (a != "present" && a != "absent") bad("ads must be \"present\" or \"absent\"");
        host.set_ads_present(a == "present");
      }
      std::string scene;
      if (doc.contains("scene")) {
        if (!doc["scene"].is_string()) bad("scene must be a name");
        scene = doc["scene"].get<std::string>();
      } else {
        if (e.scenes().build_list().empty()) bad("no scene in the build list");
        scene = e.scenes().build_list().front();
      }
      // Comes after level, prefs, memory and ads, so that the scene starts with them in place. An
      // empty string means it loaded.
      std::string err = e.scenes().load_now(scene);
      if (!err.empty()) bad(err);
      if (!doc.contains("steps") || !doc["steps"].is_array()) bad("steps must be a list");
      for (const json& s : doc["steps"]) {
        // Counted before the step runs, so messages number the steps from 1.
        ++step_no;
        run_step(s);
      }
    } catch (const Malformed& m) {
      result.malformed = true;
      result.error = m.message;
    } catch (const json::exception& x) {
      result.malformed = true;
      // The library's message may quote bytes from the document, so it is made valid UTF-8 before
      // it goes into the result.
      result.error = "step " + std::to_string(step_no) + ": " + valid_utf8(x.what());
    } catch (const std::bad_alloc&) {
      result.malformed = true;
      result.error = "step " + std::to_string(step_no) + ": out of memory";
    }
    return result;
  }
};

ScenarioRunner::ScenarioRunner(Engine& engine, ScenarioHost& host) : impl_(std::make_unique<Impl>(engine, host)) {
  // Turned on at construction, so events from the first scene load are there when report_json()
  // lists them.
  engine.set_recording_events(true);  // for the report
}
ScenarioRunner::~ScenarioRunner() = default;

ScenarioResult ScenarioRunner::run_text(const std::string& text, const std::string& label) {
  json doc;
  // Text that cannot be read, or that nests deeper than kMaxDepth, comes back as a malformed
  // result and never reaches the engine.
  if (auto err = read_json(text, doc, kMaxDepth)) {
    ScenarioResult r;
    r.malformed = true;
    r.error = valid_utf8(label) + err->where() + err->what;
    return r;
  }
  return impl_->run(doc);
}

ScenarioResult ScenarioRunner::run_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    ScenarioResult r;
    r.malformed = true;
    // An unreadable file gives the same kind of result as a broken scenario, so callers have one
    // case to handle.
    r.error = path + ": cannot read the scenario file";
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return run_text(ss.str(), path);
}

std::string ScenarioRunner::report_json(const ScenarioResult& r) const {
  json j;
  j["ok"] = r.exit_status() == 0;
  j["failures"] = r.failures;
  // The error is added after the ordinary failures, so a reader of the report finds everything
  // that went wrong in one list.
  if (r.malformed) j["failures"].push_back(valid_utf8(r.error));
  j["events"] = json::array();
  for (auto& ev : impl_->e.events())
    j["events"].push_back({{"kind", ev.kind}, {"detail", ev.detail}, {"frame", ev.frame}, {"time", ev.time}});
  // Names and details may hold any bytes; replacing the invalid ones keeps the report from
  // throwing while it is written.
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace engine
