#include "engine/app/WindowedRunner.h"
#include "engine/app/LoadFailureNotice.h"

#include <SDL.h>
#include "engine/render/gl/GlApi.h"
#include <btBulletDynamicsCommon.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "engine/app/FramePace.h"
#include "engine/app/host/Host.h"
#include "engine/audio/sdl/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/GpuPassTimer.h"
#include "engine/render/gl/RasteriserThreads.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/imgui/UiRenderer.h"

namespace engine {
namespace {

double now_seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

}  // namespace

struct WindowedRunner::Impl {
  Engine& engine;
  WindowHooks hooks;
  WindowConfig config;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GlRenderer renderer;
  std::unique_ptr<LoadFailureNotice> load_failure;  // on top of every other overlay; outlives the UI
  UiRenderer ui;
  SDL_Keycode pad_keys[SDL_CONTROLLER_BUTTON_MAX] = {};  // the key each controller button pressed last
  SDL_Keycode stick_key = SDLK_UNKNOWN;  // the key the right stick holds down
  std::unique_ptr<SdlAudioOutput> audio;
  SDL_GameController* pad = nullptr;
  bool open = false;
  bool quit = false;
  bool minimised = false;
  bool overlay = false;
  bool vsync = false;
  std::string rasteriser_threads;  // LP_NUM_THREADS in force, "" for one per core
  double last_time = 0;
  double frame_ms = 0;
  std::string pending_screenshot;
  bool screenshot_saved = false;  // the outcome of the last screenshot taken
  bool silenced = false;          // muted while the window is out of focus
  // A frame whose picture is saved is composed here and then copied to the
  // window, so the file holds our own pixels even where another window covers ours.
  GLuint fbo = 0, colour_rb = 0, depth_rb = 0;
  // The 3D picture alone, kept so a paused game or an idle menu need not draw
  // the world again every frame (software GL burns many cores on it).
  GLuint scene_fbo = 0, scene_colour = 0, scene_depth = 0;
  int fbo_w = 0, fbo_h = 0;
  int scene_w = 0, scene_h = 0;  // the world's picture: the window scaled by the resolution scale
  GraphicsConfig graphics;
  bool low_end_taken = false;
  FramePace frame_pace;
  std::vector<btVector3> body_positions;  // of the physics' moving bodies, at the last check

  // Nothing the physics moves has moved since the last frame (a parked vehicle,
  // settled props). Positions, not velocities: a parked vehicle's chassis can
  // report a speed while its brakes hold it in place.
  bool physics_at_rest() {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    if (!physics || !physics->bt_world()) return true;
    const btCollisionObjectArray& objects = physics->bt_world()->getCollisionObjectArray();
    bool same_bodies = body_positions.size() == static_cast<size_t>(objects.size());
    body_positions.resize(objects.size());
    bool rest = same_bodies;
    for (int i = 0; i < objects.size(); ++i) {
      const btRigidBody* b = btRigidBody::upcast(objects[i]);
      btVector3 at = b && b->getInvMass() != 0 ? b->getWorldTransform().getOrigin() : btVector3(0, 0, 0);
      if ((at - body_positions[i]).length2() > 0.002f * 0.002f) rest = false;  // 2 mm
      body_positions[i] = at;
    }
    return rest;
  }
  double last_scene_render = -1;
  bool input_this_frame = false;
  bool driving = false;
  std::optional<SDL_Event> woken_by;  // taken by pace()'s wait, handled first next frame
  PresentStats presented;
  double last_present = 0;

  void count_present() {
    double now = now_seconds();
    if (presented.frames > 0) {
      double interval = now - last_present;
      presented.last_interval_s = interval;
      presented.longest_interval_s = std::max(presented.longest_interval_s, interval);
      // An average that follows about one second of frames.
      double weight = std::min(1.0, interval);
      presented.mean_interval_s = presented.mean_interval_s == 0 ? interval
                                                                 : presented.mean_interval_s * (1 - weight) + interval * weight;
    }
    last_present = now;
    presented.frames++;
  }

  Impl(Engine& e, WindowHooks h) : engine(e), hooks(std::move(h)) {}

  ~Impl() {
    if (audio) engine.remove_system(audio.get());
    audio.reset();
    if (gl) {
      GLuint fbos[] = {fbo, scene_fbo};
      GLuint rbs[] = {colour_rb, depth_rb, scene_colour, scene_depth};
      glDeleteFramebuffers(2, fbos);
      glDeleteRenderbuffers(4, rbs);
      ui.shutdown();
      renderer.shutdown();
      SDL_GL_DeleteContext(gl);
    }
    if (pad) SDL_GameControllerClose(pad);
    if (window) SDL_DestroyWindow(window);
    if (open) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }

  bool start(const WindowConfig& c, std::string* error) {
    config = c;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
      *error = std::string("cannot start the video system: ") + SDL_GetError();
      return false;
    }
    open = true;
    // Without a display SDL falls back to drivers that draw nowhere; a player
    // would see nothing, so say so (unless someone asked for one of them).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !std::getenv("SDL_VIDEODRIVER")) {
      *error = "no display to open a window on (video driver \"" + driver + "\")";
      return false;
    }
    host::set_gl_context_attributes();
    rasteriser_threads = cap_rasteriser_threads(std::thread::hardware_concurrency());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (c.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.width, c.height, flags);
    if (!window) {
      *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    gl = SDL_GL_CreateContext(window);
    if (!gl) {
      *error = std::string("cannot create an ") + host::gl_context_name() + " context: " + SDL_GetError();
      return false;
    }
    vsync = SDL_GL_SetSwapInterval(1) == 0;
    graphics = c.graphics;
    apply_graphics(graphics, renderer.settings());
    if (!renderer.init(c.asset_dir, error)) return false;
    if (!ui.init(window, gl, c.asset_dir)) {
      *error = "cannot start the user interface";
      return false;
    }
    ui.texture_lookup = [this](const std::string& name) { return renderer.texture_id(name); };
    for (UiOverlay* o : hooks.overlays) ui.add_overlay(o);
    load_failure = std::make_unique<LoadFailureNotice>(engine.scenes());
    ui.add_overlay(load_failure.get());
    audio = SdlAudioOutput::open(c.asset_dir);
    engine.add_system(audio.get());
    SDL_DisableScreenSaver();
    for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
      if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
    last_time = now_seconds();
    return true;
  }

  void focus_lost() {
    // Scripted runs (screenshots, scenarios) play on whatever the desktop does.
    if (config.fixed_frame_time) return;
    if (hooks.on_focus_lost) hooks.on_focus_lost();
    silenced = true;
    if (audio) audio->set_muted(true);
  }
  void focus_gained() {
    silenced = false;
    if (audio) audio->set_muted(false);
  }

  // The event that ended pace()'s wait comes first.
  bool next_event(SDL_Event* ev) {
    if (woken_by) {
      *ev = *woken_by;
      woken_by.reset();
      return true;
    }
    return minimised && host::may_block() ? SDL_WaitEvent(ev) != 0 : SDL_PollEvent(ev) != 0;
  }

  void events() {
    SDL_Event ev;
    input_this_frame = false;
    while (next_event(&ev)) {
      // A scripted run ignores the desktop's focus (see focus_lost), also for the keys
      // and buttons it holds: another window taking the focus lifts nothing.
      const bool focus_change = ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                               ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      if (!(config.fixed_frame_time && focus_change)) ui.process_event(ev);
      switch (ev.type) {
        case SDL_KEYDOWN: case SDL_KEYUP: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
        case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP: case SDL_CONTROLLERAXISMOTION:
        case SDL_WINDOWEVENT:
          input_this_frame = true;
          frame_pace.input_at(now_seconds());
          break;
        default:
          break;
      }
      switch (ev.type) {
        case SDL_QUIT:
          quit = true;
          minimised = false;
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_lost();
          else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_gained();
          else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
            focus_lost();
            minimised = true;
          } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                     ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
            minimised = false;
            last_time = now_seconds();  // nothing runs ahead for the time hidden
          }
          break;
        case SDL_KEYDOWN:
          if (ev.key.keysym.sym == SDLK_F3) overlay = !overlay;
          if (ev.key.keysym.sym == SDLK_F12) pending_screenshot = timestamped_name();
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          controller_button_as_key(ev.cbutton);
          break;
        case SDL_CONTROLLERAXISMOTION:
          right_stick_as_key(ev.caxis);
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (!pad) pad = SDL_GameControllerOpen(ev.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == ev.cdevice.which) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
          }
          break;
        default:
          break;
      }
    }
  }

  // The panels' buttons answer keys; a controller presses them through the same keys:
  // Start pauses and resumes (Esc: back, in the menus), A takes the panel's main
  // action, B restarts, Back goes home. In a menu that walks its buttons by the
  // arrow keys the D-pad sends the arrows; elsewhere its up and down hold the
  // buttons bound to U and J (a vehicle's own part), and the shoulders hold T
  // (right) and G (left), the loader's bucket.
  void controller_button_as_key(const SDL_ControllerButtonEvent& b) {
    const bool menu = ui.layout().keyboard_navigation();
    const bool down = b.type == SDL_CONTROLLERBUTTONDOWN;
    SDL_Keycode key = SDLK_UNKNOWN;
    // A button lets go of the key it pressed, even if the scene changed in between.
    if (!down && b.button < SDL_CONTROLLER_BUTTON_MAX && pad_keys[b.button] != SDLK_UNKNOWN) {
      push_key(false, std::exchange(pad_keys[b.button], SDLK_UNKNOWN));
      return;
    }
    switch (b.button) {
      case SDL_CONTROLLER_BUTTON_START: key = SDLK_ESCAPE; break;
      case SDL_CONTROLLER_BUTTON_A: key = SDLK_RETURN; break;
      case SDL_CONTROLLER_BUTTON_B: key = SDLK_BACKSPACE; break;
      case SDL_CONTROLLER_BUTTON_BACK: key = SDLK_HOME; break;
      case SDL_CONTROLLER_BUTTON_DPAD_UP: key = menu ? SDLK_UP : SDLK_u; break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key = menu ? SDLK_DOWN : SDLK_j; break;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: if (!menu) return; key = SDLK_LEFT; break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: if (!menu) return; key = SDLK_RIGHT; break;
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: if (menu) return; key = SDLK_t; break;
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: if (menu) return; key = SDLK_g; break;
      default: return;
    }
    if (down && b.button < SDL_CONTROLLER_BUTTON_MAX) pad_keys[b.button] = key;
    push_key(down, key);
  }

  // The right stick pushed up or down holds R or F (the loader's boom) like a
  // key; a gap between the press and release points keeps a stick resting
  // near the edge from chattering.
  void right_stick_as_key(const SDL_ControllerAxisEvent& a) {
    if (a.axis != SDL_CONTROLLER_AXIS_RIGHTY) return;
    SDL_Keycode want = stick_key;
    if (a.value < -16000) want = SDLK_r;
    else if (a.value > 16000) want = SDLK_f;
    else if (a.value > -8000 && a.value < 8000) want = SDLK_UNKNOWN;
    if (want == stick_key) return;
    if (stick_key != SDLK_UNKNOWN) push_key(false, stick_key);
    stick_key = want;
    if (want != SDLK_UNKNOWN) push_key(true, want);
  }

  static void push_key(bool down, SDL_Keycode key) {
    SDL_Event k{};
    k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    k.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    k.key.keysym.sym = key;
    k.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&k);
  }

  static std::string timestamped_name() {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "sitedrive-%Y%m%d-%H%M%S.png", std::localtime(&t));
    return buf;
  }

  OverlayInput gather_input() {
    OverlayInput in;
    in.keys = SDL_GetKeyboardState(nullptr);
    in.pad = pad;
    in.typing = ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
    return in;
  }

  static bool build_target(GLuint& f, GLuint& colour, GLuint& depth, int w, int h) {
    if (!f) {
      glGenFramebuffers(1, &f);
      glGenRenderbuffers(1, &colour);
      glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, f);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  }

  bool ensure_target(int w, int h) {
    int sw = std::max(1, static_cast<int>(std::lround(w * graphics.resolution_scale)));
    int sh = std::max(1, static_cast<int>(std::lround(h * graphics.resolution_scale)));
    if (fbo && fbo_w == w && fbo_h == h && scene_w == sw && scene_h == sh) return true;
    bool ok = build_target(fbo, colour_rb, depth_rb, w, h) && build_target(scene_fbo, scene_colour, scene_depth, sw, sh);
    fbo_w = w;
    fbo_h = h;
    scene_w = sw;
    scene_h = sh;
    last_scene_render = -1;
    if (!ok) log_once(LogLevel::Warn, "offscreen-target", "off-screen frame target unavailable; drawing to the window");
    return ok;
  }

  // The world needs drawing again unless the game stands still: paused (or a
  // menu with no overlay following the game), no input this frame, and drawn not long ago.
  bool world_needs_drawing(double now) const {
    bool still = engine.time().time_scale == 0 || !driving;
    return !still || input_this_frame || last_scene_render < 0 || now - last_scene_render > 0.5 ||
           config.fixed_frame_time;
  }

  bool standing_still() const { return engine.time().time_scale == 0 || !driving; }

  void draw() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) return;
    bool offscreen = ensure_target(w, h);
    double now = now_seconds();
    GpuPassTimer& timer = renderer.pass_timer();
    GLuint target = 0;  // the framebuffer the frame is composed in
    if (!offscreen) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
      renderer.render(engine, w, h);
    } else {
      // The frame goes straight to the window, except when its picture is to be
      // saved: then it is composed off screen, so that the file holds our own
      // pixels even where another window covers ours.
      target = pending_screenshot.empty() ? 0 : fbo;
      bool redraw = world_needs_drawing(now);
      bool full_size = scene_w == w && scene_h == h;
      if (redraw && full_size && !standing_still()) {
        // A moving game draws the world straight into the frame; the kept
        // picture is stale from here on.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        renderer.render(engine, w, h);
        last_scene_render = -1;
      } else {
        if (redraw) {
          glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
          glViewport(0, 0, scene_w, scene_h);
          renderer.render(engine, scene_w, scene_h);
          last_scene_render = now;
        }
        timer.begin(GpuPass::WorldCopy);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, full_size ? GL_NEAREST : GL_LINEAR);
        timer.end();
      }
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, w, h);
    }
    timer.begin(GpuPass::Ui);
    ui.begin_frame();
    ui.draw_scene_ui(engine, w, h);
    ui.draw_overlays(w, h);
    driving = std::any_of(hooks.overlays.begin(), hooks.overlays.end(), [](const UiOverlay* o) { return o->live(); });
    if (overlay) draw_overlay();
    ui.end_frame();
    timer.end();
    if (!pending_screenshot.empty()) {
      screenshot_saved = renderer.save_png(pending_screenshot, w, h, target);
      if (screenshot_saved) log_info("screenshot saved to " + pending_screenshot);
      else log_warn("could not save the screenshot to " + pending_screenshot);
      pending_screenshot.clear();
    }
    if (target != 0) {
      timer.begin(GpuPass::ToWindow);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      timer.end();
    }
    SDL_GL_SwapWindow(window);
    timer.end_frame();
    count_present();
  }

  // What a frame costs and where, for F3. Times between frames are wall-clock
  // intervals between swaps; pass times are what the GPU (or the software
  // rasteriser) spent on each pass.
  void draw_overlay() {
    const RenderStats& s = renderer.stats();
    const GpuPassTimer& t = renderer.pass_timer();
    PhysicsWorld* p = PhysicsWorld::of(engine);
    // Beside the top-left corner, where the scenes keep their minimap.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(CanvasFit::for_window(display.x, display.y).scale * 256, 8));
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    double mean = presented.mean_interval_s;
    ImGui::Text("%.1f fps, %.1f ms between frames (last %.1f ms, %s)", mean > 0 ? 1.0 / mean : 0.0, mean * 1000,
                presented.last_interval_s * 1000, vsync ? "vsync" : "60 fps cap");
    ImGui::Text("draw calls %d, triangles %d", s.draw_calls, s.triangles);
    if (t.available()) {
      ImGui::Text("passes: shadow %.2f, world %.2f, world copy %.2f, ui %.2f, to window %.2f ms",
                  t.ms(GpuPass::Shadow), t.ms(GpuPass::World), t.ms(GpuPass::WorldCopy), t.ms(GpuPass::Ui),
                  t.ms(GpuPass::ToWindow));
    } else {
      ImGui::TextUnformatted("passes: no timer queries on this GL");
    }
    ImGui::Text("cpu: frame %.2f ms, render calls %.2f ms, physics step %.3f ms", frame_ms, s.cpu_ms,
                p ? p->step_time_ms() : 0.0);
    ImGui::Text("memory %.1f MB, objects %zu", host::resident_memory_mb(), engine.world().object_count());
    ImGui::Text("shadows %s, resolution %d%%, textures %s%s", shadow_quality_name(graphics.shadows),
                static_cast<int>(std::lround(graphics.resolution_scale * 100)),
                renderer.textures().anisotropy() > 1 ? "anisotropic" : "trilinear",
                low_end_taken ? " (low-end preset)" : "");
    if (is_software_rasteriser() && !rasteriser_threads.empty())
      ImGui::Text("software rasteriser threads %s", rasteriser_threads.c_str());
    ImGui::End();
  }

  // Frames that stay slow while driving switch to the low-end preset, once.
  void watch_frame_time(double dt) {
    if (config.fixed_frame_time || !graphics.low_end_auto || low_end_taken) return;
    if (!frame_pace.slow_for_long(dt, !standing_still(), presented.mean_interval_s)) return;
    GraphicsConfig low = low_end_preset();
    // What the player set lower already stays.
    if (graphics.shadows == ShadowQuality::Off) low.shadows = ShadowQuality::Off;
    low.resolution_scale = std::min(low.resolution_scale, graphics.resolution_scale);
    graphics = low;
    low_end_taken = true;
    apply_graphics(graphics, renderer.settings());
    log_info("frames stay slow (" + std::to_string(static_cast<int>(1.0 / presented.mean_interval_s)) +
             " fps): switching to the low-end graphics preset");
  }

  void pace(double frame_start) {
    // Vsync paces the loop where it is real; elsewhere (Xvfb, some drivers) the
    // swap returns at once, so we wait out the frame budget ourselves. A game
    // standing still (paused, a menu, or a level where nothing the physics moves
    // is moving) with no input for a second drops to 10 fps; game time still
    // follows the clock, so timed sequences keep their timing, and any input
    // wakes the loop at once.
    double now = now_seconds();
    double fps = frame_pace.frame_rate(now, standing_still() || physics_at_rest(), engine.time().effective_frame_rate());
    double wait = 1.0 / fps - (now - frame_start);
    // The wait takes the event that wakes it: SDL 2.26 waiting without one leaves
    // a marker in the queue that ends the next frame's poll before it reads
    // anything, so every key and click came a frame late.
    SDL_Event ev;
    if (wait > 0.001 && host::may_block() && SDL_WaitEventTimeout(&ev, static_cast<int>(wait * 1000))) woken_by = ev;
  }

  bool step() {
    double start = now_seconds();
    events();
    if (quit) return false;
    double dt = config.fixed_frame_time ? 1.0 / 60 : std::clamp(start - last_time, 0.0, 0.1);
    last_time = start;
    const OverlayInput in = gather_input();
    for (UiOverlay* o : hooks.overlays) {
      o->tick(dt);
      o->read_input(in);
    }
    engine.frame(dt);
    draw();
    frame_ms = (now_seconds() - start) * 1000.0;
    watch_frame_time(dt);
    if (!config.fixed_frame_time) pace(start);
    return !engine.quit_requested();
  }
};

WindowedRunner::WindowedRunner(Engine& engine, WindowHooks hooks) : impl_(std::make_unique<Impl>(engine, std::move(hooks))) {}
WindowedRunner::~WindowedRunner() = default;

bool WindowedRunner::open(const WindowConfig& config, std::string* error) { return impl_->start(config, error); }
bool WindowedRunner::frame() { return impl_->step(); }
bool WindowedRunner::is_open() const { return impl_->window != nullptr; }
const PresentStats& WindowedRunner::present_stats() const { return impl_->presented; }
const GraphicsConfig& WindowedRunner::graphics() const { return impl_->graphics; }

std::string WindowedRunner::pass_times() const {
  const GpuPassTimer& t = impl_->renderer.pass_timer();
  if (!t.available()) return "";
  std::string out;
  char buf[64];
  for (int i = 0; i < kGpuPassCount; ++i) {
    auto p = static_cast<GpuPass>(i);
    std::snprintf(buf, sizeof buf, "%s%s %.2f ms", i ? ", " : "", gpu_pass_name(p), t.ms(p));
    out += buf;
  }
  return out;
}

void WindowedRunner::present_only() {
  impl_->events();
  // The scenario runner advanced the game by one frame: the overlays' clocks follow
  // (the player's input is not read: the scenario drives).
  for (UiOverlay* o : impl_->hooks.overlays) o->tick(1.0 / 60);
  impl_->draw();
}

void WindowedRunner::request_screenshot(const std::string& path) {
  impl_->pending_screenshot = path;
  impl_->screenshot_saved = false;
}

bool WindowedRunner::save_screenshot(const std::string& path) {
  impl_->pending_screenshot = path;
  impl_->screenshot_saved = false;
  impl_->draw();
  return impl_->screenshot_saved;
}

bool WindowedRunner::last_screenshot_saved() const { return impl_->screenshot_saved; }
bool WindowedRunner::silenced() const { return impl_->silenced; }

}  // namespace engine
