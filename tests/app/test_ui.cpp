// The scene UI and the overlays drawn over it: the vehicle package's on-screen
// driving controls, the game's HUD and the house ad.
//
// Layout, hit-testing, presses and the touch controls are plain code and run
// without a window. The drawing cases open a hidden SDL window with a GL 3.3 core
// context (CI runs them under xvfb-run; without DISPLAY they skip), read the
// picture back and keep it as PNG (in SITEDRIVE_SHOT_DIR when set).
#include <SDL.h>
#include "engine/render/gl/GlApi.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Binding.h"
#include "engine/ui/Ui.h"
#include "engine/ui/imgui/UiInput.h"
#include "engine/ui/imgui/UiInteraction.h"
#include "engine/ui/imgui/UiLayout.h"
#include "engine/ui/imgui/UiRenderer.h"
#include "game/hud/DrivingHud.h"
#include "platform/Ads.h"
#include "platform/ads/HouseAdOverlay.h"
#include "platform/vehicle/onscreen/OnScreenControls.h"
#include "platform/vehicle/onscreen/TouchControls.h"

// The renderer's library has its own stb_image_write; this copy stays private to the file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using namespace engine;
using namespace platform::vehicle;
using game::DriveHudState;
using game::hud_color;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- fixtures

struct Recorder : Component {
  SD_COMPONENT(Recorder)
 public:
  // Keeps the calls in the order they arrive, so a test can tell a release that comes before its
  // click from one that comes after.
  std::vector<std::string> log;
  // These names have to match the strings that UiScene::call puts into a Call, since the operation
  // is found by name.
  static void describe(Binder<Recorder>& b) {
    b.op("Clicked", &Recorder::clicked).op("Hold", &Recorder::hold).op("Changed", &Recorder::changed);
  }
  void clicked() { log.push_back("click"); }
  void hold(bool on) { log.push_back(on ? "hold:on" : "hold:off"); }
  void changed() { log.push_back("changed"); }
};

// SDL carries mouse positions as whole pixels, so fractions of x and y are cut off. The last
// parameter tells which device sent the event: 0 stands for a mouse, and SDL_TOUCH_MOUSEID marks
// events SDL derives from a touch.
SDL_Event mouse_button(bool down, float x, float y, Uint32 which = 0) {
  SDL_Event ev{};
  ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.which = which;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = static_cast<int>(x);
  ev.button.y = static_cast<int>(y);
  return ev;
}

SDL_Event mouse_motion(float x, float y) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.x = static_cast<int>(x);
  ev.motion.y = static_cast<int>(y);
  return ev;
}

// A finger at window pixels (x, y) of a w x h window (SDL reports 0..1).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float w = 1280, float h = 720) {
  SDL_Event ev{};
  ev.type = type;
  ev.tfinger.touchId = 1;
  ev.tfinger.fingerId = id;
  ev.tfinger.x = x / w;
  ev.tfinger.y = y / h;
  return ev;
}

// The repeat field stays 0 even when a test sends a second press, so the UI has to recognise a
// held key by its own record.
SDL_Event key(bool down, SDL_Keycode sym) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.keysym.sym = sym;
  return ev;
}

// A scene of UI elements built in code, with a Recorder as the target of every call.
class UiScene : public ::testing::Test {
 protected:
  // The Recorder goes first into created, so live() wakes the target together with the elements
  // that call it.
  void SetUp() override {
    set_log_quiet(true);
    e.types().add<Recorder>();
    ObjectRef r = e.world().create("Recorder");
    rec = r.get()->add_component<Recorder>();
    recorder = r;
    created.push_back(r);
  }

  // Creates an object with one UI component and remembers it for live(). The order of these calls
  // is the scene order, which decides who lies on top within a layer. Tests set the remaining
  // fields on the returned pointer before they call live().
  template <class T>
  T* add(const std::string& name, UiRect rect, std::string anchor = "top_left", ObjectRef parent = {}, int layer = 0) {
    ObjectRef o = e.world().create(name, parent);
    created.push_back(o);
    T* c = o.get()->add_component<T>();
    c->rect = rect;
    c->anchor = std::move(anchor);
    c->layer = layer;
    return c;
  }
  ObjectRef empty_object(const std::string& name, ObjectRef parent) {
    ObjectRef o = e.world().create(name, parent);
    created.push_back(o);
    return o;
  }
  // Builds the binding a scene would otherwise supply. The target is an object, so the component
  // type is named as well to say whose operation is meant.
  Call call(const std::string& op) {
    Call c;
    c.target = recorder;
    c.type = "Recorder";
    c.op = op;
    return c;
  }
  // Both lists are filled, so a full press logs "hold:on", "hold:off" and "click". Tests that care
  // only about who was pressed replace on_click or clear on_hold to shorten the log.
  Button* button(const std::string& name, UiRect rect, int layer = 0, ObjectRef parent = {}) {
    Button* b = add<Button>(name, rect, "top_left", parent, layer);
    b->on_click.push_back(call("Clicked"));
    b->on_hold.push_back(call("Hold"));
    return b;
  }
  // Wakes everything made so far. An element added later is not covered and has to be brought to
  // life on its own, as some tests do.
  void live() { e.world().bring_to_life(created); }

  // One UI frame: the events, then layout and interaction as the renderer runs them.
  void frame(const std::vector<SDL_Event>& events, float w = 1280, float h = 720) {
    // The events go in first, so a press and release passed together fall into one frame. The
    // layout is rebuilt before the interaction uses it, and it stays in the member because the
    // focus is looked up in it after the frame.
    for (auto& ev : events) input.process_event(ev);
    input.begin_frame(w, h);
    layout = UiLayout::build(e.world(), w, h);
    interaction.apply(layout, input);
  }
  // Empties the log while returning it, so each check sees just the calls made since the one
  // before.
  std::vector<std::string> take() { return std::exchange(rec->log, {}); }

  Engine e;
  ObjectRef recorder;
  Recorder* rec = nullptr;
  std::vector<ObjectRef> created;
  UiInput input;
  UiInteraction interaction;
  UiLayout layout;
};

using Log = std::vector<std::string>;

// ---------------------------------------------------------------- layout

TEST(UiLayoutFit, CanvasScalesUniformlyAndCentres) {
  // The scale is the smaller of width/1280 and height/720, and the rest is split evenly. For
  // 800x600 that is min(0.625, 0.833) = 0.625, a picture 450 high and (600 - 450) / 2 = 75 above
  // it. For 2400x1080 it is 1.5, a width of 1920 and 240 on the left.
  struct Case {
    float w, h, scale, ox, oy;
  } cases[] = {
      {1280, 720, 1, 0, 0},
      {1920, 1080, 1.5f, 0, 0},
      {800, 600, 0.625f, 0, 75},     // taller: bars above and below
      {2400, 1080, 1.5f, 240, 0},    // a wide phone: bars left and right
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    CanvasFit f = CanvasFit::for_window(c.w, c.h);
    EXPECT_FLOAT_EQ(f.scale, c.scale);
    EXPECT_FLOAT_EQ(f.offset_x, c.ox);
    EXPECT_FLOAT_EQ(f.offset_y, c.oy);
    // The canvas corners land on the fitted area's corners.
    ScreenRect whole = f.to_window({0, 0, kCanvasWidth, kCanvasHeight});
    // The far edges stop short of the window by the same offset as the near ones, which proves
    // that the bars are equal on both sides.
    EXPECT_FLOAT_EQ(whole.x + whole.w, c.w - c.ox);
    EXPECT_FLOAT_EQ(whole.y + whole.h, c.h - c.oy);
  }
}

TEST(UiLayoutAnchors, EachAnchorMeasuresFromItsPointOfTheParent) {
  const ScreenRect parent{100, 50, 1000, 600};
  // Offsets point inward from an edge and right or down from a middle. At the right edge x = 1100
  // - 20 - 200 = 880; in the middle x = 100 + 500 + 20 - 100 = 520, because the rect is centred
  // before the offset is added.
  const UiRect r{20, 10, 200, 80};
  struct Case {
    const char* anchor;
    ScreenRect want;
  } cases[] = {
      {"top_left", {120, 60, 200, 80}},
      {"top", {100 + 500 + 20 - 100, 60, 200, 80}},
      {"top_right", {1100 - 20 - 200, 60, 200, 80}},
      {"left", {120, 50 + 300 + 10 - 40, 200, 80}},
      {"center", {520, 320, 200, 80}},
      {"right", {880, 320, 200, 80}},
      {"bottom_left", {120, 650 - 10 - 80, 200, 80}},
      {"bottom", {520, 560, 200, 80}},
      {"bottom_right", {880, 560, 200, 80}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.anchor);
    auto a = parse_anchor(c.anchor);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(place_rect(r, *a, parent), c.want);
  }
  // Parsing refuses an unknown name instead of guessing. The fallback to top_left belongs to the
  // element's placement, which the next test shows.
  EXPECT_FALSE(parse_anchor("middle").has_value());
  EXPECT_FALSE(parse_anchor("").has_value());
}

TEST_F(UiScene, NestedRectsFollowTheirParentsThroughObjectsWithoutUi) {
  Image* panel = add<Image>("Panel", {0, 0, 600, 400}, "center");
  ObjectRef group = empty_object("Group", panel->object_ref());  // no UI element: passes through
  Button* ok = add<Button>("Ok", {10, 10, 100, 40}, "bottom_right", group);
  Text* caption = add<Text>("Caption", {5, 5, 80, 20}, "top_left", ok->object_ref());
  Text* odd = add<Text>("Odd", {30, 40, 10, 10}, "somewhere");  // unknown: read as top_left
  live();

  EXPECT_EQ(parent_ui_element(*ok), panel);
  EXPECT_EQ(parent_ui_element(*caption), ok);
  // The panel is centred: (1280 - 600) / 2 = 340 and (720 - 400) / 2 = 160. The button counts back
  // from the panel's lower right corner at (940, 560): 940 - 10 - 100 = 830 and 560 - 10 - 40 =
  // 510. The caption adds 5 to each.
  EXPECT_EQ(canvas_rect(*panel), (ScreenRect{340, 160, 600, 400}));
  EXPECT_EQ(canvas_rect(*ok), (ScreenRect{830, 510, 100, 40}));
  EXPECT_EQ(canvas_rect(*caption), (ScreenRect{835, 515, 80, 20}));
  EXPECT_EQ(canvas_rect(*odd), (ScreenRect{30, 40, 10, 10}));

  // The window rect is the canvas rect times the scale plus the bars. At 800x600 the button's x is
  // 830 * 0.625 = 518.75, and its y is 510 * 0.625 = 318.75 below a bar of 75.
  struct Case {
    float w, h;
    ScreenRect want;
  } cases[] = {
      {1280, 720, {830, 510, 100, 40}},
      {1920, 1080, {1245, 765, 150, 60}},
      {800, 600, {518.75f, 75 + 318.75f, 62.5f, 25}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    UiLayout l = UiLayout::build(e.world(), c.w, c.h);
    // The item belongs to the layout built just above and may be used only while that layout
    // exists.
    const UiItem* item = l.find(ok);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->rect.x, c.want.x, 1e-3);
    EXPECT_NEAR(item->rect.y, c.want.y, 1e-3);
    EXPECT_NEAR(item->rect.w, c.want.w, 1e-3);
    EXPECT_NEAR(item->rect.h, c.want.h, 1e-3);
  }
}

TEST_F(UiScene, DrawOrderIsLayerThenSceneOrderAndSkipsHiddenElements) {
  Image* back = add<Image>("Back", {0, 0, 100, 100}, "top_left", {}, 1);
  Text* front = add<Text>("Front", {0, 0, 100, 100}, "top_left", {}, 5);
  Image* under = add<Image>("Under", {0, 0, 100, 100});
  Image* hidden = add<Image>("Hidden", {0, 0, 100, 100});
  // Its layer of 9 would put it above everything else, so its absence shows that a hidden parent
  // hides its children whatever their layer.
  Text* child_of_hidden = add<Text>("Child", {0, 0, 10, 10}, "top_left", hidden->object_ref(), 9);
  Image* disabled = add<Image>("Disabled", {0, 0, 100, 100});
  live();
  // Two ways of being hidden are covered: here the whole object is switched off, and below just
  // the component.
  hidden->game_object().set_active(false);
  disabled->set_enabled(false);

  UiLayout l = UiLayout::build(e.world(), 1280, 720);
  std::vector<UiElement*> order;
  for (auto& it : l.items()) order.push_back(it.element);
  // Under was created after Back and Front but has layer 0, so it is drawn first; the layer
  // outranks the order of creation.
  EXPECT_EQ(order, (std::vector<UiElement*>{under, back, front}));
  EXPECT_EQ(l.find(child_of_hidden), nullptr);
}

TEST_F(UiScene, TheTopmostButtonOrPanelTakesThePress) {
  Button* low = button("Low", {100, 100, 200, 100});
  Button* high = button("High", {150, 120, 200, 100}, 1);
  button("First", {500, 100, 100, 100});
  Button* second = button("Second", {500, 100, 100, 100});
  Image* panel = add<Image>("Panel", {700, 100, 300, 300}, "top_left", {}, 3);
  // How opaque an image is decides whether it stops a press: this panel with alpha 0.8 does, the
  // haze with 0.3 does not, though both lie on layer 3 above a button.
  panel->color = {0.1f, 0.1f, 0.1f, 0.8f};
  Button* under_panel = button("UnderPanel", {750, 150, 100, 50});
  Image* haze = add<Image>("Haze", {100, 400, 300, 200}, "top_left", {}, 3);
  haze->color = {1, 1, 1, 0.3f};
  Button* under_haze = button("UnderHaze", {120, 420, 100, 50});
  add<Text>("Caption", {120, 420, 100, 50}, "top_left", {}, 4);
  Button* with_icon = button("WithIcon", {1000, 500, 120, 120});
  Image* icon = add<Image>("Icon", {10, 10, 100, 100}, "top_left", with_icon->object_ref());
  live();
  UiLayout l = UiLayout::build(e.world(), 1280, 720);

  // The hit test gives two answers: top is the uppermost element at the point, handler the one
  // that takes the press. Over the panel top is set and handler is null, which means the press is
  // swallowed and does not fall through to the scene below.
  auto handler = [&](float x, float y) -> UiElement* {
    const UiItem* h = l.hit_test(x, y).handler;
    return h ? h->element : nullptr;
  };
  // Low covers x 100 to 300 and y 100 to 200, High x 150 to 350 and y 120 to 220, so (120, 110)
  // lies in Low alone and (200, 150) in both.
  EXPECT_EQ(handler(120, 110), low);                 // only the low one there
  EXPECT_EQ(handler(200, 150), high);                // overlap: the higher layer
  EXPECT_EQ(handler(550, 150), second);             // same layer: the later one in scene order
  EXPECT_EQ(handler(800, 175), nullptr);             // a panel covers the button
  EXPECT_EQ(l.hit_test(800, 175).top->element, panel);
  EXPECT_EQ(handler(150, 440), under_haze);          // a faint image and a text let it through
  EXPECT_EQ(handler(1060, 560), with_icon);          // the icon hands it to its button
  // The icon is a child of the button. It is still the topmost element, but the press climbs from
  // it to its parent, so a picture on a button does not block it.
  EXPECT_EQ(l.hit_test(1060, 560).top->element, icon);
  EXPECT_EQ(l.hit_test(5, 5).top, nullptr);
  (void)under_panel;
}

// ---------------------------------------------------------------- presses

TEST_F(UiScene, PressAndReleaseInsideHoldsThenClicks) {
  button("Go", {100, 100, 200, 80});
  live();
  frame({mouse_button(true, 150, 130)});
  EXPECT_EQ(take(), (Log{"hold:on"}));
  frame({mouse_motion(160, 140)});
  EXPECT_EQ(take(), Log{});
  frame({mouse_button(false, 160, 140)});
  // The hold ends before the click is reported, so an operation run by the click already finds the
  // button let go.
  EXPECT_EQ(take(), (Log{"hold:off", "click"}));

  // Both in one frame still make a click; lifted outside: a hold, no click.
  frame({mouse_button(true, 150, 130), mouse_button(false, 150, 130)});
  EXPECT_EQ(take(), (Log{"hold:on", "hold:off", "click"}));
  // The pointer leaves before the button is released, and the frame keeps that order. What counts
  // for a click is where the contact ends, not where it began.
  frame({mouse_button(true, 150, 130), mouse_motion(600, 600), mouse_button(false, 600, 600)});
  EXPECT_EQ(take(), (Log{"hold:on", "hold:off"}));
}

TEST_F(UiScene, ButtonsThatDoNotAcceptPressesGetNothing) {
  Button* off = button("Off", {100, 100, 200, 80});
  off->interactable = false;
  Button* hidden = button("Hidden", {400, 100, 200, 80});
  Button* under_hidden = button("UnderHidden", {400, 100, 200, 80});
  under_hidden->on_click = {call("Changed")};  // tells it apart
  under_hidden->on_hold.clear();
  Button* covered = button("Covered", {700, 100, 200, 80});
  // The panel spans x 650 to 1050 and y 50 to 350, so it covers the whole button at (700, 100). It
  // has no operation of its own, and the press is lost.
  add<Image>("Panel", {650, 50, 400, 300}, "top_left", {}, 2)->color = {0, 0, 0, 0.9f};
  live();
  hidden->game_object().set_active(false);

  frame({mouse_button(true, 150, 130), mouse_button(false, 150, 130)});
  EXPECT_EQ(take(), Log{});
  frame({mouse_button(true, 750, 130), mouse_button(false, 750, 130)});
  EXPECT_EQ(take(), Log{});
  // The hidden button is not there at all: the one below it gets the click.
  frame({mouse_button(true, 450, 130), mouse_button(false, 450, 130)});
  EXPECT_EQ(take(), (Log{"changed"}));
  (void)covered;

  // A button turned off while held lets go, and lifting then does not click.
  Button* b = button("Late", {100, 400, 200, 80});
  // This button was added after live(), so it is woken alone.
  e.world().bring_to_life({created.back()});
  frame({mouse_button(true, 150, 430)});
  EXPECT_EQ(take(), (Log{"hold:on"}));
  b->game_object().set_active(false);
  // No frame has run since the object was switched off, so the release comes from the switching
  // itself. Whatever the button was holding does not stay on until the next frame.
  EXPECT_EQ(take(), (Log{"hold:off"}));
  frame({mouse_button(false, 150, 430)});
  // The contact was still down when its button went away, and lifting it must not reach anything.
  EXPECT_EQ(take(), Log{});
}

TEST_F(UiScene, TwoFingersOnOneButtonMakeOneHold) {
  button("Lift", {100, 100, 200, 200});
  live();
  frame({finger(SDL_FINGERDOWN, 1, 150, 150)});
  frame({finger(SDL_FINGERDOWN, 2, 250, 250)});
  // The hold belongs to the button, not to a finger: the second contact starts no new one, the
  // first lift leaves one finger on it, and the last lift ends the hold and clicks.
  EXPECT_EQ(take(), (Log{"hold:on"}));
  frame({finger(SDL_FINGERUP, 1, 150, 150)});
  EXPECT_EQ(take(), Log{});
  frame({finger(SDL_FINGERUP, 2, 250, 250)});
  EXPECT_EQ(take(), (Log{"hold:off", "click"}));
}

TEST_F(UiScene, KeysPressTheTopmostButtonBoundToThem) {
  Button* pause = button("Pause", {1100, 20, 100, 60});
  pause->key = "Escape";
  // Shares the key with Pause but lies on layer 2, so it gets the key as long as it can be
  // pressed. This is how a menu over the game takes Escape from the button beneath.
  Button* resume = button("Resume", {500, 300, 200, 80}, 2);
  resume->key = "escape";  // names compare without case
  resume->on_click = {call("Changed")};
  resume->on_hold.clear();
  Button* lift = button("Lift", {100, 600, 100, 60});
  lift->key = "R";
  live();

  frame({key(true, SDLK_r)});
  EXPECT_EQ(take(), (Log{"hold:on"}));
  frame({key(true, SDLK_r)});  // a repeat while held is no new press
  frame({key(false, SDLK_r)});
  EXPECT_EQ(take(), (Log{"hold:off", "click"}));

  frame({key(true, SDLK_ESCAPE), key(false, SDLK_ESCAPE)});
  EXPECT_EQ(take(), (Log{"changed"}));
  // With Resume gone the same key falls through to Pause, which logs the full sequence because its
  // on_hold was kept.
  resume->game_object().set_active(false);
  frame({key(true, SDLK_ESCAPE), key(false, SDLK_ESCAPE)});
  EXPECT_EQ(take(), (Log{"hold:on", "hold:off", "click"}));
  pause->interactable = false;
  frame({key(true, SDLK_ESCAPE), key(false, SDLK_ESCAPE)});
  EXPECT_EQ(take(), Log{});
}

TEST_F(UiScene, ArrowKeysWalkTheButtonsOfANavigableSceneAndReturnPressesTheFocus) {
  // Two rows of three: the middle one below is locked, a panel covers the last.
  std::vector<Button*> b;
  for (int i = 0; i < 6; ++i) {
    // The column is i % 3 and the row i / 3, so the buttons start at x 100, 300 and 500 and at y
    // 100 and 250. B4 has column 1 and row 1 and lands at (300, 250).
    b.push_back(button("B" + std::to_string(i), {100.0f + (i % 3) * 200, 100.0f + (i / 3) * 150, 160, 100}));
    b.back()->on_hold.clear();
  }
  b[2]->key = "Return";
  b[4]->interactable = false;
  b[3]->on_click = {call("Changed")};
  // Spans x 480 to 720 and y 230 to 370, which covers B5 at (500, 250) entirely and touches no
  // other button.
  Image* panel = add<Image>("Panel", {480, 230, 240, 140}, "top_left", {}, 1);
  panel->color = {0, 0, 0, 0.9f};
  live();
  auto focus = [&]() -> UiElement* {
    // The focus is resolved against the layout of the last frame, so a button missing from it
    // reads as no focus.
    const UiItem* f = interaction.focused(layout);
    return f ? f->element : nullptr;
  };
  auto tap = [&](SDL_Keycode k) { frame({key(true, k), key(false, k)}); };

  // Without a UiNavigation the arrows are not the UI's; Return is the bound button's.
  tap(SDLK_RIGHT);
  EXPECT_EQ(focus(), nullptr);
  tap(SDLK_RETURN);
  EXPECT_EQ(take(), (Log{"click"}));

  UiNavigation* nav = recorder.get()->add_component<UiNavigation>();
  tap(SDLK_DOWN);
  // The first arrow press only sets the focus. Down has no effect as a direction yet, otherwise
  // the focus would not be on B2.
  EXPECT_EQ(focus(), b[2]) << "the focus starts on the Return button";
  tap(SDLK_LEFT);
  EXPECT_EQ(focus(), b[1]);
  tap(SDLK_UP);
  EXPECT_EQ(focus(), b[1]) << "nothing above: the focus stays";
  tap(SDLK_DOWN);
  // Below B1 lies B4, which is locked, and to its right B5, which is covered. The search goes on
  // to B3, so the focus does not land on a button that could not be pressed.
  EXPECT_EQ(focus(), b[3]) << "the locked button below and the covered one are passed over";
  tap(SDLK_RIGHT);
  // Where Right leads from B3 is left open apart from the locked button. Left and Down then bring
  // the focus back to B3 for the checks that follow.
  EXPECT_NE(focus(), b[4]);
  tap(SDLK_LEFT);
  tap(SDLK_DOWN);
  EXPECT_EQ(focus(), b[3]);
  // Moving the focus about must not run any operation.
  EXPECT_EQ(take(), Log{});
  tap(SDLK_RETURN);
  EXPECT_EQ(take(), (Log{"changed"})) << "Return presses the focused button, not the bound one";

  // A focused button that goes away gives Return back to the bound button,
  // but not while a panel lies over that one.
  b[3]->game_object().set_active(false);
  tap(SDLK_RETURN);
  EXPECT_EQ(take(), (Log{"click"}));
  // Spans x 480 to 720 and y 80 to 220 and so lies over B2, the button bound to Return. A key
  // obeys the same covering rule as a pointer.
  Image* cover = add<Image>("Cover", {480, 80, 240, 140}, "top_left", {}, 1);
  cover->color = {0, 0, 0, 1};
  e.world().bring_to_life({cover->object_ref()});
  tap(SDLK_RETURN);
  EXPECT_EQ(take(), Log{});
  cover->game_object().set_active(false);
  nav->first = b[5]->object_ref();
  panel->game_object().set_active(false);
  b[3]->game_object().set_active(true);
  // A new interaction has forgotten the focus, so the next arrow counts as a first one and has to
  // take the scene's choice. B5 can serve as that because its panel was switched off just before.
  interaction = UiInteraction{};
  tap(SDLK_RIGHT);
  EXPECT_EQ(focus(), b[5]) << "the scene's first choice";
}

TEST_F(UiScene, SlidersFollowTheDragAndNotifyChanges) {
  Slider* s = add<Slider>("Volume", {100, 100, 440, 40});  // knob radius 20: track 120..520
  s->on_value_changed.push_back(call("Changed"));
  Slider* locked = add<Slider>("Locked", {100, 300, 440, 40});
  locked->interactable = false;
  locked->on_value_changed.push_back(call("Changed"));
  live();

  frame({mouse_button(true, 120, 120)});
  EXPECT_FLOAT_EQ(s->value(), 0);
  // Only a change of value is reported. The press lands on the start of the track, where the value
  // already is.
  EXPECT_EQ(take(), Log{});  // already at 0: no change to tell
  frame({mouse_motion(420, 120)});
  // The value is the share of the track behind the pointer: (420 - 120) / 400 = 0.75.
  EXPECT_FLOAT_EQ(s->value(), 0.75f);
  // The pointer is also far below the slider here. A drag keeps hold of its slider until release,
  // wherever it goes.
  frame({mouse_motion(900, 400), mouse_button(false, 900, 400)});  // beyond the end: clamped
  EXPECT_FLOAT_EQ(s->value(), 1);
  EXPECT_EQ(take(), (Log{"changed", "changed"}));

  frame({mouse_button(true, 320, 320), mouse_motion(500, 320), mouse_button(false, 500, 320)});
  EXPECT_FLOAT_EQ(locked->value(), 0);
  EXPECT_EQ(take(), Log{});
}

// ---------------------------------------------------------------- raw input

TEST_F(UiScene, EachContactCountsOnceAndLosingFocusLetsGo) {
  // The button fills the window, so any contact that is counted would show up as a hold.
  button("Hold", {0, 0, 1280, 720});
  live();
  // SDL's made-up mouse events for a touch are ignored: the finger itself counts.
  frame({mouse_button(true, 50, 50, SDL_TOUCH_MOUSEID), finger(SDL_FINGERDOWN, 7, 640, 360)});
  // One contact from two events: the derived mouse press at (50, 50) must not add a second
  // pointer. The size is asserted before the first entry is read, and its id is the finger's own.
  ASSERT_EQ(input.pointers().size(), 1u);
  EXPECT_EQ(input.pointers()[0].id, 7);
  EXPECT_FLOAT_EQ(input.pointers()[0].x, 640);
  EXPECT_FLOAT_EQ(input.pointers()[0].y, 360);
  // The interaction marks the pointer as taken by the scene. The driving controls leave such a
  // pointer alone, so a press on a button does not also steer.
  EXPECT_EQ(input.pointers()[0].owner, PointerOwner::SceneUi);
  EXPECT_EQ(take(), (Log{"hold:on"}));

  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  frame({lost});
  EXPECT_EQ(take(), (Log{"hold:off"}));  // let go, but no click
  frame({});
  // The list is checked after one more, empty frame, by which time the dropped contact must be
  // gone without a finger-up event.
  EXPECT_TRUE(input.pointers().empty());
}

// ---------------------------------------------------------------- driving controls

class Controls : public ::testing::Test {
 protected:
  // Runs the controls without a scene: events, begin_frame and then the update, in the order a
  // real frame needs. No scene UI claims the pointers here, so they all reach the controls unless
  // a test sets an owner.
  DriveInput step(InputMode mode, const std::vector<SDL_Event>& events, float dt = 1.0f / 60) {
    for (auto& ev : events) input.process_event(ev);
    input.begin_frame(1280, 720);
    return controls.update(input, mode, 1280, 720, dt, accel);
  }
  UiInput input;
  TouchControls controls;
  // Empty stands for a device without a sensor, and tilt steering then follows the mouse.
  std::optional<std::array<float, 3>> accel;
};

TEST_F(Controls, PedalsAndWheelWorkWithTwoFingersAtOnce) {
  DriveControlsLayout l = layout_drive_controls(InputMode::SteeringWheel, 1280, 720);
  const ControlCircle& w = l.wheel;
  float gx = l.gas.center_x(), gy = l.gas.center_y();
  // The finger stays at four fifths of the radius, well on the wheel. The factor 0.7071 used below
  // is the cosine of 45 degrees, so the quarter turn is made in two equal moves.
  float rim = w.r * 0.8f;
  // Gas with one finger; the other grabs the wheel at its top.
  step(InputMode::SteeringWheel, {finger(SDL_FINGERDOWN, 1, gx, gy), finger(SDL_FINGERDOWN, 2, w.cx, w.cy - rim)});
  // A quarter turn clockwise.
  DriveInput in = step(InputMode::SteeringWheel, {finger(SDL_FINGERMOTION, 2, w.cx + rim * 0.7071f, w.cy - rim * 0.7071f)});
  in = step(InputMode::SteeringWheel, {finger(SDL_FINGERMOTION, 2, w.cx + rim, w.cy)});
  EXPECT_FLOAT_EQ(in.throttle, 1);
  // Full steering takes 270 degrees of wheel, so a quarter turn gives 90 / 270, a third.
  EXPECT_NEAR(in.steer, 90.0f / 270.0f, 1e-3);
  EXPECT_NEAR(controls.wheel().degrees(), 90, 0.05);
  // On round past half a turn (bottom, then left): the angle keeps adding up to 270 and stops there.
  step(InputMode::SteeringWheel, {finger(SDL_FINGERMOTION, 2, w.cx, w.cy + rim)});
  in = step(InputMode::SteeringWheel, {finger(SDL_FINGERMOTION, 2, w.cx - rim, w.cy)});
  // The turn is summed from move to move: 90, 180 at the bottom, 270 on the left. An angle read
  // from the finger's position alone would jump back after half a turn. The next move would make
  // 360 and is held at 270.
  EXPECT_NEAR(in.steer, 1, 1e-3);
  in = step(InputMode::SteeringWheel, {finger(SDL_FINGERMOTION, 2, w.cx, w.cy - rim)});
  EXPECT_NEAR(in.steer, 1, 1e-3);
  EXPECT_FLOAT_EQ(in.throttle, 1);

  // Let go of the wheel: it springs back within half a second; the gas stays held.
  step(InputMode::SteeringWheel, {finger(SDL_FINGERUP, 2, w.cx, w.cy - rim)});
  float previous = controls.wheel().degrees();
  // Thirty steps of 1/60 s make the half second. The angle may not grow in any of them, so the
  // wheel returns without swinging, and it must end at exactly 0.
  for (int i = 0; i < 30; ++i) {
    in = step(InputMode::SteeringWheel, {});
    EXPECT_LE(controls.wheel().degrees(), previous);
    previous = controls.wheel().degrees();
  }
  EXPECT_FLOAT_EQ(in.steer, 0);
  EXPECT_FLOAT_EQ(in.throttle, 1);
  in = step(InputMode::SteeringWheel, {finger(SDL_FINGERUP, 1, gx, gy)});
  EXPECT_FLOAT_EQ(in.throttle, 0);
}

TEST_F(Controls, ButtonFingersSlideBetweenButtonsAndOthersAreIgnored) {
  DriveControlsLayout l = layout_drive_controls(InputMode::TouchButtons, 1280, 720);
  DriveInput in = step(InputMode::TouchButtons, {finger(SDL_FINGERDOWN, 1, l.left.center_x(), l.left.center_y()),
                                finger(SDL_FINGERDOWN, 2, l.gas.center_x(), l.gas.center_y())});
  // Left and gas are held by separate fingers and do not disturb each other. Throttle and brake
  // share one signed value, which is why the brake shows up below as -1.
  EXPECT_FLOAT_EQ(in.steer, -1);
  EXPECT_FLOAT_EQ(in.throttle, 1);
  // From the gas pedal over to the brake: a negative throttle (brakes, then reverses).
  in = step(InputMode::TouchButtons, {finger(SDL_FINGERMOTION, 2, l.brake.center_x(), l.brake.center_y())});
  EXPECT_FLOAT_EQ(in.throttle, -1);
  in = step(InputMode::TouchButtons, {finger(SDL_FINGERMOTION, 1, l.right.center_x(), l.right.center_y())});
  EXPECT_FLOAT_EQ(in.steer, 1);
  in = step(InputMode::TouchButtons, {finger(SDL_FINGERUP, 1, 0, 0), finger(SDL_FINGERUP, 2, 0, 0)});
  EXPECT_FLOAT_EQ(in.steer, 0);
  EXPECT_FLOAT_EQ(in.throttle, 0);

  // A finger that the scene's UI took, or one that went down elsewhere, presses nothing.
  for (auto& ev : {finger(SDL_FINGERDOWN, 3, l.gas.center_x(), l.gas.center_y())}) input.process_event(ev);
  input.begin_frame(1280, 720);
  // The owner is set between begin_frame and update, where the scene UI would claim the pointer in
  // a running game. That is why this case does not go through step().
  input.pointers()[0].owner = PointerOwner::SceneUi;
  in = controls.update(input, InputMode::TouchButtons, 1280, 720, 1.0f / 60, accel);
  EXPECT_FLOAT_EQ(in.throttle, 0);
  step(InputMode::TouchButtons, {finger(SDL_FINGERUP, 3, 0, 0), finger(SDL_FINGERDOWN, 4, 640, 300)});
  in = step(InputMode::TouchButtons, {finger(SDL_FINGERMOTION, 4, l.gas.center_x(), l.gas.center_y())});
  // This finger went down in the middle of the window. Sliding between controls is reserved for
  // fingers that started on one, so a swipe across the screen does not hit the gas.
  EXPECT_FLOAT_EQ(in.throttle, 0);

  // While an ad is up, nothing drives.
  step(InputMode::TouchButtons, {finger(SDL_FINGERUP, 4, 0, 0)});
  // Modal input stops the controls even for a finger that goes straight onto the pedal.
  input.set_modal(true);
  in = step(InputMode::TouchButtons, {finger(SDL_FINGERDOWN, 5, l.gas.center_x(), l.gas.center_y())});
  EXPECT_FLOAT_EQ(in.throttle, 0);
}

TEST_F(Controls, HandbrakeAndStick) {
  DriveControlsLayout l = layout_drive_controls(InputMode::Joystick, 1280, 720);
  // A rect of no width marks a control that this mode does not have.
  EXPECT_EQ(l.gas.w, 0);  // the stick drives; no pedals
  const ControlCircle& s = l.stick;
  DriveInput in = step(InputMode::Joystick, {finger(SDL_FINGERDOWN, 1, s.cx, s.cy),
                                finger(SDL_FINGERDOWN, 2, l.handbrake.center_x(), l.handbrake.center_y())});
  EXPECT_TRUE(in.handbrake);
  EXPECT_FLOAT_EQ(in.throttle, 0);
  in = step(InputMode::Joystick, {finger(SDL_FINGERMOTION, 1, s.cx + s.r, s.cy - s.r * 2)});  // up and right, past the rim
  // The finger is at (r, -2r). Pulled back to the rim in the same direction that is about (0.447,
  // -0.894), hence a throttle above 0.8 and steering above 0.3. The bounds leave room for the dead
  // zone.
  EXPECT_GT(in.throttle, 0.8f);
  EXPECT_GT(in.steer, 0.3f);
  in = step(InputMode::Joystick, {finger(SDL_FINGERMOTION, 1, s.cx, s.cy + s.r)});  // pulled back
  EXPECT_FLOAT_EQ(in.throttle, -1);
  in = step(InputMode::Joystick, {finger(SDL_FINGERUP, 1, 0, 0), finger(SDL_FINGERUP, 2, 0, 0)});
  EXPECT_FALSE(in.handbrake);
  EXPECT_FLOAT_EQ(in.throttle, 0);
  // Letting go must also bring the drawn knob back to the middle, not just the input.
  EXPECT_FLOAT_EQ(controls.stick().knob_x, 0);
}

// The radius is 100 and y grows downward, so pushing up is a negative dy. Here throttle and brake
// are separate values. The offset (8, -8) is about 11 long, a tenth of the radius, and still
// counts as rest.
TEST(StickReading, MapsOffsetsToSteerThrottleAndBrake) {
  struct Case {
    float dx, dy, steer, throttle, brake;
  } cases[] = {
      {0, -100, 0, 1, 0},     // full up
      {0, 100, 0, 0, 1},      // full down
      {100, 0, 1, 0, 0},      // full right
      {-300, 0, -1, 0, 0},    // beyond the rim: clamped
      {8, -8, 0, 0, 0},       // inside the dead zone
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    StickReading r = stick_reading(c.dx, c.dy, 100);
    EXPECT_NEAR(r.steer, c.steer, 1e-4);
    EXPECT_NEAR(r.throttle, c.throttle, 1e-4);
    EXPECT_NEAR(r.brake, c.brake, 1e-4);
  }
}

TEST_F(Controls, TiltFollowsTheSensorOrTheMouseFromTheCalibratedCentre) {
  const float g = 9.81f;
  EXPECT_NEAR(device_roll_degrees(0, g), 0, 1e-4);
  EXPECT_NEAR(device_roll_degrees(-g, 0), 90, 1e-4);  // turned a quarter clockwise
  // Thirty degrees from the centre is full steering: (105 - 90) / 30 = 0.5. Across the seam -170
  // means 190, so the difference is 20 and the result 0.667, not a full turn the other way. Sixty
  // degrees is clamped to 1.
  EXPECT_NEAR(tilt_steer(105, 90), 0.5f, 1e-4);
  EXPECT_NEAR(tilt_steer(-170, 170), 0.6667f, 1e-3);  // across the +-180 seam
  EXPECT_FLOAT_EQ(tilt_steer(150, 90), 1);

  // With a sensor: the first reading is straight; calibrate takes the current roll.
  float c15 = std::cos(15 * kDegToRad), s15 = std::sin(15 * kDegToRad);
  // The first reading becomes the centre, so a device that is already tilted when driving begins
  // does not pull to one side.
  accel = std::array<float, 3>{-g, 0, 0};  // held in landscape
  EXPECT_NEAR(step(InputMode::Tilt, {}).steer, 0, 1e-4);
  accel = std::array<float, 3>{-g * c15, -g * s15, 0};  // 15 degrees further clockwise
  EXPECT_NEAR(step(InputMode::Tilt, {}).steer, 0.5f, 1e-3);
  DriveControlsLayout l = layout_drive_controls(InputMode::Tilt, 1280, 720);
  step(InputMode::Tilt, {finger(SDL_FINGERDOWN, 1, l.calibrate.center_x(), l.calibrate.center_y())});
  // The press and the lift are separate steps. Afterwards the roll of 105 degrees is the new
  // centre, and the same sensor reading that gave 0.5 gives 0.
  EXPECT_NEAR(step(InputMode::Tilt, {finger(SDL_FINGERUP, 1, l.calibrate.center_x(), l.calibrate.center_y())}).steer, 0, 1e-4);

  // Without one: the mouse, from the middle until calibrated by a drag off the button.
  accel.reset();
  // The mouse is 160 pixels right of the middle and gives half steering, so 320 pixels, a quarter
  // of the window, is full.
  EXPECT_NEAR(step(InputMode::Tilt, {mouse_motion(640 + 160, 300)}).steer, 0.5f, 1e-4);
  step(InputMode::Tilt, {mouse_button(true, l.calibrate.center_x(), l.calibrate.center_y())});
  step(InputMode::Tilt, {mouse_motion(400, 300), mouse_button(false, 400, 300)});
  // The drag ended at x = 400, which became the centre: 320 lies 80 pixels to its left, and -80 /
  // 320 = -0.25. With the mouse the centre is taken where it is released, since pressing the
  // button moves the pointer away from where the driver steers.
  EXPECT_NEAR(step(InputMode::Tilt, {mouse_motion(400 - 80, 300)}).steer, -0.25f, 1e-4);
}

// ---------------------------------------------------------------- speed dial

TEST(SpeedDial, EachVehicleHasAFixedRangeTheNeedleStopsAtAndLabelsThatDoNotCrowd) {
  // The range is set above the top speed so the needle has room: 45 gives 60 and 190 gives 200.
  // Wider ranges get wider label steps. A speed of 0 or one that is not a number falls back to 60.
  struct Case {
    float top_speed;
    int max, label_step;
  } cases[] = {
      {45, 60, 20},  // dump truck, trailer truck
      {25, 40, 20},  // wheel loader
      {0, 60, 20},   // unknown
      {std::nanf(""), 60, 20},
      {190, 200, 40},
      {5000, 1020, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top_speed);
    game::DialScale d = game::dial_scale(c.top_speed);
    EXPECT_EQ(d.max_kmh, c.max);
    EXPECT_EQ(d.label_step, c.label_step);
    // Counts the labels including the one at 0: 60 / 20 + 1 = 4, 200 / 40 + 1 = 6, and 1020 / 180
    // + 1 = 6 in whole numbers.
    EXPECT_LE(d.max_kmh / d.label_step + 1, 7) << "at most seven numbers round the dial";
  }
  game::DialScale truck = game::dial_scale(45);
  // 30 of 60 is the middle. Reversing shows the same place, since the dial reads the speed without
  // its sign.
  EXPECT_FLOAT_EQ(truck.fraction(30), 0.5f);
  EXPECT_FLOAT_EQ(truck.fraction(-30), 0.5f);
  EXPECT_FLOAT_EQ(truck.fraction(349), 1) << "falling off the world: pinned at the end, the range stays";
  // A speed that is not a number must still give the needle a place to point to.
  EXPECT_FLOAT_EQ(truck.fraction(std::nanf("")), 0);
}

// ---------------------------------------------------------------- drawing

struct Rgb {
  int r, g, b;
};

class Frame {
 public:
  // Copies the picture out of OpenGL when it is constructed, so it has to be made after the
  // drawing and before the next clear, with the context current. Later drawing does not change it.
  Frame(int w, int h) : w_(w), h_(h), rgba_(static_cast<size_t>(w) * h * 4) {
    // Rows are read without padding, as the offsets in at() assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
  }
  // Row 0 is the top, as on screen.
  Rgb at(int x, int y) const {
    // OpenGL delivers the bottom row first, so the row is counted from the other end: in a picture
    // 720 high, y = 0 reads row 719.
    const uint8_t* p = &rgba_[(static_cast<size_t>(h_ - 1 - y) * w_ + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Pixels outside the picture are skipped, so a rect may hang over the edge. The corners are cut
  // to whole pixels.
  int count_in(const ScreenRect& r, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
        if (x >= 0 && y >= 0 && x < w_ && y < h_ && pred(at(x, y))) ++n;
    return n;
  }
  std::string save(const std::string& name) const {
    const char* dir = std::getenv("SITEDRIVE_SHOT_DIR");
    fs::path d = dir ? fs::path(dir) : fs::temp_directory_path() / "sitedrive-ui";
    fs::create_directories(d);
    std::string path = (d / name).string();
    // The buffer starts with the bottom row and a PNG with the top one, so the writer has to turn
    // it over.
    stbi_flip_vertically_on_write(1);
    stbi_write_png(path.c_str(), w_, h_, 4, rgba_.data(), w_ * 4);
    return path;
  }

 private:
  int w_, h_;
  std::vector<uint8_t> rgba_;
};

// The largest difference in a single channel, so a limit of 12 means that none of the three may be
// off by more than 12.
int distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

class UiWindow : public UiScene {
 protected:
  static constexpr int kW = 1280, kH = 720;
  void SetUp() override {
    UiScene::SetUp();
    // Skipping here leaves out the test body, but TearDown still runs. That is why it checks the
    // window and the context for null before it releases them.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_GL_ResetAttributes();
    // The attributes apply to windows and contexts created afterwards, so they must come before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("ui test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    gl = SDL_GL_CreateContext(window);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    ASSERT_TRUE(ui.init(window, gl, std::string(SITEDRIVE_SOURCE_DIR) + "/assets"));
    // The overlays are handed over by address. They are members of the fixture and still exist
    // when TearDown shuts the UI down.
    for (UiOverlay* o : std::initializer_list<UiOverlay*>{&controls, &hud_overlay, &ad}) ui.add_overlay(o);
  }
  void TearDown() override {
    // The UI goes first because its OpenGL objects need the context, then the context, then the
    // window it was made for.
    ui.shutdown();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (window) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // One windowed frame: SDL's queue to the UI, a clear "sky", the scene UI, then
  // the overlays: the driving controls in `mode` and the HUD (when given a state)
  // and the ad (when asked to show one). Returns what was drawn.
  struct Drawn {
    DriveInput touch;
    bool ad_closed = false;
  };
  Drawn draw(const DriveHudState* state = nullptr, bool show_ad = false, bool ad_can_close = false) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) ui.process_event(ev);
    glViewport(0, 0, kW, kH);
    glClearColor(sky.r / 255.0f, sky.g / 255.0f, sky.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The controls and the HUD fetch these two through the lambdas they were built with, so they
    // must be set before the overlays are drawn. Without a state the test counts as not driving,
    // and no driving controls appear.
    hud_state = state ? *state : DriveHudState{};
    driving = state != nullptr;
    if (show_ad && !ads.showing()) {
      // An ad is granted only after the first stretch of play, so the clock is moved on before
      // asking. While one is showing this is left out, so later frames continue with the same ad.
      ads.tick(platform::HouseAds::first_ad_after_seconds);  // past the first minute of play
      ads.request_interstitial();
    }
    // The whole countdown passes before the frame begins, so a close press already in the queue
    // finds the ad ready to close.
    if (show_ad && ad_can_close) ad.tick(platform::HouseAds::countdown_seconds);
    ui.begin_frame();
    ui.draw_scene_ui(e, kW, kH);
    ui.draw_overlays(kW, kH);
    ui.end_frame();
    // The ad counts as closed when it was asked for and is no longer showing at the end of the
    // frame.
    return {controls.touch_input(), show_ad && !ads.showing()};
  }
  void push(const SDL_Event& ev) {
    SDL_Event copy = ev;
    // SDL events are a union, and mouse button, motion and key events keep the window id at the
    // same place. Writing it through button therefore serves all the kinds pushed here.
    copy.button.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&copy);
  }
  // Only queues the events; they take effect at the next draw(), all in one frame.
  void click(float x, float y) {
    push(mouse_motion(x, y));
    push(mouse_button(true, x, y));
    push(mouse_button(false, x, y));
  }

  InputMode mode = InputMode::TouchButtons;
  bool driving = false;
  DriveHudState hud_state;
  platform::HouseAds ads;
  // Giving no mode means that nobody is driving. The lambda reads the members on each call, so a
  // test can change mode between two frames.
  OnScreenControls controls{[this]() -> std::optional<InputMode> { return driving ? std::optional(mode) : std::nullopt; },
                            nullptr};
  game::DrivingHud hud_overlay{[this] { return hud_state; }};
  // Refers to ads, which therefore has to be declared before it.
  platform::HouseAdOverlay ad{ads};
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  UiRenderer ui;
  Rgb sky{90, 140, 190};
};

TEST_F(UiWindow, DrawsTheSceneUiAndTheDrivingHudAndClicksReachTheirOperation) {
  Image* panel = add<Image>("Panel", {0, -40, 720, 420}, "center");
  panel->color = {0.10f, 0.11f, 0.14f, 0.92f};
  Text* title = add<Text>("Title", {0, 30, 640, 70}, "top", panel->object_ref());
  title->text = "Level complete!";
  title->font_size = 48;
  title->color = {1, 0.85f, 0.2f, 1};
  Button* next = add<Button>("Next", {60, 40, 260, 80}, "bottom_left", panel->object_ref());
  next->color = {0.90f, 0.45f, 0.10f, 1};
  next->label = "Next";
  next->on_click.push_back(call("Clicked"));
  Button* off = add<Button>("Retry", {60, 40, 260, 80}, "bottom_right", panel->object_ref());
  off->label = "Retry";
  off->color = {0.90f, 0.45f, 0.10f, 1};
  off->interactable = false;
  Slider* volume = add<Slider>("Volume", {0, 10, 520, 44}, "center", panel->object_ref());
  // Sets the starting value without calling anything, so the log holds only what the test itself
  // causes.
  volume->set_value_without_notify(0.4f);
  live();

  DriveHudState hud;
  hud.visible = true;
  mode = InputMode::TouchButtons;
  hud.speed_kmh = 27;
  hud.gear = 'D';
  hud.rpm01 = 0.55f;
  hud.hint = "Drive to the gravel pile";
  hud.map_targets = {{30, 40, hud_color(255, 200, 40)}, {-200, 10, hud_color(80, 200, 255)}};
  hud.map_self_yaw_deg = 30;

  draw(&hud);
  Frame shot(kW, kH);
  std::string path = shot.save("ui_scene_mode0.png");
  std::cout << "[ screenshot ] " << path << "\n";

  // The layout's items live until the next draw: keep their places, not them.
  ScreenRect title_rect, next_rect, off_rect;
  {
    const UiItem* t = ui.layout().find(title);
    const UiItem* b = ui.layout().find(next);
    const UiItem* r = ui.layout().find(off);
    ASSERT_TRUE(t && b && r);
    title_rect = t->rect;
    next_rect = b->rect;
    off_rect = r->rect;
  }
  // Blends the panel's colour at alpha 0.92 over the sky as the renderer should. For red that is
  // 0.10 * 0.92 * 255 + 90 * 0.08 = 30.7, so 31; the whole panel comes out as (31, 37, 48).
  auto over_sky = [&](float c, int s) { return static_cast<int>(std::lround((c * 0.92f * 255) + s * 0.08f)); };
  Rgb panel_rgb{over_sky(0.10f, sky.r), over_sky(0.11f, sky.g), over_sky(0.14f, sky.b)};
  int lit = shot.count_in(title_rect, [&](Rgb c) { return distance(c, panel_rgb) > 60; });
  // Glyphs cover part of their box. The two bounds catch a title that is missing and one drawn as
  // solid blocks, without depending on the exact shape of the letters.
  EXPECT_GT(lit, title_rect.w * title_rect.h * 0.04) << "the title's glyphs";
  EXPECT_LT(lit, title_rect.w * title_rect.h * 0.6) << "text, not a filled box";
  // Left of the label, the button shows its colour over the panel; the one that
  // cannot be used is greyer.
  Rgb face = shot.at(static_cast<int>(next_rect.x + 16), static_cast<int>(next_rect.center_y()));
  // The button's colour (0.90, 0.45, 0.10) in bytes is (230, 115, 26). The tolerance leaves room
  // for shading.
  EXPECT_LE(distance(face, {230, 115, 26}), 12) << face.r << "," << face.g << "," << face.b;
  Rgb dim = shot.at(static_cast<int>(off_rect.x + 16), static_cast<int>(off_rect.center_y()));
  EXPECT_GT(distance(dim, {230, 115, 26}), 40);
  // The gas pedal image sits in its corner; the sky shows between the controls.
  DriveControlsLayout l = layout_drive_controls(InputMode::TouchButtons, kW, kH);
  EXPECT_GT(shot.count_in(l.gas, [&](Rgb c) { return distance(c, sky) > 40; }), l.gas.w * l.gas.h * 0.3);
  EXPECT_LE(distance(shot.at(kW - 5, kH / 2), sky), 2);

  // A click at the button's centre reaches its operation, once.
  click(next_rect.center_x(), next_rect.center_y());
  draw(&hud);
  // No "hold" entries appear because this button was made with add and has only on_click filled.
  EXPECT_EQ(take(), (Log{"click"}));
  // The greyed button takes no click.
  click(off_rect.center_x(), off_rect.center_y());
  draw(&hud);
  EXPECT_EQ(take(), Log{});
  // Dragging the slider's knob to the track's right end.
  const UiItem* v = ui.layout().find(volume);
  // The place is taken from the last drawn layout, and all three events are queued before the next
  // draw replaces it. The drag ends 30 pixels past the slider, so the value has to stop at 1.
  push(mouse_button(true, v->rect.center_x(), v->rect.center_y()));
  push(mouse_motion(v->rect.x + v->rect.w + 30, v->rect.center_y()));
  push(mouse_button(false, v->rect.x + v->rect.w + 30, v->rect.center_y()));
  draw(&hud);
  EXPECT_FLOAT_EQ(volume->value(), 1);

  // Mode 2: the wheel, turned a quarter clockwise by the mouse, shows its red
  // top mark on the right.
  mode = InputMode::SteeringWheel;
  // Takes the panel and its buttons out of the way, so that the presses on the wheel are not
  // caught by the scene UI.
  panel->game_object().set_active(false);
  draw(&hud);
  DriveControlsLayout l2 = layout_drive_controls(InputMode::SteeringWheel, kW, kH);
  const ControlCircle& w = l2.wheel;
  float rim = w.r * 0.8f;
  push(mouse_button(true, w.cx, w.cy - rim));
  push(mouse_motion(w.cx + rim * 0.7071f, w.cy - rim * 0.7071f));
  push(mouse_motion(w.cx + rim, w.cy));
  Drawn d = draw(&hud);
  // A quarter turn out of 270 degrees, as in the test without a window, but with the mouse and
  // through SDL's queue.
  EXPECT_NEAR(d.touch.steer, 1.0f / 3, 0.02);
  Frame turned(kW, kH);
  path = turned.save("ui_hud_mode2.png");
  std::cout << "[ screenshot ] " << path << "\n";
  auto red = [](Rgb c) { return c.r > 170 && c.g < 110 && c.b < 100; };
  // Covers the outer quarter of the radius on the right, where the mark must be after the turn;
  // the next one covers the same strip at the top, where it must be gone. Checking both tells a
  // turned wheel from one with a second mark.
  ScreenRect right_rim{w.cx + w.r * 0.75f, w.cy - w.r * 0.2f, w.r * 0.25f, w.r * 0.4f};
  ScreenRect top_rim{w.cx - w.r * 0.2f, w.cy - w.r, w.r * 0.4f, w.r * 0.25f};
  EXPECT_GT(turned.count_in(right_rim, red), 10);
  EXPECT_EQ(turned.count_in(top_rim, red), 0);
  push(mouse_button(false, w.cx + rim, w.cy));
  draw(&hud);
}

TEST_F(UiWindow, AResizedWindowLetterboxesTheCanvasAndKeepsTextSharp) {
  // Fills the whole canvas with red, so the edge of the letterboxed area can be read from the
  // picture.
  Image* canvas = add<Image>("Canvas", {0, 0, 1280, 720});
  canvas->color = {0.8f, 0.1f, 0.1f, 1};
  Text* label = add<Text>("Label", {0, 0, 1280, 120}, "center");
  label->text = "SiteDrive";
  label->font_size = 64;
  label->color = {1, 1, 1, 1};
  live();
  // A first frame at full size makes the fonts for scale 1, so the smaller window really has to
  // change them. The second frame is written out below because draw() works with the fixed size.
  draw();
  SDL_SetWindowSize(window, 800, 600);  // fonts are rebuilt for the new scale
  SDL_Event ev{};
  while (SDL_PollEvent(&ev)) ui.process_event(ev);
  glViewport(0, 0, 800, 600);
  glClearColor(sky.r / 255.0f, sky.g / 255.0f, sky.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ui.begin_frame();
  ui.draw_scene_ui(e, 800, 600);
  ui.end_frame();
  Frame small(800, 600);
  std::cout << "[ screenshot ] " << small.save("ui_letterbox_800x600.png") << "\n";
  // 1280x720 at 0.625 is 800x450: bars of 75 above and below.
  EXPECT_LE(distance(small.at(400, 40), sky), 2);
  EXPECT_LE(distance(small.at(400, 560), sky), 2);
  // Red at 0.8 and 0.1 is (204, 26, 26) in bytes. The point (20, 100) is below the upper bar, and
  // x = 20 shows that there is no bar on the left.
  EXPECT_LE(distance(small.at(20, 100), {204, 26, 26}), 3);
  const UiItem* t = ui.layout().find(label);
  ASSERT_NE(t, nullptr);
  // The label is centred in the canvas at (720 - 120) / 2 = 300, which becomes 187.5 at this
  // scale, below the bar of 75.
  EXPECT_NEAR(t->rect.y, 75 + 300 * 0.625f, 0.01);
  int white = small.count_in(t->rect, [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; });
  EXPECT_GT(white, 300) << "the label's glyphs, drawn from the rebuilt font atlas";
}

TEST_F(UiWindow, TheKeyboardFocusIsDrawnAsAFrameAroundItsButton) {
  Button* one = button("One", {300, 300, 200, 100});
  Button* two = button("Two", {700, 300, 200, 100});
  recorder.get()->add_component<UiNavigation>();
  live();
  auto gold = [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 90; };
  // The frame is drawn outside the button, so the area counted reaches 6 pixels past each edge.
  auto ring = [&](const Button* b) {
    const UiItem* it = ui.layout().find(b);
    return it ? ScreenRect{it->rect.x - 6, it->rect.y - 6, it->rect.w + 12, it->rect.h + 12} : ScreenRect{};
  };
  draw();
  EXPECT_EQ(Frame(kW, kH).count_in(ring(one), gold), 0) << "no focus before the arrows are used";
  // The first press of Right gives the focus to a button and the second moves it, each in a frame
  // of its own.
  push(key(true, SDLK_RIGHT));
  push(key(false, SDLK_RIGHT));
  draw();
  push(key(true, SDLK_RIGHT));
  push(key(false, SDLK_RIGHT));
  draw();
  Frame shot(kW, kH);
  // The frame has to leave the first button completely; focus is shown on one button at a time.
  EXPECT_EQ(shot.count_in(ring(one), gold), 0);
  EXPECT_GT(shot.count_in(ring(two), gold), 400) << "the frame around the focused button";
}

TEST_F(UiWindow, TheHouseAdTakesEveryPressAndClosesOnceItMay) {
  // Covers the whole window, so any press the ad lets through would be logged.
  Button* under = button("Under", {0, 0, 1280, 720});
  live();
  draw(nullptr, true, false);
  Frame counting(kW, kH);
  std::cout << "[ screenshot ] " << counting.save("ui_house_ad.png") << "\n";
  ScreenRect close = platform::HouseAdOverlay::close_button_rect(kW, kH);
  // Too early: the close press does nothing, and nothing below gets it either.
  click(close.center_x(), close.center_y());
  EXPECT_FALSE(draw(nullptr, true, false).ad_closed);
  EXPECT_EQ(take(), Log{});
  click(close.center_x(), close.center_y());
  EXPECT_TRUE(draw(nullptr, true, true).ad_closed);
  // The press that closes the ad is used up by it and does not also reach the button below, in the
  // same frame or later.
  EXPECT_EQ(take(), Log{});
  // Gone: the scene's UI answers again.
  draw();
  click(640, 360);
  draw();
  EXPECT_EQ(take(), (Log{"hold:on", "hold:off", "click"}));
  (void)under;
}

}  // namespace
