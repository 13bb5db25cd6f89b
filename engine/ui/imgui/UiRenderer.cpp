/*
 * Draws the scene's UI and then the overlays into one full-window ImGui window, and passes SDL
 * events to both ImGui and the UI's own input. After init, a frame takes its events through
 * process_event, then needs begin_frame, draw_scene_ui, draw_overlays and end_frame in that order;
 * in_frame_ guards the drawing calls. draw_scene_ui stores the layout that item drawing, the focus
 * frame and wants_mouse all read. A null context_ means not started, and the entry points that
 * need ImGui return early on it.
 */
#include "engine/ui/imgui/UiRenderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/MapView.h"
#include "engine/render/gl/GlApi.h"
#include "engine/ui/Ui.h"
#include "engine/ui/imgui/MapDrawing.h"

namespace engine {
namespace {

// The renderer whose frame is open. It is cleared only by the renderer it points to, so one
// renderer ending its frame does not drop another's.
UiRenderer* g_current = nullptr;

// ImGui's shaders in the dialect of the context (GLES 3 on phones and in browsers).
const char* glsl_version() { return gl::is_desktop_gl() ? "#version 330 core" : "#version 300 es"; }

// A control that cannot be used: greyer and fainter.
Color dimmed(Color c) {
  // The weights add up to 1, so greys keep their shade and lose only opacity. Opaque pure red has
  // grey 0.3 and, moved 60% of the way there, becomes (0.58, 0.18, 0.18) with alpha 0.5.
  float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {c.r + (grey - c.r) * 0.6f, c.g + (grey - c.g) * 0.6f, c.b + (grey - c.b) * 0.6f, c.a * 0.5f};
}
// Moves each channel the fraction `by` of its way to 1, so a fraction up to 1 cannot overshoot:
// 0.2 lightened by 0.25 gives 0.4.
Color lighter(Color c, float by) { return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a}; }

// Any other word, including an empty one, reads as centred.
TextAlign align_of(const std::string& a) {
  if (a == "left") return TextAlign::Left;
  if (a == "right") return TextAlign::Right;
  return TextAlign::Center;
}

// Looks at the object and its direct children, not deeper. A Text counts even when its string is
// empty, so it still suppresses the button's built-in label.
bool has_own_text(const GameObject& o) {
  if (o.get_component<Text>()) return true;
  for (auto& c : o.children())
    if (GameObject* child = c.get(); child && child->get_component<Text>()) return true;
  return false;
}

// Shapes for Images without a texture.
void draw_wheel_shape(ImDrawList* dl, float cx, float cy, float r, ImU32 col) {
  // The ring's stroke runs from 0.74r to 0.96r, so it stays within the radius.
  dl->AddCircle(ImVec2(cx, cy), r * 0.85f, col, 0, r * 0.22f);
  dl->AddCircleFilled(ImVec2(cx, cy), r * 0.18f, col);
  // Spokes at 90, 210 and 330 degrees. The sine is subtracted because window y grows downwards,
  // which makes the first spoke point up.
  for (float a : {kPi * 0.5f, kPi * 7 / 6, kPi * 11 / 6})
    dl->AddLine(ImVec2(cx, cy), ImVec2(cx + std::cos(a) * r * 0.8f, cy - std::sin(a) * r * 0.8f), col, r * 0.14f);
}

void draw_arrow_shape(ImDrawList* dl, const ScreenRect& r, ImU32 col) {
  // Pointing up: a head over a shaft.
  float cx = r.center_x();
  dl->AddTriangleFilled(ImVec2(cx, r.y), ImVec2(r.x + r.w, r.y + r.h * 0.5f), ImVec2(r.x, r.y + r.h * 0.5f), col);
  // The shaft starts one pixel inside the head so that no seam shows between them.
  dl->AddRectFilled(ImVec2(cx - r.w * 0.18f, r.y + r.h * 0.5f - 1), ImVec2(cx + r.w * 0.18f, r.y + r.h), col);
}

}  // namespace

UiRenderer* UiRenderer::current() { return g_current; }

UiRenderer::UiRenderer() {
  // The callback captures this, so it is valid only while the renderer stays alive at the same
  // address.
  kit_.texture = [this](const std::string& name) { return texture(name); };
}

UiRenderer::~UiRenderer() { shutdown(); }

bool UiRenderer::init(SDL_Window* window, void* gl_context, const std::string& asset_dir) {
  // Starting again tears down the old context first, so init can be called for a new window.
  if (context_) shutdown();
  if (!window || !gl_context) {
    log_error("UI: no window or GL context to draw into");
    return false;
  }
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  // The backends start in the order SDL, then OpenGL. A failure undoes what has started in reverse
  // and leaves context_ null, so the other calls see a renderer that is not running.
  if (!ImGui_ImplSDL2_InitForOpenGL(window, gl_context)) {
    log_error("UI: the ImGui SDL2 backend did not start");
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init(glsl_version())) {
    log_error("UI: the ImGui OpenGL 3 backend did not start");
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    return false;
  }
  window_ = window;
  asset_dir_ = asset_dir;
  ui_textures_.set_asset_dir(asset_dir);
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  kit_.fonts = UiFonts{};
  // Fonts depend on the canvas scale and on drawable pixels per window unit: a 1280 wide window
  // with a 2560 wide drawable has density 2. A zero width falls back to 1.
  kit_.fonts.build(asset_dir, CanvasFit::for_window(static_cast<float>(w), static_cast<float>(h)).scale,
                   w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f);
  // The OpenGL backend makes its font texture in its first NewFrame, so until then begin_frame has
  // none to replace.
  device_ready_ = false;
  return true;
}

// Can be called repeatedly, and the destructor does so. The GL context must still be current,
// because the OpenGL backend deletes its GL objects here.
void UiRenderer::shutdown() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  // Closes a frame left open without rendering it, popping the same two style variables that
  // begin_frame pushed.
  if (in_frame_) {
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::EndFrame();
    in_frame_ = false;
  }
  if (g_current == this) g_current = nullptr;
  // Overlays let go while the ImGui context still exists. They stay in the list, so a later init
  // draws them again.
  for (UiOverlay* o : overlays_) o->release();
  ui_textures_.release();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  window_ = nullptr;
  layout_ = {};
}

// The UI's own textures take precedence over the optional texture_lookup. Zero means no texture,
// and draw_image then falls back to a plain shape.
unsigned UiRenderer::texture(const std::string& name) {
  if (name.empty()) return 0;
  if (unsigned own = ui_textures_.get(name)) return own;
  return texture_lookup ? texture_lookup(name) : 0;
}

void UiRenderer::process_event(const SDL_Event& event) {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
  input_.process_event(event);
}

void UiRenderer::begin_frame() {
  if (!context_ || in_frame_) return;
  ImGui::SetCurrentContext(context_);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  float scale = CanvasFit::for_window(static_cast<float>(w), static_cast<float>(h)).scale;
  float density = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
  unsigned before = kit_.fonts.generation();
  // Fonts are rebuilt before ImGui::NewFrame, since the atlas must not change during a frame. A
  // changed generation means the texture on the GPU is stale and has to be replaced as well.
  kit_.fonts.build(asset_dir_, scale, density);
  if (device_ready_ && kit_.fonts.generation() != before) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }

  // A hold whose release this UI never saw must not run on for ever.
  if (!scene_drawn_) interaction_.release_all();
  scene_drawn_ = false;
  // Modality is settled before the input's frame begins, so this frame's presses are handed out
  // under the right rule.
  input_.set_modal(any_modal());
  input_.begin_frame(static_cast<float>(w), static_cast<float>(h));

  // Both backends go before ImGui::NewFrame; the SDL one supplies the display size that sizes the
  // window below.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  device_ready_ = true;

  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  // Without padding or border the drawing area is the full window. These two pushes are matched by
  // PopStyleVar(2) in end_frame and shutdown.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // NoInputs keeps this full-window surface from capturing the mouse; presses on the scene UI are
  // decided by UiLayout::hit_test instead.
  ImGui::Begin("##sitedrive_ui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  in_frame_ = true;
  g_current = this;
}

// Builds the layout, applies the frame's events to it, then draws. Assigning layout_ replaces its
// items, so a UiItem pointer taken before either build must not be used after it.
void UiRenderer::draw_scene_ui(Engine& engine, int window_w, int window_h) {
  if (!in_frame_) {
    log_once(LogLevel::Warn, "ui-outside-frame", "UI: draw_scene_ui called outside begin_frame/end_frame");
    return;
  }
  ImVec2 d = display_size(window_w, window_h);
  layout_ = UiLayout::build(engine.world(), d.x, d.y);
  scene_drawn_ = true;
  // Under a modal overlay the scene UI is still laid out and drawn but gets no events. A frame
  // without events skips the second build.
  if (!input_.modal() && (!input_.pointer_events().empty() || !input_.key_events().empty())) {
    interaction_.apply(layout_, input_);
    // A click may have shown or hidden panels; draw what is true now.
    layout_ = UiLayout::build(engine.world(), d.x, d.y);
  }
  draw_items(layout_.fit().scale);
}

void UiRenderer::add_overlay(UiOverlay* overlay) {
  // Null and repeated pointers are ignored, so an overlay is drawn once per frame. The list does
  // not own them.
  if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void UiRenderer::remove_overlay(UiOverlay* overlay) { std::erase(overlays_, overlay); }

bool UiRenderer::any_modal() const {
  return std::any_of(overlays_.begin(), overlays_.end(), [](const UiOverlay* o) { return o->modal(); });
}

void UiRenderer::draw_overlays(int window_w, int window_h) {
  if (!in_frame_) {
    log_once(LogLevel::Warn, "overlay-outside-frame", "UI: overlays drawn outside begin_frame/end_frame");
    return;
  }
  // Later overlays draw over earlier ones. The loop walks overlays_ itself, so an overlay must not
  // be added or removed from inside draw.
  for (UiOverlay* o : overlays_) o->draw(*this, window_w, window_h);
}

void UiRenderer::draw_items(float scale) {
  // Items share one draw list and are sorted by layer, so a later item covers an earlier one.
  for (const UiItem& item : layout_.items()) {
    switch (item.kind) {
      case UiItemKind::Image: draw_image(item); break;
      case UiItemKind::Button: draw_button(item, scale); break;
      case UiItemKind::Slider: draw_slider(item, scale); break;
      case UiItemKind::Text: draw_text(item, scale); break;
    }
  }
}

void UiRenderer::draw_image(const UiItem& item) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto& img = *static_cast<const Image*>(item.element);
  // A MapView is also an Image, so it must be caught before the generic path. It is drawn without
  // the image's dimming, texture or shape.
  if (auto* map = dynamic_cast<const MapView*>(&img)) {
    draw_map(dl, map->engine().world(), *map, item.rect, [this](const std::string& n) { return texture(n); });
    return;
  }
  Color c = item.dimmed ? dimmed(img.color) : img.color;
  if (c.a <= 0) return;
  ImU32 col = to_imgui_color(c);
  const ScreenRect& r = item.rect;
  // With a texture, the image's colour acts as a tint and its shape is not used for drawing.
  if (unsigned tex = texture(img.texture)) {
    draw_texture(dl, tex, r, col);
    return;
  }
  // The shorter side sets the radius, so a round or wheel shape is not stretched: an 80x60 rect
  // gives 30.
  float radius = std::min(r.w, r.h) * 0.5f;
  if (img.shape == "round") dl->AddCircleFilled(ImVec2(r.center_x(), r.center_y()), radius, col, 0);
  else if (img.shape == "wheel") draw_wheel_shape(dl, r.center_x(), r.center_y(), radius, col);
  else if (img.shape == "arrow") draw_arrow_shape(dl, r, col);
  else dl->AddRectFilled(top_left(r), bottom_right(r), col);
}

void UiRenderer::draw_button(const UiItem& item, float scale) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto& b = *static_cast<const Button*>(item.element);
  const GameObject& o = b.game_object();
  const ScreenRect& r = item.rect;
  // Held can come from a pointer or key tracked by interaction_, or from the button's own state;
  // either one draws it pressed.
  bool held = interaction_.holding(&b) || b.held();
  // An Image on the button's own object is its face; else the button draws one.
  if (!o.get_component<Image>()) {
    Color c = b.color;
    if (held) c = lighter(c, 0.25f);
    if (item.dimmed) c = dimmed(c);
    // A fifth of the shorter side, capped at 16 canvas units: at scale 1 a 200x60 button gets 12,
    // and a 200x100 one gets 16 instead of 20.
    float rounding = std::min(std::min(r.w, r.h) * 0.2f, 16 * scale);
    dl->AddRectFilled(top_left(r), bottom_right(r), to_imgui_color(c), rounding);
    Color edge = lighter(c, 0.35f);
    edge.a = c.a;
    dl->AddRect(top_left(r), bottom_right(r), to_imgui_color(edge, 0.8f), rounding, 0, std::max(1.0f, 2 * scale));
  } else if (held) {
    // The face image belongs to another item, so the pressed look is a faint white veil. It shows
    // only where the face was drawn earlier, as with an Image that precedes the Button on its
    // object.
    dl->AddRectFilled(top_left(r), bottom_right(r), IM_COL32(255, 255, 255, 50), std::min(r.w, r.h) * 0.2f);
  }
  // The keyboard's focus: a bright frame just outside the button.
  if (const UiItem* f = interaction_.focused(layout_); f && f->element == &b) {
    float pad = 4 * scale;
    dl->AddRect(ImVec2(r.x - pad, r.y - pad), ImVec2(r.x + r.w + pad, r.y + r.h + pad), IM_COL32(255, 210, 40, 255),
                std::min(std::min(r.w, r.h) * 0.2f, 16 * scale) + pad, 0, std::max(2.0f, 4 * scale));
  }
  if (!b.label.empty() && !has_own_text(o)) {
    // The text follows the canvas scale but stays within the button's height: at scale 1 a height
    // of 40 gives 22, and a height of 60 is capped at 26.
    float px = std::min(26 * scale, r.h * 0.55f);
    Color tc = item.dimmed ? Color{0.75f, 0.75f, 0.75f, 0.6f} : Color{1, 1, 1, 1};
    ScreenRect box{r.x + 6 * scale, r.y, r.w - 12 * scale, r.h};
    draw_text_box(dl, kit_.fonts.pick(px, true), px, box, TextAlign::Center, to_imgui_color(tc), b.label);
  }
}

void UiRenderer::draw_slider(const UiItem& item, float scale) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto& s = *static_cast<const Slider*>(item.element);
  const ScreenRect& r = item.rect;
  // The knob's centre travels between points half a height in from the ends, so the knob does not
  // stick out. A 200x40 slider has knob 20 and span 160; a quarter of the way along, the centre is
  // at r.x + 20 + 40.
  float knob = r.h * 0.5f;
  float span = std::max(1.0f, r.w - 2 * knob);
  float range = s.max_value - s.min_value;
  // Equal limits would divide by zero, so the knob rests at the left end. Clamping keeps an
  // out-of-range value on the track.
  float t = range != 0 ? std::clamp((s.value() - s.min_value) / range, 0.0f, 1.0f) : 0.0f;
  float track_h = std::max(4 * scale, r.h * 0.28f);
  float cy = r.center_y();
  float x0 = r.x + knob, x1 = r.x + knob + span, xk = x0 + span * t;
  float a = item.dimmed ? 0.5f : 1.0f;
  dl->AddRectFilled(ImVec2(x0, cy - track_h / 2), ImVec2(x1, cy + track_h / 2), to_imgui_color({0.42f, 0.44f, 0.50f, 0.9f}, a),
                    track_h / 2);
  dl->AddRectFilled(ImVec2(x0, cy - track_h / 2), ImVec2(xk, cy + track_h / 2),
                    to_imgui_color(item.dimmed ? dimmed({0.98f, 0.66f, 0.1f, 1}) : Color{0.98f, 0.66f, 0.1f, 1}), track_h / 2);
  bool held = interaction_.holding(&s);
  // A held knob grows from 0.85 to 0.95 of its radius, still within the slider's height.
  dl->AddCircleFilled(ImVec2(xk, cy), knob * (held ? 0.95f : 0.85f), to_imgui_color({1, 1, 1, 1}, a), 0);
  dl->AddCircle(ImVec2(xk, cy), knob * (held ? 0.95f : 0.85f), to_imgui_color({0.2f, 0.2f, 0.25f, 1}, a), 0,
                std::max(1.0f, 2 * scale));
}

void UiRenderer::draw_text(const UiItem& item, float scale) {
  const auto& t = *static_cast<const Text*>(item.element);
  if (t.text.empty()) return;
  // Font sizes are in canvas units: size 30 at scale 1.5 becomes 45 window units.
  float px = t.font_size * scale;
  Color c = item.dimmed ? dimmed(t.color) : t.color;
  draw_text_box(ImGui::GetWindowDrawList(), kit_.fonts.pick(px, false), px, item.rect, align_of(t.align),
                to_imgui_color(c), t.text);
}

// Closes what begin_frame opened and renders it into the current GL context. Without an open frame
// it does nothing, so an early return from begin_frame needs no special handling by the caller.
void UiRenderer::end_frame() {
  if (!in_frame_) return;
  ImGui::SetCurrentContext(context_);
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  in_frame_ = false;
  if (g_current == this) g_current = nullptr;
}

// Tells whether the mouse belongs to the UI. ImGui's capture and modal overlays are checked first,
// then a press in progress, then what lies under the pointer. The caller's ImGui context is put
// back after the query.
bool UiRenderer::wants_mouse() const {
  if (!context_) return false;
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  bool imgui = ImGui::GetIO().WantCaptureMouse;
  ImGui::SetCurrentContext(before);
  if (imgui || any_modal()) return true;
  for (const Pointer& p : input_.pointers())
    if (p.id == kMousePointer && p.down && p.owner != PointerOwner::None) return true;
  // Until the mouse has been seen, its position says nothing about what it is over.
  if (!input_.mouse_seen()) return false;
  float x = input_.mouse_x(), y = input_.mouse_y();
  // Testing top and not handler makes a plain panel count as well, though it passes its press to
  // no control. The layout is the one stored by the last draw_scene_ui.
  if (layout_.hit_test(x, y).top) return true;
  return std::any_of(overlays_.begin(), overlays_.end(), [&](const UiOverlay* o) { return o->covers(x, y); });
}

}  // namespace engine
