// The GL renderer, drawn into a hidden SDL window and read back as PNG.
//
// Needs a display: CI runs it under xvfb-run (Mesa llvmpipe); without DISPLAY the
// GL cases skip. Set SITEDRIVE_SHOT_DIR to keep the screenshots for a look.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GpuPassTimer.h"
#include "engine/render/gl/ImageIo.h"
#include "engine/render/gl/MeshPrimitives.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

// Drops alpha and does no range check of its own, so callers must pass a pixel inside the image.
Rgb rgb_at(const PixelImage& img, int x, int y) {
  const uint8_t* p = img.pixel(x, y);
  return {p[0], p[1], p[2]};
}
// Rounds to the nearest step, halves upwards: 0.5 becomes 127.5 and then 128.
Rgb to_rgb(Color c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}
// The largest difference in a single channel, so a tolerance of 2 means that no channel is off by
// more than 2. (255, 0, 255) against (253, 1, 255) gives 2.
int colour_distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }
// Rec. 709 weights, applied straight to the stored values. They add up to 1, so white gives 255.
double luminance(Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }
// Mean luminance of a 5x5 patch, so that a texel edge does not decide a comparison.
double patch_luminance(const PixelImage& img, int cx, int cy) {
  // The patch reaches two pixels each way and is not clamped, so its centre must lie at least two
  // pixels inside the image.
  double sum = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) sum += luminance(rgb_at(img, x, y));
  return sum / 25;
}
// The share of pixels, 0 to 1, that differ by more than 24 in some channel; smaller differences,
// as from filtering, do not count. The loops run over the size of a, so b must be at least as
// large and a must not be empty.
double differing_fraction(const PixelImage& a, const PixelImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (colour_distance(rgb_at(a, x, y), rgb_at(b, x, y)) > 24) ++differing;
  return static_cast<double>(differing) / (a.width * a.height);
}

std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// A hidden window with its own GL context; closes both on destruction.
class GlWindow {
 public:
  ~GlWindow() { close(); }
  // Empty on success, else why it failed.
  std::string open(bool gles, int width, int height) {
    // SDL keeps these attributes globally, so whatever an earlier window asked for is cleared
    // first. They must be set before the window is created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("renderer test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return std::string("SDL_CreateWindow: ") + SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    // The drawable can differ in size from the window asked for, so the tests render and read back
    // with these values and not with the requested ones.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    return {};
  }
  // The context goes before the window it was made for. Clearing both pointers makes a second call
  // harmless: TearDown closes the window and the destructor then closes it again.
  void close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
  }
  SDL_Window* window() const { return window_; }
  SDL_GLContext context() const { return context_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Writes a test texture: `cells` x `cells` squares of colours a and b, or
// vertical stripes when `stripes`.
void write_texture(const fs::path& path, Rgb a, Rgb b, int cells, bool stripes) {
  // The image is always 64 x 64, so cells should divide 64; more than 64 would make cell zero and
  // the divisions below invalid. With 8 cells a square is 8 texels wide.
  PixelImage img{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
  int cell = 64 / cells;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Stripes depend on x alone: with 8-texel cells, columns 0 to 7 take a and 8 to 15 take b.
      // The checker adds the row's cell, so neighbours differ in both directions.
      bool odd = stripes ? (x / cell) % 2 != 0 : ((x / cell) + (y / cell)) % 2 != 0;
      Rgb c = odd ? b : a;
      uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      p[3] = 255;
    }
  std::string err;
  // A fatal assertion returns from this helper only. The caller carries on, although the test is
  // marked as failed.
  ASSERT_TRUE(write_png(path.string(), img, 4, &err)) << err;
}

// The size goes to the renderer, not to the transform's scale, and the colour to its material. The
// object is returned so that a test can change it further.
GameObject* add_mesh(Engine& e, const std::string& name, const std::string& mesh, Vec3 position, Vec3 size,
                     Color color, const ObjectRef& parent = {}) {
  GameObject* o = e.world().spawn(name, parent).get();
  o->transform().set_position(position);
  auto* mr = o->add_component<MeshRenderer>();
  mr->mesh = mesh;
  mr->size = size;
  mr->material().color = color;
  return o;
}

// Turns the camera from eye towards target. Tests that look down put the eye at z = -0.01 rather
// than 0, because a view direction parallel to the up axis leaves the roll undefined.
Camera* add_camera(Engine& e, Vec3 eye, Vec3 target, float far_clip, const std::string& name = "Camera") {
  GameObject* o = e.world().spawn(name).get();
  o->transform().set_position(eye);
  o->transform().set_rotation(look_rotation(target - eye));
  auto* cam = o->add_component<Camera>();
  cam->far_clip = far_clip;
  return cam;
}

MeshRenderer* renderer_of(GameObject* o) { return o->get_component<MeshRenderer>(); }

// Each colour has one clearly dominant channel, so tests can recognise an object by ratios such as
// r > 2 * b and need not know the exact shading.
constexpr Color kRed{0.85f, 0.1f, 0.1f, 1};
constexpr Color kGreen{0.35f, 0.65f, 0.25f, 1};
constexpr Color kBlue{0.1f, 0.2f, 0.9f, 1};

// Gives each test its own window, renderer and asset folder. SetUp builds them in the order they
// depend on each other and TearDown undoes that in reverse. googletest makes a new fixture object
// per test, so changed renderer settings do not leak into the next one.
class RendererTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (DISPLAY unset); the GL tests run under xvfb-run";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Set as soon as SDL is up, because TearDown also runs after a skip or a failure further down
    // and must then balance this initialisation.
    video_up_ = true;
    std::string err = window_.open(gles(), kWidth, kHeight);
    // A machine without OpenGL ES 3.0 skips the test, but a missing desktop context is a failure,
    // caught by the next line.
    if (!err.empty() && gles()) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << err;
    ASSERT_TRUE(err.empty()) << err;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep the folders of different tests apart. Characters other
    // than letters and digits become underscores, so the tag is a plain folder name.
    std::string tag = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : tag)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    if (const char* keep = std::getenv("SITEDRIVE_SHOT_DIR")) {
      dir_ = fs::path(keep) / tag;
      keep_dir_ = true;
    } else {
      // The process id keeps two suites running at once (two checkouts) out of each other's way.
      dir_ = fs::path(::testing::TempDir()) / ("sitedrive_render_" + std::to_string(getpid()) + "_" + tag);
    }
    // Clears what an earlier run left under the same tag, kept screenshots included, so that a
    // stale picture cannot pass for a new one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "textures");
    // The two textures that the tests name as "ground" and "stripes". They lie under the folder
    // that init receives as its root.
    write_texture(dir_ / "textures" / "ground.png", {255, 255, 255}, {215, 215, 215}, 8, false);
    write_texture(dir_ / "textures" / "stripes.png", {255, 255, 255}, {0, 0, 0}, 8, true);

    ASSERT_TRUE(renderer_.init(dir_.string(), &err)) << err;
  }

  // Also runs when SetUp stopped early, so each step has to cope with something that was never
  // opened: dir_ may still be empty and video may be down.
  void TearDown() override {
    renderer_.shutdown();  // while the context still exists
    window_.close();
    if (video_up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!keep_dir_ && !dir_.empty()) fs::remove_all(dir_);
  }

  // SetUp calls this, not the constructor, so the override in a derived fixture takes effect.
  virtual bool gles() const { return false; }

  // Renders a frame, saves it as PNG and reads the file back.
  PixelImage shoot(Engine& engine, const std::string& name) {
    renderer_.render(engine, window_.width(), window_.height());
    std::string path = (dir_ / (name + ".png")).string();
    EXPECT_TRUE(renderer_.save_png(path, window_.width(), window_.height()));
    PixelImage img;
    std::string err;
    EXPECT_TRUE(load_image(path, &img, &err)) << err;
    EXPECT_EQ(img.width, window_.width());
    EXPECT_EQ(img.height, window_.height());
    // The checks above do not stop the test, so a failed load would leave no pixels to read. A
    // zero-filled image of the window's size lets the caller's pixel reads stay in bounds.
    if (img.rgba.empty()) img = PixelImage{window_.width(), window_.height(), std::vector<uint8_t>(window_.width() * window_.height() * 4)};
    return img;
  }

  // Where a world point lands on screen through a camera at `eye` looking at
  // `target` (column, row from the top).
  std::pair<int, int> project(Vec3 eye, Vec3 target, float fov, float far_clip, Vec3 p) const {
    // Rebuilds the view and projection on the CPU. The eye, target, field of view and far clip
    // must match the camera that took the picture, or the result points at the wrong pixel.
    Vec3 forward = normalize(target - eye);
    Quat rot = look_rotation(forward);
    Mat4 vp = Mat4::perspective(fov, static_cast<float>(window_.width()) / window_.height(), 0.3f, far_clip) *
              Mat4::look_at(eye, eye + rot.forward(), rot.up());
    // The matrix is stored by columns, so elements 0, 4, 8 and 12 make up the first row. The z row
    // is left out because only the position on screen is wanted.
    const float* m = vp.m;
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Maps -1..1 to pixels and flips y, since image rows count downwards. In a 320 x 240 window
    // x/w = 0 gives column 160 and y/w = 0.5 gives row 60. The point must lie in front of the
    // camera, where w is positive.
    return {static_cast<int>((x / w * 0.5f + 0.5f) * window_.width()),
            static_cast<int>((0.5f - y / w * 0.5f) * window_.height())};
  }

  // The standard yard: textured green ground, a red 2 m cube on it, a camera
  // looking down at it from behind.
  void build_yard(Engine& e) {
    GameObject* ground = add_mesh(e, "Ground", "plane", {0, 0, 0}, {100, 1, 100}, kGreen);
    renderer_of(ground)->material().main_texture = "ground";
    renderer_of(ground)->material().main_texture_scale = {25, 25, 0};
    add_mesh(e, "Crate", "cube", {0, 1, 0}, {2, 2, 2}, kRed);
    add_camera(e, kEye, {0, 0, 0}, 300);
  }

  Rgb centre(const PixelImage& img) const { return rgb_at(img, img.width / 2, img.height / 2); }

  // build_yard places its camera here, and the yard tests pass the same eye to project.
  static constexpr Vec3 kEye{0, 6, -10};
  GlWindow window_;
  GlRenderer renderer_;
  fs::path dir_;
  bool keep_dir_ = false;
  bool video_up_ = false;
};

// Checks single spots whose content is known, then the spread of colours over the whole picture,
// then the draw statistics.
TEST_F(RendererTest, YardShowsSkyGroundCubeAndTheCubesShadow) {
  Engine e;
  build_yard(e);
  PixelImage img = shoot(e, "yard");
  Rgb sky = to_rgb(Camera{}.clear_color);

  // The ground ends 50 m from the origin, and the top rows look out past its far edge, so only the
  // clear colour shows there.
  EXPECT_LE(colour_distance(rgb_at(img, img.width / 2, 2), sky), 3) << rgb_at(img, img.width / 2, 2);
  Rgb mid = centre(img);
  EXPECT_GT(mid.r, 2 * mid.g) << mid;
  EXPECT_GT(mid.r, 2 * mid.b) << mid;

  // The sun shines along (-0.5, -1, 0.3): the cube's top throws its shadow onto
  // the ground beside it, around (-1.6, 0, 0.2). Ground at (3, 0, 0.2) is lit.
  auto [sx, sy] = project(kEye, {0, 0, 0}, 60, 300, {-1.6f, 0, 0.2f});
  // From the cube's top, 2 m up, the light travels (-1, -2, 0.6) down to the ground. The top's
  // shadow thus covers x from -2 to 0 and z from -0.4 to 1.6; the spot at x = -1.6 is in it and
  // clear of the cube's base, which ends at x = -1.
  auto [lx, ly] = project(kEye, {0, 0, 0}, 60, 300, {3.0f, 0, 0.2f});
  Rgb shade = rgb_at(img, sx, sy), lit = rgb_at(img, lx, ly);
  // More green than red shows that both spots are ground and not the red cube; only then does
  // comparing their brightness say something about the shadow.
  EXPECT_GT(lit.g, lit.r) << lit;
  EXPECT_GT(shade.g, shade.r) << shade;
  EXPECT_LT(patch_luminance(img, sx, sy), 0.7 * patch_luminance(img, lx, ly)) << "shadow " << shade << " lit " << lit;

  // Sky, lit ground, shaded ground and the cube's faces: several colours, each
  // covering a real part of the picture.
  std::map<int, int> counts;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgb c = rgb_at(img, x, y);
      // Eight levels per channel, packed into one key: (200, 40, 90) gives 6 * 64 + 1 * 8 + 2 =
      // 394. Slight shading differences mostly fall into the same bucket.
      counts[(c.r / 32) * 64 + (c.g / 32) * 8 + c.b / 32]++;
    }
  int big = 0;
  // A bucket counts when it holds more than 0.5% of the picture, which is more than 384 pixels at
  // 320 x 240.
  for (auto& [key, n] : counts) big += n > img.width * img.height / 200;
  EXPECT_GE(big, 4);

  // Ground and cube, each in the shadow pass and the main pass.
  EXPECT_EQ(renderer_.stats().draw_calls, 4);
  // Two triangles for the plane and twelve for the cube, drawn in two passes: 28.
  EXPECT_EQ(renderer_.stats().triangles, 2 * (2 + 12));
}

TEST_F(RendererTest, FarClipDropsWhatLiesBeyondIt) {
  // Fog pushed out of the way, so that only the clip can hide the cube, and no
  // shadow pass, so that the draw count is the main pass alone.
  renderer_.settings().fog_start = 2;
  renderer_.settings().fog_end = 3;
  renderer_.settings().shadows = false;
  struct Case {
    float distance;
    bool visible;
  };
  // The cube is 1 m deep and the far clip is 100, so its faces lie at 89.5 and 90.5 in the first
  // case and at 109.5 and 110.5 in the second: wholly inside, then wholly outside.
  for (Case c : {Case{90, true}, Case{110, false}}) {
    SCOPED_TRACE(c.distance);
    Engine e;
    add_camera(e, {0, 2, 0}, {0, 2, 10}, 100);
    add_mesh(e, "Far", "cube", {0, 2, c.distance}, {8, 8, 1}, kBlue);
    PixelImage img = shoot(e, "far_" + std::to_string(static_cast<int>(c.distance)));
    Rgb mid = centre(img);
    if (c.visible) {
      EXPECT_GT(mid.b, 2 * mid.r) << mid;
      EXPECT_GT(renderer_.stats().draw_calls, 0);
    } else {
      EXPECT_LE(colour_distance(mid, to_rgb(Camera{}.clear_color)), 2) << mid;
      EXPECT_EQ(renderer_.stats().draw_calls, 0);  // culled, not just clipped
    }
  }
}

TEST_F(RendererTest, FogFadesDistantObjectsIntoTheSky) {
  const Rgb sky = to_rgb(Camera{}.clear_color);
  std::vector<int> gaps;
  for (float d : {30.0f, 120.0f, 185.0f}) {
    Engine e;
    add_camera(e, {0, 2, 0}, {0, 2, 10}, 200);  // fog from 70 m to 180 m
    // The box grows with its distance, 7.5 m wide at 30 m and 30 m wide at 120 m, so it covers the
    // same part of the view each time and only the fog changes.
    add_mesh(e, "Box", "cube", {0, 2, d}, {d / 4, d / 4, 1}, kBlue);
    PixelImage img = shoot(e, "fog_" + std::to_string(static_cast<int>(d)));
    gaps.push_back(colour_distance(centre(img), sky));
  }
  // At 30 m the fog has not begun, at 120 m the box is faded but still visible, and at 185 m it is
  // past the end of the fog yet inside the far clip of 200, so it must match the sky.
  EXPECT_GT(gaps[0], 100);
  EXPECT_LT(gaps[1], gaps[0] - 20);
  EXPECT_GT(gaps[1], 10);
  EXPECT_LE(gaps[2], 2);
}

TEST_F(RendererTest, TextureOffsetAndTilingMoveTheTexture) {
  Engine e;
  GameObject* floor = add_mesh(e, "Floor", "plane", {0, 0, 0}, {20, 1, 20}, {1, 1, 1, 1});
  MeshRenderer* mr = renderer_of(floor);
  mr->material().main_texture = "stripes";
  mr->material().unlit = true;  // plain texture colours, no shading
  add_camera(e, {0, 10, -0.01f}, {0, 0, 0}, 100);
  PixelImage base = shoot(e, "stripes_base");

  struct Case {
    const char* name;
    Vec3 offset;
    Vec3 scale;
    bool moves;
  };
  // The texture has eight stripes across, so an offset of 0.125 swaps black and white, while 1
  // brings the same picture back. An offset in y slides along the stripes and changes nothing.
  // Each case sets both offset and scale, so nothing carries over from the one before.
  for (Case c : {Case{"offset_one_stripe", {0.125f, 0, 0}, {1, 1, 0}, true},
                 Case{"offset_whole_tile", {1, 0, 0}, {1, 1, 0}, false},  // repeats
                 Case{"offset_along_stripes", {0, 0.3f, 0}, {1, 1, 0}, false},
                 Case{"tiled_twice", {0, 0, 0}, {2, 1, 0}, true}}) {
    SCOPED_TRACE(c.name);
    mr->set_texture_offset("_MainTex", c.offset);
    mr->material().main_texture_scale = c.scale;
    PixelImage img = shoot(e, std::string("stripes_") + c.name);
    double changed = differing_fraction(base, img);
    // The wide gap between the two limits leaves room for filtering at the stripe edges.
    if (c.moves) EXPECT_GT(changed, 0.3);
    else EXPECT_LT(changed, 0.02);
  }
}

TEST_F(RendererTest, HiddenRenderersAreNotDrawn) {
  enum class Hide { Nothing, DisableRenderer, DeactivateObject, DeactivateParent };
  // Nothing is the control: it shows that the crate is in view when not hidden, without which an
  // empty picture would prove little.
  for (Hide hide : {Hide::Nothing, Hide::DisableRenderer, Hide::DeactivateObject, Hide::DeactivateParent}) {
    SCOPED_TRACE(static_cast<int>(hide));
    Engine e;
    add_camera(e, {0, 2, -8}, {0, 1, 0}, 100);
    GameObject* parent = e.world().spawn("Holder").get();
    GameObject* crate = add_mesh(e, "Crate", "cube", {0, 1, 0}, {2, 2, 2}, kRed, parent->ref());
    if (hide == Hide::DisableRenderer) renderer_of(crate)->set_enabled(false);
    if (hide == Hide::DeactivateObject) crate->set_active(false);
    if (hide == Hide::DeactivateParent) parent->set_active(false);
    PixelImage img = shoot(e, "hidden_" + std::to_string(static_cast<int>(hide)));
    Rgb mid = centre(img);
    if (hide == Hide::Nothing) EXPECT_GT(mid.r, 2 * mid.b) << mid;
    else EXPECT_LE(colour_distance(mid, to_rgb(Camera{}.clear_color)), 2) << mid;
  }
}

TEST_F(RendererTest, DrawsThroughTheActiveCameraOfHighestDepth) {
  const Color first_sky{0.9f, 0.6f, 0.2f, 1}, second_sky{0.2f, 0.3f, 0.4f, 1};
  struct Case {
    const char* name;
    float first_depth, second_depth;
    bool first_disabled, first_inactive;
    Color expected;
  };
  // Both cameras share one position and differ in clear colour, so a corner pixel tells which of
  // them drew. In the last two cases the first camera would win with depth 5 if it were not
  // switched off.
  for (Case c : {Case{"higher depth wins", 1, 0, false, false, first_sky},
                 Case{"tie goes to the later", 1, 1, false, false, second_sky},
                 Case{"disabled camera ignored", 5, 0, true, false, second_sky},
                 Case{"inactive camera ignored", 5, 0, false, true, second_sky}}) {
    SCOPED_TRACE(c.name);
    Engine e;
    Camera* first = add_camera(e, {0, 2, -8}, {0, 2, 0}, 100, "First");
    Camera* second = add_camera(e, {0, 2, -8}, {0, 2, 0}, 100, "Second");
    first->depth = c.first_depth;
    second->depth = c.second_depth;
    first->clear_color = first_sky;
    second->clear_color = second_sky;
    if (c.first_disabled) first->set_enabled(false);
    if (c.first_inactive) first->game_object().set_active(false);
    PixelImage img = shoot(e, std::string("camera_") + c.name);
    EXPECT_LE(colour_distance(rgb_at(img, 4, 4), to_rgb(c.expected)), 2) << rgb_at(img, 4, 4);
  }

  // No camera at all: the default view looks at the origin from (0, 15, -25).
  Engine e;
  add_mesh(e, "Crate", "cube", {0, 0, 0}, {2, 2, 2}, kRed);
  PixelImage img = shoot(e, "camera_default");
  // Without a camera the background still takes the clear colour that a default Camera has.
  EXPECT_LE(colour_distance(rgb_at(img, 4, 4), to_rgb(Camera{}.clear_color)), 2);
  Rgb mid = centre(img);
  EXPECT_GT(mid.r, 2 * mid.b) << mid;
}

TEST_F(RendererTest, UnlitGlowsFlatAndTranslucentBlendsOverWhatIsBehind) {
  Engine e;
  add_camera(e, {0, 4, -6}, {0, 0, 0}, 100);
  GameObject* marker = add_mesh(e, "Marker", "cube", {-1.5f, 0, 0}, {1.5f, 1.5f, 1.5f}, {1, 0.5f, 0, 1});
  renderer_of(marker)->material().unlit = true;
  add_mesh(e, "Crate", "cube", {1.5f, 0, 0}, {1.5f, 1.5f, 1.5f}, kRed);
  // Taken before the glass is added, so that the same pixel can later be compared with and without
  // it.
  PixelImage bare = shoot(e, "materials_without_glass");
  add_mesh(e, "Glass", "cube", {1.5f, 0, -1.5f}, {1.2f, 1.2f, 0.2f}, {0.1f, 0.2f, 1.0f, 0.5f});
  PixelImage img = shoot(e, "materials");

  // Top and front faces of the unlit marker: the same, exact colour.
  auto [tx, ty] = project({0, 4, -6}, {0, 0, 0}, 60, 100, {-1.5f, 0.75f, 0});
  // The marker is 1.5 m wide, so its top lies at y = 0.75 and the face towards the camera at z =
  // -0.75. Lighting would give these two faces different shades.
  auto [fx, fy] = project({0, 4, -6}, {0, 0, 0}, 60, 100, {-1.5f, 0, -0.75f});
  EXPECT_LE(colour_distance(rgb_at(img, tx, ty), {255, 128, 0}), 2) << rgb_at(img, tx, ty);
  EXPECT_LE(colour_distance(rgb_at(img, fx, fy), {255, 128, 0}), 2) << rgb_at(img, fx, fy);

  // Through the glass: the red crate, dimmed and tinted blue.
  auto [gx, gy] = project({0, 4, -6}, {0, 0, 0}, 60, 100, {1.5f, 0.4f, -1.6f});
  // The spot is on the front of the glass, at z = -1.5 - 0.1. The line of sight goes on to the
  // crate's front face near (1.8, -0.3, -0.75), so the bare picture shows the crate there.
  Rgb through = rgb_at(img, gx, gy), crate = rgb_at(bare, gx, gy);
  EXPECT_GT(crate.r, 2 * crate.b) << crate;
  // Half-transparent glass must let part of the red through but not all of it: a crate red of 200
  // has to end up above 60 and below 200.
  EXPECT_GT(through.r, crate.r * 3 / 10) << through << " over " << crate;
  EXPECT_LT(through.r, crate.r) << through << " over " << crate;
  EXPECT_GT(through.b, crate.b + 20) << through << " over " << crate;
}

TEST_F(RendererTest, MissingAssetsFallBackVisibly) {
  Engine e;
  add_camera(e, {0, 10, -0.01f}, {0, 0, 0}, 100);
  GameObject* floor = add_mesh(e, "Floor", "plane", {0, 0, 0}, {12, 1, 12}, {1, 1, 1, 1});
  renderer_of(floor)->material().main_texture = "no_such_texture";
  // Unlit, so that the checker's two colours reach the screen unshaded and can be matched within
  // 2.
  renderer_of(floor)->material().unlit = true;
  add_mesh(e, "Odd", "teapot", {0, 1, 0}, {2, 2, 2}, kRed);  // unknown mesh: a cube
  PixelImage img = shoot(e, "missing");

  std::set<std::tuple<int, int, int>> seen;
  for (int y = 0; y < img.height; y += 2)
    for (int x = 0; x < img.width; x += 2) {
      Rgb c = rgb_at(img, x, y);
      // The set takes the reference colour and not the pixel's own, so its size tells how many of
      // the two colours were found.
      if (colour_distance(c, {255, 0, 255}) <= 2) seen.insert({255, 0, 255});
      if (colour_distance(c, {40, 40, 40}) <= 2) seen.insert({40, 40, 40});
    }
  EXPECT_EQ(seen.size(), 2u) << "expected the magenta and grey checker";
  Rgb mid = centre(img);
  EXPECT_GT(mid.r, 2 * mid.g) << mid;
  // A missing texture still gets a usable, non-zero id, and not the id of a texture that did load.
  EXPECT_NE(renderer_.texture_id("no_such_texture"), 0u);
  EXPECT_NE(renderer_.texture_id("ground"), renderer_.texture_id("no_such_texture"));
}

TEST_F(RendererTest, SetUpFaultsAreReportedNotCrashed) {
  GlProgram broken;
  std::string err;
  // The vertex shader is valid and the fragment shader uses an undeclared name, so the message
  // must name the program and the stage that failed, and no program id may remain.
  EXPECT_FALSE(broken.build("probe", "void main() { gl_Position = vec4(0.0); }",
                            "out vec4 c; void main() { c = undefined_thing; }", &err));
  EXPECT_NE(err.find("probe"), std::string::npos) << err;
  EXPECT_NE(err.find("fragment shader"), std::string::npos) << err;
  EXPECT_EQ(broken.id(), 0u);

  EXPECT_FALSE(renderer_.save_png((dir_ / "no_such_folder" / "shot.png").string(), window_.width(), window_.height()));

  // Detaches the context so that init finds none. The inner scope also destroys the second
  // renderer while nothing is current.
  SDL_GL_MakeCurrent(window_.window(), nullptr);
  {
    GlRenderer other;
    EXPECT_FALSE(other.init(dir_.string(), &err));
    EXPECT_NE(err.find("no current OpenGL context"), std::string::npos) << err;
  }
  // Must be restored, since TearDown shuts the fixture's renderer down and needs its context for
  // that.
  SDL_GL_MakeCurrent(window_.window(), window_.context());
}

// The first frames of a run are where a timer query is easiest to get wrong (begun
// before its pass's framebuffer is bound, read before it is ready): no pass may
// read longer than the frames it was measured in took on the wall clock.
TEST_F(RendererTest, PassTimesFitInTheFramesTheyWereMeasuredIn) {
  GpuPassTimer& timer = renderer_.pass_timer();
  if (!timer.available()) GTEST_SKIP() << "no timer queries on this GL";
  Engine e;
  build_yard(e);
  auto started = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 8; ++frame) {
    renderer_.render(e, window_.width(), window_.height());
    SDL_GL_SwapWindow(window_.window());
    timer.end_frame();
    // Counted from before the first frame, so it bounds the time of whichever earlier frame a late
    // query result belongs to.
    double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    for (GpuPass p : {GpuPass::Shadow, GpuPass::World}) {
      EXPECT_GE(timer.ms(p), 0.0) << gpu_pass_name(p) << " after frame " << frame;
      EXPECT_LE(timer.ms(p), wall_ms) << gpu_pass_name(p) << " after frame " << frame;
    }
  }
  // Zero passes the checks in the loop, because a result may arrive some frames late. By now each
  // pass must have delivered one.
  EXPECT_GT(timer.ms(GpuPass::World), 0.0) << "the world pass was never timed";
  EXPECT_GT(timer.ms(GpuPass::Shadow), 0.0) << "the shadow pass was never timed";
}

// The same yard through an OpenGL ES 3.0 context: the shaders' GLSL ES path.
class RendererEsTest : public RendererTest {
 protected:
  // Switches the window to an ES 3.0 context; the rest of the fixture is inherited. The tests
  // written for RendererTest are not repeated here.
  bool gles() const override { return true; }
};

TEST_F(RendererEsTest, YardRendersOnOpenGlEs3) {
  Engine e;
  build_yard(e);
  PixelImage img = shoot(e, "yard_es");
  EXPECT_LE(colour_distance(rgb_at(img, img.width / 2, 2), to_rgb(Camera{}.clear_color)), 3);
  Rgb mid = centre(img);
  EXPECT_GT(mid.r, 2 * mid.g) << mid;
  auto [sx, sy] = project(kEye, {0, 0, 0}, 60, 300, {-1.6f, 0, 0.2f});
  auto [lx, ly] = project(kEye, {0, 0, 0}, 60, 300, {3.0f, 0, 0.2f});
  EXPECT_LT(patch_luminance(img, sx, sy), 0.7 * patch_luminance(img, lx, ly));
}

// The built-in shapes, checked on their vertex data (no GL needed).
TEST(MeshPrimitives, ShapesAreClosedUnitSizedAndFaceOutwards) {
  for (const std::string& name : primitive_names()) {
    SCOPED_TRACE(name);
    // Starts as false, so the check below passes only if build_primitive really sets it.
    bool known = false;
    MeshData m = build_primitive(name, &known);
    EXPECT_TRUE(known);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);

    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : m.vertices) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
      EXPECT_NEAR(length(v.normal), 1.0f, 1e-4f);
    }
    // The plane is flat and the arrow a slab 0.1 high; the other shapes fill a unit cube.
    float expected_y = name == "plane" ? 0.0f : name == "arrow" ? 0.1f : 1.0f;
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hi.y - lo.y, expected_y, 1e-4f);
    EXPECT_NEAR(hi.z - lo.z, 1.0f, 1e-4f);
    // hi + lo is twice the centre, so zero on each axis means the shape is centred on the origin.
    EXPECT_NEAR((hi + lo).x, 0.0f, 1e-4f);
    EXPECT_NEAR((hi + lo).y, 0.0f, 1e-4f);
    EXPECT_NEAR((hi + lo).z, 0.0f, 1e-4f);

    // Counter-clockwise seen from the side the normals point to.
    int inward = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                       &c = m.vertices[m.indices[i + 2]];
      // The cross product points to the side from which a, b, c run counter-clockwise, and its
      // length is twice the triangle's area. A near-zero length means a degenerate triangle.
      Vec3 face = cross(b.position - a.position, c.position - a.position);
      EXPECT_GT(length(face), 1e-7f) << "triangle " << i / 3 << " has no area";
      if (dot(face, a.normal + b.normal + c.normal) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);

    // Closed: with vertices welded by position, every edge a->b has one b->a.
    if (name == "plane") continue;
    std::map<std::tuple<long, long, long>, int> welded;
    // Numbers positions in order of first appearance, rounded to a grid of 0.0001, so 0.5 becomes
    // 5000. Corners that are stored several times with different normals share one number; emplace
    // leaves an existing entry alone and returns it.
    auto id = [&](Vec3 p) {
      auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
      return welded.emplace(key, static_cast<int>(welded.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (size_t i = 0; i < m.indices.size(); i += 3)
      for (int k = 0; k < 3; ++k)
        edges[{id(m.vertices[m.indices[i + k]].position), id(m.vertices[m.indices[i + (k + 1) % 3]].position)}]++;
    int open = 0;
    for (auto& [edge, n] : edges) {
      auto back = edges.find({edge.second, edge.first});
      // Neighbouring triangles with the same winding run along their shared edge in opposite
      // directions. A missing partner means a hole, and a count above one means a doubled or
      // flipped triangle.
      if (n != 1 || back == edges.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0);
  }

  // Starts as true this time, so that an unknown name has to clear it. The fallback is compared
  // with the cube by index count only.
  bool known = true;
  MeshData fallback = build_primitive("teapot", &known);
  EXPECT_FALSE(known);
  EXPECT_EQ(fallback.indices.size(), build_primitive("cube").indices.size());
}

}  // namespace
