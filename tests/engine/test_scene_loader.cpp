// Scene files: building objects and fields from JSON, references, calls,
// prefabs, error messages, and scene loads through the SceneManager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

// Builds small scenes from JSON text through a bare Engine and checks the objects, field values,
// references, calls and error messages that result. Three components, Gauge, Controller and Needy,
// give the JSON something to bind to: plain values, references with operations, and required
// fields. The loader tests go through load(), which builds objects without waking them, then look
// them up by path and, in the first test, bring them to life. The scene manager tests read files
// from this fixture folder instead, where load_now() acts at once and load() waits for the next
// frame(). The types have to be registered with the engine before a scene that names them is
// built.
const std::string kScenes = std::string(SITEDRIVE_SOURCE_DIR) + "/tests/engine/fixtures/scenes";
const std::string kPrefabs = kScenes + "/prefabs";

// Carries the plain value kinds a scene file can set: bool, int, float, string, vector, colour,
// rectangle and two kinds of list. The defaults matter, because a key left out of the JSON has to
// leave them as they are.
struct Gauge : Component {
  SD_COMPONENT(Gauge)
 public:
  bool on = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec3 offset;
  Color tint;
  UiRect area;
  std::vector<float> steps;
  std::vector<std::string> words;
  // Not bound in describe(), so a scene file cannot set it. It turns true only when awake() runs,
  // which lets a test tell a built object from a live one.
  bool woke = false;
  static void describe(Binder<Gauge>& b) {
    // The string is the JSON key, and error messages join it to the type name, as in
    // "Gauge.speed". A key that is not bound here is refused as an unknown field, so renaming one
    // means changing the JSON and the expected messages too.
    b.field("on", &Gauge::on)
        .field("count", &Gauge::count)
        .field("speed", &Gauge::speed)
        .field("label", &Gauge::label)
        .field("offset", &Gauge::offset)
        .field("tint", &Gauge::tint)
        .field("area", &Gauge::area)
        .field("steps", &Gauge::steps)
        .field("words", &Gauge::words);
  }
  void awake() override { woke = true; }
};

// Covers what a scene has to resolve after reading: references to objects, references to a
// component on an object, lists of both, and calls to named operations. The counters below record
// which operations ran.
struct Controller : Component {
  SD_COMPONENT(Controller)
 public:
  ObjectRef panel;
  std::vector<ObjectRef> panels;
  CRef<Gauge> gauge;
  std::vector<CRef<Gauge>> gauges;
  std::vector<Call> on_go;
  int pauses = 0;
  // Starts at -1 so that a test can tell "never called" from a call with level 0.
  int level = -1;
  // Keeps each argument in order of arrival, so a press followed by a release reads as {true,
  // false}.
  std::vector<bool> holds;
  static void describe(Binder<Controller>& b) {
    b.field("panel", &Controller::panel)
        .field("panels", &Controller::panels)
        .field("gauge", &Controller::gauge)
        .field("gauges", &Controller::gauges)
        .field("on_go", &Controller::on_go);
    // Registers one operation for each argument shape: none, int and bool. A scene names them as
    // type, dot, operation, so "Controller.SelectLevel" with args [4] ends in select_level(4). The
    // C++ method name plays no part in the JSON.
    b.op("Pause", &Controller::pause).op("SelectLevel", &Controller::select_level).op("Hold", &Controller::hold);
  }
  void pause() { ++pauses; }
  void select_level(int n) { level = n; }
  void hold(bool down) { holds.push_back(down); }
};

// Each bound field is required, and each can be missing in its own way: a null reference, an empty
// list, or a number that is not given. The bad-file cases below break one of them at a time and
// fill in the other two, so that the message can only concern that one.
struct Needy : Component {
  SD_COMPONENT(Needy)
 public:
  ObjectRef target;
  std::vector<ObjectRef> list;
  float amount = 0;
  static void describe(Binder<Needy>& b) {
    // required() applies to the field bound just before it, so it has to follow each field()
    // separately.
    b.field("target", &Needy::target).required().field("list", &Needy::list).required();
    b.field("amount", &Needy::amount).required();
  }
};

// GoogleTest creates a new fixture object for each test, so each one starts with its own Engine
// and an empty world. Within a test the engine is shared, which is how the table-driven tests
// notice leftovers from an earlier case.
class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e.types().add<Gauge>();
    e.types().add<Controller>();
    e.types().add<Needy>();
  }
  // "test.json" is only the name that error messages print, as no such file is read. kPrefabs is
  // the folder searched for prefabs that the text does not define itself, such as "beacon".
  SceneBuild load(const std::string& text) { return build_scene_text(e, text, "test.json", kPrefabs); }
  // Throws rather than returning null, so a wrong path fails the test with the path in the message
  // instead of dereferencing a null pointer. It also finds objects that are built but not yet
  // live, which the tests rely on before bring_to_life().
  GameObject& at(const std::string& path) {
    GameObject* o = e.world().find_path(path).get();
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  template <class T>
  T& comp(const std::string& path, size_t nth = 0) {
    // nth counts only components of type T, in their order on the object. With two Gauges and a
    // Controller, comp<Controller>(path) is still index 0.
    auto all = at(path).get_components<T>();
    if (nth >= all.size()) throw std::runtime_error("no such component on " + path);
    return *all[nth];
  }
  static std::vector<std::string> names(const std::vector<ObjectRef>& objects) {
    std::vector<std::string> out;
    // A reference whose object was destroyed yields "<gone>", so the list keeps its length and a
    // comparison shows which entry died.
    for (auto& r : objects) out.push_back(r.get() ? r.get()->name() : "<gone>");
    return out;
  }

  Engine e;
};

void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Follows one scene through its stages: built and asleep, fields read, references resolved, calls
// invoked by hand, then brought to life and driven through a Button. The GameController comes
// first and refers to objects defined after it, so references cannot be resolved in a single pass
// from top to bottom.
TEST_F(SceneLoaderTest, BuildsHierarchyFieldsReferencesAndCalls) {
  SceneBuild b = load(R"({"objects": [
    {"id": "gp", "name": "GameController",
     "components": [
       {"type": "Controller", "panel": "/Canvas/Pause", "panels": ["fail", "/Canvas/Pause", null],
        "gauge": "g1", "gauges": ["g1", "/Canvas/Pause/Meter"],
        "on_go": [{"target": "gp", "call": "Controller.Pause"},
                  {"target": "sel", "call": "Controller.SelectLevel", "args": [4]}]},
       {"type": "Button", "on_hold": [{"target": "gp", "call": "Controller.Hold"}]}]},
    {"name": "Canvas", "children": [
      {"name": "Pause", "tag": "Menu", "active": false,
       "transform": {"position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2]},
       "children": [
         {"name": "Meter", "components": [
           {"type": "Gauge", "on": true, "count": -3, "speed": 2, "label": "rpm", "offset": [1, 2.5, -1],
            "tint": [1, 0, 0], "area": [10, 20, 300, 40], "steps": [0.5, 1], "words": ["lo", "hi"]}]}]},
      {"id": "fail", "name": "Fail"}]},
    {"id": "g1", "name": "Gauge1", "components": [{"type": "Gauge", "tint": [0, 0, 1, 0.5]}]},
    {"id": "sel", "name": "Selector", "components": [{"type": "Controller"}]}
  ]})");
  ASSERT_TRUE(b.ok) << b.error;
  // The order is depth first as written in the file, parent before children: Canvas, then Pause
  // with its Meter, and only then Fail. The same list is later handed to bring_to_life().
  EXPECT_EQ(names(b.objects),
            (std::vector<std::string>{"GameController", "Canvas", "Pause", "Meter", "Fail", "Gauge1", "Selector"}));
  // Built, not yet live: nothing has woken.
  EXPECT_TRUE(e.world().objects_in_order().empty());
  EXPECT_FALSE(comp<Gauge>("/Canvas/Pause/Meter").woke);

  GameObject& pause = at("/Canvas/Pause");
  EXPECT_EQ(pause.parent_object(), &at("/Canvas"));
  EXPECT_EQ(pause.tag(), "Menu");
  EXPECT_EQ(at("/GameController").tag(), "Untagged");
  EXPECT_FALSE(pause.active_self());
  EXPECT_TRUE(at("/Canvas").active_self());
  expect_near(pause.transform().local_position(), {1, 2, 3});
  expect_near(pause.transform().local_scale(), {2, 2, 2});
  expect_near(pause.transform().local_rotation().forward(), {1, 0, 0});  // yaw 90 turns +Z to +X

  auto& g = comp<Gauge>("/Canvas/Pause/Meter");
  EXPECT_TRUE(g.on);
  EXPECT_EQ(g.count, -3);
  EXPECT_FLOAT_EQ(g.speed, 2);
  EXPECT_EQ(g.label, "rpm");
  expect_near(g.offset, {1, 2.5f, -1});
  EXPECT_FLOAT_EQ(g.tint.r, 1);
  EXPECT_FLOAT_EQ(g.tint.g, 0);
  EXPECT_FLOAT_EQ(g.tint.a, 1);  // alpha defaults to opaque
  EXPECT_FLOAT_EQ(comp<Gauge>("/Gauge1").tint.a, 0.5f);
  EXPECT_FLOAT_EQ(g.area.x, 10);
  EXPECT_FLOAT_EQ(g.area.h, 40);
  EXPECT_EQ(g.steps, (std::vector<float>{0.5f, 1}));
  EXPECT_EQ(g.words, (std::vector<std::string>{"lo", "hi"}));
  EXPECT_EQ(comp<Gauge>("/Gauge1").label, "");  // fields not in the file keep their defaults

  auto& c = comp<Controller>("/GameController");
  EXPECT_EQ(c.panel, pause.ref());
  // The null entry keeps its place in the list as an empty reference, so the size is 3 and not 2,
  // and the indexes match the file.
  ASSERT_EQ(c.panels.size(), 3u);
  EXPECT_EQ(c.panels[0], at("/Canvas/Fail").ref());
  EXPECT_EQ(c.panels[1], pause.ref());
  EXPECT_TRUE(c.panels[2].empty());
  EXPECT_EQ(c.gauge.get(), &comp<Gauge>("/Gauge1"));  // forward reference
  ASSERT_EQ(c.gauges.size(), 2u);
  // A component reference may be given as an id or as a path to the object. Either way it has to
  // end at the Gauge component on that object, here the very one held in g.
  EXPECT_EQ(c.gauges[1].get(), &g);
  EXPECT_TRUE(comp<Controller>("/Selector").panel.empty());

  ASSERT_EQ(c.on_go.size(), 2u);
  // has_arg separates a call written without "args" from one that carries a value, so an argument
  // of 0 or false is not mistaken for none.
  EXPECT_FALSE(c.on_go[0].has_arg);
  EXPECT_TRUE(c.on_go[1].has_arg);
  // Calls already work on objects that have not woken. The first adds one to pauses on this
  // controller, the second sets level to 4 on the Selector's own Controller, so each call has to
  // reach its own target.
  EXPECT_TRUE(e.types().invoke(c.on_go[0]));
  EXPECT_TRUE(e.types().invoke(c.on_go[1]));
  EXPECT_EQ(c.pauses, 1);
  EXPECT_EQ(comp<Controller>("/Selector").level, 4);

  // Only objects active in the hierarchy wake. Meter is active itself but sits under the inactive
  // Pause, so its Gauge stays asleep while Gauge1 wakes.
  e.world().bring_to_life(b.objects);
  EXPECT_FALSE(g.woke);  // under the inactive Pause
  EXPECT_TRUE(comp<Gauge>("/Gauge1").woke);
  auto& button = comp<Button>("/GameController");
  // The on_hold call in the JSON has no "args": the button supplies the bool itself, true on press
  // and false on release.
  EXPECT_TRUE(button.press());
  EXPECT_TRUE(button.release());
  EXPECT_EQ(c.holds, (std::vector<bool>{true, false}));
}

// An instance is laid over its prefab key by key. Components are matched by type, in order, and
// children are added to those of the prefab rather than replacing them.
TEST_F(SceneLoaderTest, FilePrefabInstanceOverridesPerKeyAndMergesComponentsByType) {
  SceneBuild b = load(R"({
    "prefabs": {
      "marker": {"name": "Marker", "tag": "Prop",
                 "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
                 "components": [{"type": "Gauge", "speed": 1, "label": "base"}, {"type": "Gauge", "speed": 7}],
                 "children": [{"name": "Flag"}]}
    },
    "objects": [
      {"prefab": "marker", "id": "m1", "name": "Marker1", "active": false,
       "transform": {"position": [5, 0, 3]},
       "components": [{"type": "Gauge", "label": "mine"}, {"type": "Controller", "panel": "m1"}],
       "children": [{"name": "Extra"}]},
      {"prefab": "marker"}
    ]})");
  ASSERT_TRUE(b.ok) << b.error;
  // The prefab's own children come before those the instance adds, so Marker1 lists Flag and then
  // Extra. The second instance has only Flag.
  EXPECT_EQ(names(b.objects), (std::vector<std::string>{"Marker1", "Flag", "Extra", "Marker", "Flag"}));

  GameObject& m1 = at("/Marker1");
  EXPECT_EQ(m1.tag(), "Prop");
  EXPECT_FALSE(m1.active_self());
  // The transform merges per key: the instance's position replaces the whole [1, 2, 3], while
  // scale, which it does not mention, stays [2, 2, 2] from the prefab.
  expect_near(m1.transform().local_position(), {5, 0, 3});
  expect_near(m1.transform().local_scale(), {2, 2, 2});
  // Two Gauges from the prefab plus the new Controller make three. The instance's Gauge entry
  // merges into the first Gauge instead of adding another: its label becomes "mine", its speed
  // stays 1, and the second Gauge keeps speed 7.
  ASSERT_EQ(m1.components().size(), 3u);
  EXPECT_EQ(comp<Gauge>("/Marker1", 0).label, "mine");
  EXPECT_FLOAT_EQ(comp<Gauge>("/Marker1", 0).speed, 1);
  EXPECT_FLOAT_EQ(comp<Gauge>("/Marker1", 1).speed, 7);
  // The id given on the instance names the instance's root object, and a component added in the
  // same entry can already refer to it.
  EXPECT_EQ(comp<Controller>("/Marker1").panel, m1.ref());
  EXPECT_EQ(m1.child(0).get()->name(), "Flag");
  EXPECT_EQ(m1.child(1).get()->name(), "Extra");

  // The second instance sees the prefab as written, not the first one's overrides.
  GameObject& plain = at("/Marker");
  EXPECT_TRUE(plain.active_self());
  expect_near(plain.transform().local_position(), {1, 2, 3});
  EXPECT_EQ(comp<Gauge>("/Marker").label, "base");
  EXPECT_EQ(plain.child_count(), 1u);
}

// "enabled" is merged like other keys, in both directions: an instance can switch on what the
// prefab switched off, and switch off a component that the prefab leaves at the default of on.
TEST_F(SceneLoaderTest, ComponentsCanBeBuiltSwitchedOffAndInstancesOverrideThat) {
  SceneBuild b = load(R"({
    "prefabs": {"belt": {"name": "Belt", "components": [{"type": "Gauge", "enabled": false}, {"type": "Controller"}]}},
    "objects": [
      {"prefab": "belt", "name": "Off"},
      {"prefab": "belt", "name": "On", "components": [{"type": "Gauge", "enabled": true}, {"type": "Controller", "enabled": false}]}
    ]})");
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_FALSE(comp<Gauge>("/Off").enabled());
  EXPECT_TRUE(comp<Controller>("/Off").enabled());
  EXPECT_TRUE(comp<Gauge>("/On").enabled());
  EXPECT_FALSE(comp<Controller>("/On").enabled());
}

// An id written inside a prefab is looked up in that instance first and in the scene file second.
// The scene and the beacon both have an object with id "lamp", so a lookup in the wrong scope
// gives the wrong Gauge rather than an error.
TEST_F(SceneLoaderTest, PrefabFolderIdsAreLocalToEachInstance) {
  SceneBuild b = load(R"({"objects": [
    {"id": "gp", "name": "GameController", "components": [{"type": "Controller"}]},
    {"id": "lamp", "name": "SceneLamp", "components": [{"type": "Gauge"}]},
    {"prefab": "beacon", "id": "b1"},
    {"prefab": "beacon", "id": "b2", "name": "Beacon2", "components": [{"type": "Controller", "gauge": "lamp"}]},
    {"prefab": "tower", "id": "t1"},
    {"name": "Wiring", "components": [
      {"type": "Controller", "panel": "b1/lamp", "panels": ["b2/lamp", "t1/top", "t1/top/lamp"]}]}
  ]})");
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(names(b.objects), (std::vector<std::string>{"GameController", "SceneLamp", "Beacon", "Lamp", "Beacon2",
                                                        "Lamp", "Tower", "TopBeacon", "Lamp", "Wiring"}));
  auto& c1 = comp<Controller>("/Beacon");
  EXPECT_EQ(c1.panel, at("/Beacon").ref());
  EXPECT_EQ(c1.gauge.get(), &comp<Gauge>("/Beacon/Lamp"));  // its own lamp, not the scene's
  EXPECT_EQ(comp<Gauge>("/Beacon/Lamp").label, "beacon lamp");
  ASSERT_EQ(c1.on_go.size(), 1u);
  EXPECT_EQ(c1.on_go[0].target, at("/GameController").ref());  // an id the prefab lacks: the file's
  EXPECT_TRUE(e.types().invoke(c1.on_go[0]));
  EXPECT_EQ(comp<Controller>("/GameController").pauses, 1);

  // An override written in the scene resolves in the scene.
  auto& c2 = comp<Controller>("/Beacon2");
  // Only the overridden key changes scope. The panel still comes from the prefab and names this
  // instance's own root, while "lamp" in the scene's override means SceneLamp, although this
  // instance has a lamp of its own.
  EXPECT_EQ(c2.panel, at("/Beacon2").ref());
  EXPECT_EQ(c2.gauge.get(), &comp<Gauge>("/SceneLamp"));

  GameObject& top = at("/Tower/TopBeacon");
  EXPECT_EQ(comp<Controller>("/Tower").panel, top.ref());
  expect_near(top.transform().local_position(), {0, 10, 0});
  EXPECT_EQ(comp<Controller>("/Tower/TopBeacon").gauge.get(), &comp<Gauge>("/Tower/TopBeacon/Lamp"));

  auto& w = comp<Controller>("/Wiring");
  // Without a leading slash, "b1/lamp" is a chain of ids: the instance b1, then the id lamp inside
  // it. "t1/top/lamp" steps through an instance nested in another. With a leading slash the same
  // form would be a path of object names.
  EXPECT_EQ(w.panel, at("/Beacon/Lamp").ref());
  ASSERT_EQ(w.panels.size(), 3u);
  EXPECT_EQ(w.panels[0], at("/Beacon2/Lamp").ref());
  EXPECT_EQ(w.panels[1], top.ref());
  EXPECT_EQ(w.panels[2], at("/Tower/TopBeacon/Lamp").ref());
}

// One input and a piece of the message it must produce. The expected text is searched for inside
// the error, so it may leave out the start, such as the file name, or stop before the end.
struct BadCase {
  const char* what;
  std::string json;
  std::string expected;
};

TEST_F(SceneLoaderTest, BadFilesGiveOneClearMessageAndLeaveNothingBehind) {
  // Places come in two forms. Text that does not parse gives line and column: in the first case
  // 3:18 is the "}" after the stray comma, and the truncated file reports column 14, one past its
  // 13 characters. Text that parses but makes no valid scene gives the JSON path of the offending
  // key instead. For a prefab file the path is relative to that file, followed by the place in the
  // scene that used it.
  const std::vector<BadCase> cases = {
      {"parse error", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "test.json:3:18: syntax error"},
      {"truncated file", "{\"objects\": [", "test.json:1:14: syntax error"},
      {"top level not a scene", "[]", "test.json: at (top level): expected a scene object"},
      {"duplicate key",
       R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Gauge", "speed": 1, "speed": 2}]}]})",
       "test.json: at /objects/1/components/0/speed: key appears twice"},
      {"unknown object key", R"({"objects": [{"name": "A", "nmae": "B"}]})",
       "test.json: at /objects/0/nmae: unknown object key \"nmae\" (did you mean \"name\"?)"},
      {"object without name", R"({"objects": [{"name": "A"}, {"tag": "T"}]})",
       "test.json: at /objects/1: expected \"name\""},
      {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Gauge"}, {"type": "Nope"}]}]})",
       "test.json: at /objects/0/components/1/type: unknown component type \"Nope\""},
      {"enabled not a bool", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "enabled": 0}]}]})",
       "test.json: at /objects/0/components/0/enabled: expected true or false, found"},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "sped": 1}]}]})",
       "test.json: at /objects/0/components/0/sped: unknown field \"sped\" of Gauge (did you mean \"speed\"?)"},
      {"reference to nothing", R"({"objects": [{"name": "A", "components": [{"type": "Controller", "panel": "fooo"}]}]})",
       "test.json: at /objects/0/components/0/panel: reference \"fooo\" names no object"},
      {"list reference to nothing",
       R"({"objects": [{"name": "A", "components": [{"type": "Controller", "panels": ["/A", null, "fooo"]}]}]})",
       "at /objects/0/components/0/panels/2: reference \"fooo\" names no object"},
      {"path to nothing",
       R"({"objects": [{"name": "A", "children": [{"name": "B"}], "components": [{"type": "Controller", "panel": "/A/C"}]}]})",
       "at /objects/0/components/0/panel: reference \"/A/C\" names no object (/A has no child \"C\")"},
      {"string for float", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "speed": "fast"}]}]})",
       "test.json: at /objects/0/components/0/speed: expected a number for Gauge.speed, found string \"fast\""},
      {"fraction for int", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "count": 1.5}]}]})",
       "at /objects/0/components/0/count: expected an integer for Gauge.count, found number 1.5"},
      {"short vector", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
       "at /objects/0/transform/position: expected [x, y, z] (3 numbers), found an array of 2"},
      {"required left null",
       R"({"objects": [{"name": "A", "components": [{"type": "Needy", "target": null, "list": ["/A"], "amount": 1}]}]})",
       "at /objects/0/components/0/target: required field Needy.target is left empty"},
      {"required list empty",
       R"({"objects": [{"name": "A", "components": [{"type": "Needy", "target": "/A", "list": [], "amount": 1}]}]})",
       "at /objects/0/components/0/list: required field Needy.list is left empty"},
      {"required not given",
       R"({"objects": [{"name": "A", "components": [{"type": "Needy", "target": "/A", "list": ["/A"]}]}]})",
       "at /objects/0/components/0: required field Needy.amount is not set"},
      {"call to unknown op",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Controller", "on_go": [{"target": "a", "call": "Controller.Paws"}]}]}]})",
       "at /objects/0/components/0/on_go/0/call: Controller has no operation \"Paws\" (did you mean \"Pause\"?)"},
      {"call with wrong argument",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Controller", "on_go": [{"target": "a", "call": "Controller.SelectLevel", "args": [true]}]}]}]})",
       "at /objects/0/components/0/on_go/0/args/0: expected an integer for Controller.SelectLevel, found true"},
      {"call argument to a plain op",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Controller", "on_go": [{"target": "a", "call": "Controller.Pause", "args": [1]}]}]}]})",
       "at /objects/0/components/0/on_go/0/args/0: Controller.Pause takes no argument"},
      {"call target lacks the type",
       R"({"objects": [{"name": "A", "components": [{"type": "Controller", "on_go": [{"target": "b", "call": "Controller.Pause"}]}]}, {"id": "b", "name": "B"}]})",
       "at /objects/0/components/0/on_go/0/target: call \"Controller.Pause\": /B has no Controller component"},
      {"component ref to object lacking it",
       R"({"objects": [{"name": "A", "components": [{"type": "Controller", "gauge": "b"}]}, {"id": "b", "name": "B", "components": [{"type": "Controller"}]}]})",
       "at /objects/0/components/0/gauge: Controller.gauge needs a Gauge: /B has no Gauge component"},
      {"duplicate id", R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})",
       "at /objects/1/id: id \"x\" is already used by the object at /objects/0/id"},
      {"prefab cycle",
       R"({"prefabs": {"a": {"name": "A", "children": [{"prefab": "b"}]}, "b": {"prefab": "a"}}, "objects": [{"name": "Z"}, {"prefab": "a"}]})",
       "test.json: at /prefabs/b/prefab: prefab cycle: a -> b -> a"},
      {"missing prefab", R"({"objects": [{"prefab": "ghost"}]})",
       "at /objects/0/prefab: prefab \"ghost\" not found"},
      {"bad value inside a prefab file", R"({"objects": [{"name": "A"}, {"prefab": "bad_field"}]})",
       "bad_field.json: at /components/0/speed: expected a number for Gauge.speed, found string \"fast\" "
       "(in prefab \"bad_field\" used at test.json: /objects/1)"},
      {"prefab file that does not parse", R"({"objects": [{"name": "A"}, {"prefab": "bad_syntax"}]})",
       "bad_syntax.json:3:14: syntax error"},
  };
  // An object that was there before the failed builds. It has to survive all of them, so the world
  // must hold exactly this one object after each case.
  ObjectRef keeper = e.world().spawn("Keeper");
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneBuild b = load(c.json);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.error.find(c.expected), std::string::npos) << "message: " << b.error;
    // The message has to stay on a single line, even where the input itself contains line breaks,
    // as the first case does.
    EXPECT_EQ(b.error.find('\n'), std::string::npos) << b.error;
    EXPECT_TRUE(b.objects.empty());
    EXPECT_EQ(e.world().object_count(), 1u);
    EXPECT_EQ(names(e.world().roots()), (std::vector<std::string>{"Keeper"}));
  }
  EXPECT_TRUE(keeper.get());
}

// Files made to crash, exhaust or poison the loader: each is refused with its place.
TEST_F(SceneLoaderTest, HostileFilesAreRefusedWithTheirPlace) {
  // Makes a chain in which each prefab holds two instances of the next. With 22 levels that would
  // be 2^22 = 4,194,304 leaves from a short text, so the loader has to stop on nesting depth,
  // which the expected message puts at 16 levels, before it expands the tree.
  auto prefab_doubling = [](int levels) {
    std::string prefabs;
    for (int i = 0; i < levels; ++i)
      prefabs += "\"p" + std::to_string(i) + "\": {\"name\": \"n\", \"children\": [{\"prefab\": \"p" +
                 std::to_string(i + 1) + "\"}, {\"prefab\": \"p" + std::to_string(i + 1) + "\"}]}, ";
    return "{\"prefabs\": {" + prefabs + "\"p" + std::to_string(levels) + "\": {\"name\": \"leaf\"}}, \"objects\": [{\"prefab\": \"p0\"}]}";
  };
  // The counterpart to the chain above: only three prefabs deep, so the depth limit does not
  // apply, but very wide. One row, 100 cells, 10,000 dots and 100,000 plain children come to
  // 110,101 objects, just over the limit of 100,000.
  std::string wide_prefabs = R"({"prefabs": {"row": {"name": "r", "children": [)";
  for (int i = 0; i < 100; ++i) wide_prefabs += std::string(i ? ", " : "") + R"({"prefab": "cell"})";
  wide_prefabs += R"(]}, "cell": {"name": "c", "children": [)";
  for (int i = 0; i < 100; ++i) wide_prefabs += std::string(i ? ", " : "") + R"({"prefab": "dot"})";
  wide_prefabs += R"(]}, "dot": {"name": "d", "children": [)";
  for (int i = 0; i < 10; ++i) wide_prefabs += std::string(i ? ", " : "") + R"({"name": "e"})";
  wide_prefabs += R"(]}}, "objects": [{"prefab": "row"}]})";  // 100 x 100 x 11 objects
  // Valid text that one case below cuts in half: 21 of its 43 characters remain, ending right
  // after the first "name": with no value.
  const std::string good = R"({"objects": [{"name": "A"}, {"name": "B"}]})";
  // The number cases test two separate limits. 1e400 does not fit a double, so parsing itself
  // fails, and column 59 is the last character of that number. 1e39 and 1e308 fit a double but not
  // a float, whose largest value is about 3.4e38, so they parse and are refused only when bound to
  // a field, with a JSON path.
  struct Case {
    const char* what;
    std::string json;
    std::string expected;
  } cases[] = {
      {"number beyond a double", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})",
       "test.json:1:59: number overflow parsing '1e400'"},
      {"400-digit integer", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "count": )" + std::string(400, '9') + "}]}]}",
       "number overflow"},
      {"position beyond a float", R"({"objects": [{"name": "A", "transform": {"position": [1e39, 0, 0]}}]})",
       "at /objects/0/transform/position: expected [x, y, z]"},
      {"float field beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "speed": 1e308}]}]})",
       "at /objects/0/components/0/speed: expected a number for Gauge.speed"},
      {"list entry beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "steps": [1, -1e39]}]}]})",
       "at /objects/0/components/0/steps/1: expected a number"},
      {"invalid UTF-8", "{\"objects\": [{\"name\": \"A\xff\xfe\"}]}", "test.json:1:25: syntax error"},
      {"nesting 100000 deep", "{\"objects\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nesting deeper than 416 levels"},
      {"duplicate key deep inside", R"({"objects": [{"name": "A", "children": [{"name": "B", "name": "C"}]}]})",
       "at /objects/0/children/0/name: key appears twice"},
      {"file cut short", good.substr(0, good.size() / 2), "test.json:1:"},
      {"prefabs doubling per level", prefab_doubling(22), "prefabs nest deeper than 16 levels (prefab chain: p0 -> p1 -> p2"},
      {"prefabs expanding too wide", wide_prefabs, "the scene expands to more than 100000 objects (prefab chain: row -> cell -> dot)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneBuild b = load(c.json);
    EXPECT_FALSE(b.ok);
    // The printed message is cut to 400 characters, so a failure here cannot flood the test output
    // with a huge input.
    EXPECT_NE(b.error.find(c.expected), std::string::npos) << "message: " << b.error.substr(0, 400);
    // Bounds the message whatever the input's size: the nesting case alone holds 200,000 brackets,
    // and quoting the source in full would break this limit.
    EXPECT_LT(b.error.size(), 1000u);
    EXPECT_EQ(e.world().object_count(), 0u);
  }
  // Any message is valid UTF-8: the raw bytes are shown, not copied.
  SceneBuild b = load("{\"objects\": [{\"name\": \"A\xff\"}]}");
  // Looks for the four visible characters \xFF, not for the raw byte, which would make the message
  // itself invalid UTF-8.
  EXPECT_NE(b.error.find("\\xFF"), std::string::npos) << b.error;
}

TEST_F(SceneLoaderTest, UnreadableFileSaysSo) {
  // A file that cannot be opened is reported through the same SceneBuild result as a bad one, with
  // ok false and the file named in the error.
  SceneBuild b = build_scene_file(e, kScenes + "/Nowhere.json", kPrefabs);
  EXPECT_FALSE(b.ok);
  EXPECT_NE(b.error.find("Nowhere.json: cannot open"), std::string::npos) << b.error;
}

class SceneManagerTest : public SceneLoaderTest {
 protected:
  void SetUp() override {
    // The base set-up has to run as well: it registers Gauge and Controller, and without them the
    // scene files that use these types would be refused as naming unknown components.
    SceneLoaderTest::SetUp();
    e.scenes().set_scene_dir(kScenes);
    // The order matters: an index passed to load() counts from 0 in this list, so 2 is Broken, and
    // the first entry is where a failed load falls back to.
    e.scenes().set_build_list({"Good", "Other", "Broken"});
  }
};

TEST_F(SceneManagerTest, FailedLoadLeavesNothingOfItAndGoodLoadReplacesTheScene) {
  // load_now() loads at once and returns the error text, so an empty string means success.
  ASSERT_EQ(e.scenes().load_now("Good"), "");
  EXPECT_EQ(e.scenes().active_name(), "Good");
  EXPECT_EQ(e.scenes().active_index(), 0);
  // An ObjectRef does not keep its object alive. These two are held across the later loads to show
  // that get() turns null once the scene they came from is replaced.
  ObjectRef controller = e.world().find_path("/GameController");
  ObjectRef lamp = e.world().find_path("/Beacon1/Lamp");  // from scenes/prefabs
  ASSERT_TRUE(controller && lamp);
  EXPECT_EQ(comp<Controller>("/GameController").panel, e.world().find_path("/Canvas/Pause"));
  EXPECT_TRUE(lamp.get()->get_component<Gauge>()->woke);  // live after the load
  EXPECT_FALSE(comp<Gauge>("/Canvas/Pause").woke);       // inactive in the file

  ObjectRef keeper = e.world().spawn("Keeper");
  keeper.get()->dont_destroy_on_load();
  // Taken after Keeper is spawned, so it counts the Good scene plus Keeper. When Good is read
  // again after the failed load, the total has to come out the same, with nothing doubled or left
  // over.
  size_t count = e.world().object_count();

#ifndef __EMSCRIPTEN__  // under node the program cannot capture its own stderr
  // Capturing starts before frame(), because load() only makes the request and the error is logged
  // when the frame carries it out.
  testing::internal::CaptureStderr();
#endif
  e.scenes().load(2);  // Broken
  e.frame(1.0 / 60);
#ifndef __EMSCRIPTEN__
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("Broken.json: at /objects/1/components/0/panel: reference \"/Half/Missing\""), std::string::npos)
      << logged;
#endif
  // Back on the first scene, read afresh (the old one may stand in a loading state).
  EXPECT_EQ(e.scenes().active_name(), "Good");
  // Counts only loads that succeeded: Good at the start and Good again as the fallback. The
  // attempt at Broken is not included.
  EXPECT_EQ(e.scenes().loads(), 2);
  EXPECT_TRUE(e.world().find_path("/GameController"));
  EXPECT_EQ(e.world().object_count(), count);
  // "/Half" is the object that Broken's bad reference goes through. find_path() also sees objects
  // that were built but never woken, so this would reveal a partly built scene.
  EXPECT_FALSE(e.world().find_path("/Half"));

  e.scenes().load("Other");
  e.frame(1.0 / 60);
  EXPECT_EQ(e.scenes().active_name(), "Other");
  EXPECT_EQ(e.scenes().active_index(), 1);
  EXPECT_FALSE(controller.get());
  EXPECT_FALSE(lamp.get());
  EXPECT_TRUE(keeper.get());
  ASSERT_TRUE(e.world().find_path("/Yard"));
  EXPECT_TRUE(comp<Gauge>("/Yard").woke);
  // Keeper was marked to outlive loads, so it is still a root beside the new scene's Yard, while
  // the objects of Good are gone.
  EXPECT_EQ(names(e.world().roots()), (std::vector<std::string>{"Keeper", "Yard"}));
}

// A load requested mid-game that fails must not leave the player on a dead screen.
TEST_F(SceneManagerTest, AFailedLoadMidGameReturnsToASceneThatLoads) {
  set_log_quiet(true);
  // From another scene: back to the first of the build list.
  ASSERT_EQ(e.scenes().load_now("Other"), "");
  // After a failed load the fallbacks are tried in order: the first scene of the build list, then
  // the scene the game was in, and if neither loads the engine is asked to quit. The three parts
  // of this test take away one fallback after another.
  e.scenes().load("Broken");
  e.frame(1.0 / 60);
  EXPECT_EQ(e.scenes().active_name(), "Good");
  // The message stays available after the fallback scene is up, so the game can show it, until
  // dismiss_load_failure() empties it.
  EXPECT_NE(e.scenes().load_failure().find("Broken.json"), std::string::npos) << e.scenes().load_failure();
  EXPECT_FALSE(e.quit_requested());
  e.scenes().dismiss_load_failure();
  EXPECT_EQ(e.scenes().load_failure(), "");

  // The first scene itself broken: the scene the game was in, read again.
  e.scenes().set_build_list({"Broken", "Other"});
  // Makes Other the current scene again, since the first part ended on Good. With Broken at the
  // head of the list, the first fallback fails like the request itself, and only rereading Other
  // is left.
  ASSERT_EQ(e.scenes().load_now("Other"), "");
  e.scenes().load("Broken");
  e.frame(1.0 / 60);
  EXPECT_EQ(e.scenes().active_name(), "Other");
  EXPECT_FALSE(e.quit_requested());

  // Nothing loads: the game quits instead of hanging on.
  e.scenes().set_build_list({"Broken"});
  e.scenes().load("Broken");
  // Changing the folder after load() still takes effect, because the request is carried out in
  // frame(). Other is the current scene at this point, so it has to be unreadable too before the
  // quit is reached.
  e.scenes().set_scene_dir(kScenes + "/prefabs");  // "Other" is gone from here
  e.frame(1.0 / 60);
  EXPECT_TRUE(e.quit_requested());
}

// Good loads with recording off and leaves no event, then Other loads with it on. Exactly one
// event must follow, with the scene name as its detail, so earlier loads are not reported
// afterwards.
TEST_F(SceneManagerTest, EventsAreKeptOnlyWhileSomeoneRecordsThem) {
  ASSERT_EQ(e.scenes().load_now("Good"), "");
  EXPECT_TRUE(e.events().empty());
  e.set_recording_events(true);
  ASSERT_EQ(e.scenes().load_now("Other"), "");
  ASSERT_EQ(e.events().size(), 1u);
  EXPECT_EQ(e.events()[0].detail, "Other");
}

TEST_F(SceneManagerTest, MissingSceneFileIsNamed) {
  // Unlike a failed load(), a failed load_now() hands the error to its caller and does not fall
  // back: the active name stays empty although Good, the first of the build list, could be loaded.
  std::string err = e.scenes().load_now("Nowhere");
  EXPECT_NE(err.find("scene \"Nowhere\": file not found"), std::string::npos) << err;
  EXPECT_EQ(e.scenes().active_name(), "");
}

}  // namespace
