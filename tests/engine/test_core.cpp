// Engine semantics the game relies on: activation, lifecycle order, sequences,
// deferred destroy, handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Binding.h"

using namespace engine;

namespace {

// Where the components below write what happened to them. SetUp points it at the fixture's log and
// TearDown clears it; GoogleTest runs TearDown before the fixture's members are destroyed, so
// hooks that run while the engine is torn down find null and write nothing.
std::vector<std::string>* g_log = nullptr;

struct Probe : Component {
  SD_COMPONENT(Probe)
 public:
  // Filled in after add_component has returned, so a hook that runs during that call logs an empty
  // label.
  std::string label;
  int updates = 0;
  static void describe(Binder<Probe>& b) {
    b.field("label", &Probe::label).op("Ping", &Probe::ping);
  }
  void note(const std::string& what) {
    if (g_log) g_log->push_back(label + ":" + what);
  }
  void ping() { note("ping"); }
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void update() override {
    ++updates;
    note("update");
  }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }

  // Takes the text by value because the coroutine outlives the call: a reference to the caller's
  // temporary would dangle once the wait is over.
  Sequence wait_then(double s, std::string what) {
    co_await seconds(s);
    note(what);
  }
  // The second wait is begun when the first has ended, so its due time is set in mid-run, later
  // than waits of sequences started at the same moment.
  Sequence wait_twice(double first, double second, std::string what) {
    co_await seconds(first);
    co_await seconds(second);
    note(what);
  }
  Sequence two_waits() {
    co_await seconds(1);
    note("first");
    co_await seconds(1);
    note("second");
  }
};

// No per-frame hooks of its own.
struct Quiet : Component {
  SD_COMPONENT(Quiet)
 public:
  static void describe(Binder<Quiet>&) {}
};

// Updates, but leaves SD_COMPONENT out.
struct TickingQuiet : Quiet {
  void update() override {
    if (g_log) g_log->push_back("ticking:update");
  }
};

// Tests build objects with make(), wake them together with live(), step time with frames() and
// read the log with take(). Every read empties the log, so each expectation covers what happened
// since the previous read.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    e.types().add<Probe>();
  }
  void TearDown() override { g_log = nullptr; }
  // Creates an object without waking it; the active flag and label are in place before live() runs
  // the first hooks. The order of calls to make() is the order in which objects are handed to the
  // world.
  Probe* make(const std::string& name, ObjectRef parent = {}, bool active = true) {
    ObjectRef o = e.world().create(name, parent);
    o.get()->set_active(active);
    auto* p = o.get()->add_component<Probe>();
    p->label = name;
    objects.push_back(o);
    return p;
  }
  void live() { e.world().bring_to_life(objects); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  // What happened besides the every-frame updates.
  std::vector<std::string> take_events() {
    // Empties the log as take() does, so the update entries it filters out are gone too.
    std::vector<std::string> out;
    for (auto& s : take())
      if (s.find(":update") == std::string::npos) out.push_back(s);
    return out;
  }

  Engine e;
  std::vector<std::string> log;
  std::vector<ObjectRef> objects;
};

TEST_F(CoreTest, AwakeAtLoadStartBeforeFirstUpdateInSceneOrder) {
  make("a");
  make("b");
  live();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
  frames(1);
  // All starts come before the first update of any object, rather than start and update for one
  // object after the other.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update"}));
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:update", "b:update"}));
}

TEST_F(CoreTest, InactiveParentHidesChildrenAndWakesThemOnce) {
  Probe* parent = make("p", {}, false);
  Probe* child = make("c", parent->object_ref());
  live();
  EXPECT_TRUE(take().empty());
  // The child's own flag stays true while the parent hides it; the hierarchy reading combines
  // both.
  EXPECT_TRUE(child->game_object().active_self());
  EXPECT_FALSE(child->game_object().active_in_hierarchy());
  frames(1);
  EXPECT_EQ(child->updates, 0);

  parent->game_object().set_active(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable"}));
  frames(1);
  EXPECT_EQ(child->updates, 1);
  // Drops the start and update entries so the next comparison sees the disabling alone.
  take();

  parent->game_object().set_active(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"p:disable", "c:disable"}));
  parent->game_object().set_active(true);  // no second awake or start
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"p:enable", "c:enable", "p:update", "c:update"}));
  // A change that is no change notifies nobody.
  parent->game_object().set_active(true);
  EXPECT_TRUE(take().empty());
}

TEST_F(CoreTest, DisabledComponentSkipsUpdateButKeepsItsSequences) {
  Probe* a = make("a");
  live();
  frames(1);
  a->start_sequence(a->wait_then(0.5, "done"));
  a->set_enabled(false);
  take();
  // The wait of 0.5 s is 30 frames, so 40 leave room for it to end while updates are off.
  frames(40);
  auto l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:update"), 0);
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:done"), 1);
}

TEST_F(CoreTest, WaitEndsOnFirstFrameAtOrAfterItsTime) {
  Probe* a = make("a");
  live();
  frames(1);
  a->start_sequence(a->wait_then(3.0, "done"));
  take();
  // Stays at -1 until the entry appears, which also ends the loop; if it never does, the check
  // fails with -1 after 200 frames.
  int frame_done = -1;
  for (int i = 1; i <= 200 && frame_done < 0; ++i) {
    frames(1);
    for (auto& s : take())
      if (s == "a:done") frame_done = i;
  }
  EXPECT_EQ(frame_done, 180);  // 3 s at 60 fps
}

TEST_F(CoreTest, TimeScaleZeroHoldsWaitsAndTheyResumeWithTimeLeft) {
  Probe* a = make("a");
  live();
  frames(1);
  a->start_sequence(a->wait_then(1.0, "done"));
  frames(30);  // 0.5 s gone
  e.time().time_scale = 0;
  frames(600);  // 10 s paused
  auto l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:done"), 0);
  e.time().time_scale = 1;
  // Together with the 30 frames before the pause this makes 59, one short of the 60 that 1 s
  // takes. Two more frames go past the mark, leaving one frame for rounding in the summed time.
  frames(29);
  l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:done"), 0);
  frames(2);
  l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:done"), 1);
}

TEST_F(CoreTest, SeveralRunsOfOneSequenceCoexistAndDeactivationEndsThem) {
  Probe* a = make("a");
  live();
  frames(1);
  // Counting frames from here, this run's waits end near 60 and 120; those of the run started 30
  // frames later end near 90 and 150.
  a->start_sequence(a->two_waits());
  frames(30);
  a->start_sequence(a->two_waits());
  take();
  frames(31);  // first run: "first"; second run not yet
  EXPECT_EQ(take_events(), (std::vector<std::string>{"a:first"}));
  frames(30);  // second run: "first"
  EXPECT_EQ(take_events(), (std::vector<std::string>{"a:first"}));
  a->game_object().set_active(false);
  // Deactivation comes at about frame 91, before either second wait is due, and 200 more frames
  // pass both due times. Silence therefore means the runs were ended, not merely late.
  frames(200);
  auto l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:second"), 0);
  EXPECT_EQ(e.scheduler().pending(), 0u);
}

TEST_F(CoreTest, WaitsDueTogetherResumeInStartOrderWhetherShortOrLong) {
  Probe* a = make("a");
  live();
  frames(1);
  // Long waits are kept apart from short ones until their time comes close; the
  // run that waited twice still resumes between the two started around it.
  a->start_sequence(a->wait_then(1e9, "never"));
  a->start_sequence(a->wait_then(3.0, "first"));
  // Its first wait ends at frame 60 and the second is due at frame 180, together with the two 3 s
  // waits. The expected order follows when the sequences were started, not when their last waits
  // began.
  a->start_sequence(a->wait_twice(1.0, 2.0, "second"));
  a->start_sequence(a->wait_then(3.0, "third"));
  take();
  std::vector<std::string> events;
  int frame_done = -1;
  for (int i = 1; i <= 200 && events.empty(); ++i) {
    frames(1);
    events = take_events();
    frame_done = i;
  }
  EXPECT_EQ(frame_done, 180);  // 3 s at 60 fps
  EXPECT_EQ(events, (std::vector<std::string>{"a:first", "a:second", "a:third"}));
  // The one left is the wait of 1e9 s.
  EXPECT_EQ(e.scheduler().pending(), 1u);
}

TEST_F(CoreTest, CancelledWaitsNeverWakeTheTasksThatReuseTheirPlaces) {
  Probe* gone = make("gone");
  Probe* later = make("later");
  live();
  frames(1);
  for (int i = 0; i < 100; ++i) gone->start_sequence(gone->wait_then(0.5, "early"));
  // Ends a hundred waits that were due at frame 30, so the tasks started next may take over their
  // places in the scheduler.
  gone->game_object().set_active(false);
  for (int i = 0; i < 100; ++i) later->start_sequence(later->wait_then(1.0, "late"));
  take();
  // This passes frame 30, where a leftover wake-up could resume a new task too early, and stops
  // one frame before the new waits are due at 60.
  frames(59);
  EXPECT_TRUE(take_events().empty());
  frames(1);
  auto l = take_events();
  EXPECT_EQ(std::count(l.begin(), l.end(), "later:late"), 100);
  // The total matters as well as the count: it rules out any "gone:early" entry alongside the
  // hundred expected ones.
  EXPECT_EQ(l.size(), 100u);
  EXPECT_EQ(e.scheduler().pending(), 0u);
}

TEST_F(CoreTest, ZeroWaitAndNextFrameResumeOnTheNextFrame) {
  Probe* a = make("a");
  live();
  frames(1);
  take();
  a->start_sequence(a->wait_then(0, "zero"));
  EXPECT_TRUE(take().empty());  // ran up to its wait only
  frames(1);
  // The order shows that waiting sequences resume after the updates of the same frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:update", "a:zero"}));
}

TEST_F(CoreTest, InvokeCallsARegisteredOperationLater) {
  Probe* a = make("a");
  live();
  frames(1);
  // The operation is looked up by the name given in describe(), not by the C++ method name. The
  // delay is 30 frames: 29 are too few, 31 enough.
  a->invoke("Ping", 0.5);
  take();
  frames(29);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:ping"), 0);
  frames(2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:ping"), 1);
}

TEST_F(CoreTest, DestroyIsDeferredAndHandlesReadEmptyAfterwards) {
  Probe* a = make("a");
  Probe* child = make("c", a->object_ref());
  live();
  frames(1);
  ObjectRef ra = a->object_ref();
  ObjectRef rc = child->object_ref();
  // Due at frame 60, well within the frames run below, so a missing "a:late" shows that the wait
  // died with its owner.
  a->start_sequence(a->wait_then(1, "late"));
  ra.destroy();
  EXPECT_NE(ra.get(), nullptr);  // still there during the frame
  frames(1);
  EXPECT_EQ(ra.get(), nullptr);
  // The child was never destroyed by name; it goes with its parent.
  EXPECT_EQ(rc.get(), nullptr);
  ra.set_active(true);  // does nothing, no crash
  // A new object reusing the slot is not reached through the old handle.
  ObjectRef fresh = e.world().spawn("fresh");
  // The old handle must stay empty even if the new object sits where the old one was.
  EXPECT_EQ(ra.get(), nullptr);
  EXPECT_NE(fresh.get(), nullptr);
  frames(120);
  auto l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:late"), 0);
  EXPECT_EQ(std::count(l.begin(), l.end(), "a:destroy"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "c:destroy"), 1);
}

TEST_F(CoreTest, FindByTagSeesOnlyActiveObjects) {
  Probe* a = make("a");
  Probe* b = make("b", {}, false);
  a->game_object().set_tag("music");
  b->game_object().set_tag("music");
  live();
  // Both objects carry the tag, but b is inactive and is left out.
  EXPECT_EQ(e.world().find_all_with_tag("music").size(), 1u);
  EXPECT_EQ(e.world().find_with_tag("music").get(), &a->game_object());
  EXPECT_TRUE(a->game_object().compare_tag("music"));
  EXPECT_EQ(e.world().find_path("/a").get(), &a->game_object());
}

TEST_F(CoreTest, EulerReadingsAndOwnAxisTurns) {
  ObjectRef o = e.world().spawn("o");
  Transform& t = o.get()->transform();
  t.set_euler({10, 0, 0});
  EXPECT_NEAR(t.pitch(), 10, 1e-3);
  t.set_euler({-10, 0, 0});
  // Angles read back in the range 0 to 360, so -10 comes out as 350.
  EXPECT_NEAR(t.pitch(), 350, 1e-3);
  t.set_euler({0, 0, 0});
  t.rotate_local({1, 0, 0}, 5);  // +X carries forward towards down: pitch grows
  EXPECT_NEAR(t.pitch(), 5, 1e-3);
  t.set_euler({0, 90, 0});
  EXPECT_NEAR(t.yaw(), 90, 1e-3);
  EXPECT_NEAR(t.forward().x, 1, 1e-5);
  // A child's world reading includes its parent's pitch.
  ObjectRef c = e.world().spawn("c", o);
  o.get()->transform().set_euler({20, 0, 0});
  c.get()->transform().set_local_euler({-30, 0, 0});
  // The pitches add up to 20 - 30 = -10, read as 350.
  EXPECT_NEAR(c.get()->transform().pitch(), 350, 1e-3);
  // The target is 1 away and the step is 5, so the result stops at the target instead of passing
  // it.
  EXPECT_EQ(move_towards({0, 0, 0}, {0, 0, 1}, 5), (Vec3{0, 0, 1}));
}

TEST_F(CoreTest, UpdateReachesLateComponentsInSceneOrderAndSubclassesWithoutTheMacro) {
  ObjectRef quiet = e.world().create("quiet");
  quiet.get()->add_component<Quiet>();
  objects.push_back(quiet);
  make("b");
  live();
  frames(1);
  take();
  // The first object had nothing to update; now it comes first again.
  quiet.get()->add_component<Probe>()->label = "quiet";
  take();  // its awake and enable
  frames(1);
  // The new component belongs to the first object, so it updates before b although it was added
  // later.
  EXPECT_EQ(take(), (std::vector<std::string>{"quiet:start", "quiet:update", "b:update"}));
  // This type has just the macro inherited from Quiet, which has no update of its own, yet its
  // override must still be called. It sits on b's object after the Probe, hence last.
  objects[1].get()->add_component<TickingQuiet>();
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"quiet:update", "b:update", "ticking:update"}));
}

TEST_F(CoreTest, ComponentAddedAtRunTimeWakesAndStarts) {
  make("a");
  live();
  frames(1);
  take();
  auto* late = objects[0].get()->add_component<Probe>();
  late->label = "late";
  frames(1);
  auto l = take();
  EXPECT_NE(std::find(l.begin(), l.end(), "late:start"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "late:update"), l.end());
}

}  // namespace
