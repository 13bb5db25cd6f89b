/*
 * Draws the world into whichever framebuffer the caller has bound. render() picks a camera,
 * collect() turns enabled mesh renderers into world-space DrawItems, fit_shadow() and
 * shadow_pass() fill the sun's depth map, and main_pass() culls, sorts and shades. The passes
 * share the DrawItems and GL objects held in Impl. init() needs a current context and must succeed
 * before render(), save_png() or texture_id() do any work, and the same context must be current
 * when the renderer is shut down.
 */
#include "engine/render/gl/GlRenderer.h"

#include <SDL.h>
#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/ForwardShaders.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/GpuPassTimer.h"

namespace engine {
namespace {

// init() writes these units into the sampler uniforms and the passes bind textures to them, so
// both sides must use the same constants.
constexpr int kMainTextureUnit = 0;
constexpr int kShadowTextureUnit = 1;
// Casters this far behind the shadowed part of the view (towards the sun) still
// cast into it: tall cranes, buildings.
constexpr float kShadowCasterMargin = 100.0f;
// Bounds wider than this (metres of radius) are drawn after everything else.
constexpr float kWideRadius = 10.0f;

// Matrices are column-major, with the translation in m[12] to m[14]. The bottom row is ignored, so
// this suits affine matrices, not projections.
Vec3 transform_point(const Mat4& m, Vec3 p) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

// Points with dot(n, p) + d >= 0 are on the inner side; with n of unit length that sum is a
// distance in world units.
struct Plane {
  Vec3 n;
  float d;
};

// The six clip planes of a view-projection matrix (Gribb & Hartmann), normalised.
struct Frustum {
  Plane planes[6];
  explicit Frustum(const Mat4& vp) {
    // Element (row r, column c) sits at m[c * 4 + r], so a row is gathered in steps of four.
    auto row = [&](int r) { return std::array<float, 4>{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto make = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float sign) {
      Vec3 n{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2]};
      float d = a[3] + sign * b[3];
      float len = length(n);
      // A degenerate matrix can give a zero normal; it is kept as it is rather than divided by
      // zero.
      return len > 0 ? Plane{n / len, d / len} : Plane{n, d};
    };
    // A point is inside the clip volume when -w <= x <= w, and likewise for y and z. Row 3 plus
    // row 0 is the x >= -w side, row 3 minus row 0 the x <= w side.
    planes[0] = make(r3, r0, 1);
    planes[1] = make(r3, r0, -1);
    planes[2] = make(r3, r1, 1);
    planes[3] = make(r3, r1, -1);
    planes[4] = make(r3, r2, 1);
    planes[5] = make(r3, r2, -1);
  }
  // Rejects a sphere lying wholly behind one plane: at signed distance -3 a radius of 2 is culled,
  // a radius of 4 kept. Near the corners a sphere outside can still pass, which costs a draw but
  // loses nothing visible.
  bool sees_sphere(Vec3 c, float r) const {
    for (const auto& p : planes)
      if (dot(p.n, c) + p.d < -r) return false;
    return true;
  }
};

struct View {
  Vec3 eye;
  Vec3 forward;
  Vec3 up;
  float fov_y = 60, near_clip = 0.3f, far_clip = 1000;
  Color clear;
};

// The active, enabled camera of highest depth; ties go to the later in scene order.
View choose_view(World& world) {
  const Camera* best = nullptr;
  for (GameObject* o : world.objects_in_order()) {
    if (!o->active_in_hierarchy()) continue;
    for (Camera* c : o->get_components<Camera>())
      if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
  }
  View v;
  if (best) {
    const Transform& t = best->game_object().transform();
    v.eye = t.position();
    v.forward = t.forward();
    v.up = t.up();
    v.fov_y = best->field_of_view;
    v.near_clip = best->near_clip;
    v.far_clip = best->far_clip;
    v.clear = best->clear_color;
  } else {
    // With no usable camera the view looks at the origin from a fixed point, and a default-built
    // Camera supplies the lens and clear colour.
    static const Camera defaults;
    v.eye = {0, 15, -25};
    v.forward = normalize(Vec3{0, 0, 0} - v.eye);
    v.up = {0, 1, 0};
    v.fov_y = defaults.field_of_view;
    v.near_clip = defaults.near_clip;
    v.far_clip = defaults.far_clip;
    v.clear = defaults.clear_color;
  }
  // Keep the projection well formed whatever a scene file says.
  v.fov_y = std::clamp(v.fov_y, 1.0f, 179.0f);
  v.near_clip = std::max(v.near_clip, 0.01f);
  // Near and far must differ or the projection divides by zero: near 0.3 with far 0.1 gives far
  // 0.303.
  v.far_clip = std::max(v.far_clip, v.near_clip * 1.01f);
  return v;
}

// One mesh to draw this frame. The mesh and material are borrowed by pointer from Impl::meshes and
// the MeshRenderer, so an item must not be used after either is gone.
struct DrawItem {
  const GlMesh* mesh;
  const Material* material;
  unsigned texture;
  Mat4 model;
  float normal_matrix[9];
  bool mirrored;
  Vec3 centre;   // world bounding sphere
  float radius;
  bool casts;
  // Filled in by main_pass() for items that pass its culling; collect() leaves the defaults.
  float view_distance = 0;
  int variant = 0;  // ForwardVariant of the main pass
};

// Inverse transpose of the model's 3x3 part, so that normals stay perpendicular
// under non-uniform scale: the cofactor matrix over the determinant. Written
// column-major for GL. False for a scale that squashes the mesh to nothing.
bool normal_matrix(const Mat4& m, float out[9], bool* mirrored) {
  auto a = [&](int r, int c) { return m.m[c * 4 + r]; };
  auto cofactor = [&](int r, int c) {
    // Taking the next two rows and columns modulo 3 builds in the alternating sign. For r = 0, c =
    // 1 the columns are 2 and 0, so the product difference comes out already negated.
    int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
    return a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);  // cyclic order carries the sign
  };
  float det = a(0, 0) * cofactor(0, 0) + a(0, 1) * cofactor(0, 1) + a(0, 2) * cofactor(0, 2);
  // Nothing is written to the outputs in this case, so the caller has to drop the item. A zero
  // scale on any axis ends here.
  if (std::fabs(det) < 1e-12f) return false;
  // For a scale of (2, 1, 1) the diagonal cofactors are 1, 2, 2 and the determinant 2, which gives
  // 0.5, 1, 1: normals shrink along the axis on which the mesh is stretched.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = cofactor(r, c) / det;
  *mirrored = det < 0;
  return true;
}

// Each column's length is the scale along one axis. The largest is used for the bounding radius,
// so a scale of (1, 3, 2) multiplies it by 3 and the sphere still holds the stretched mesh.
float max_axis_scale(const Mat4& m) {
  auto col = [&](int c) { return length(Vec3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}); };
  return std::max({col(0), col(1), col(2)});
}

}  // namespace

// The state behind GlRenderer. ready turns true at the very end of init() and false in release();
// settings outlive both, so they can be set before init().
struct GlRenderer::Impl {
  bool ready = false;
  RenderSettings settings;
  RenderStats stats;
  GlTextureCache textures;
  GpuPassTimer timer;
  std::unordered_map<std::string, GlMesh> meshes;
  // Indexed by the numeric value of ForwardVariant, as is fu below.
  GlProgram forward[kForwardVariantCount];
  GlProgram shadow;
  unsigned shadow_fbo = 0, shadow_tex = 0;
  int shadow_size = 0;
  // A plain int because glGetIntegerv writes into it.
  int target_fbo = 0;  // the framebuffer the last render() drew into

  struct ForwardUniforms {
    // init() fills this struct by position, so the order of members here and of the names there
    // must change together.
    int model, normal_matrix, view_proj, light_view_proj, uv_transform, shadow_normal_offset;
    int color, opaque, camera_pos, to_sun, sun_color, ambient_sky, ambient_ground;
    int fog_color, fog_range, shadow_params, main_tex, shadow_map;
  } fu[kForwardVariantCount]{};
  struct ShadowUniforms {
    int model, light_view_proj;
  } su{};

  std::vector<DrawItem> items;  // kept between frames to reuse their memory
  // Pointers into items, rebuilt by main_pass(). They dangle once items grows or is refilled, so
  // nothing may be added between sorting and drawing.
  std::vector<const DrawItem*> opaque, blended;

  // The returned reference stays good while other meshes are inserted, since unordered_map does
  // not move its elements. The fallback needs "cube" among the primitives, because at() throws for
  // a missing key.
  const GlMesh& mesh_for(const std::string& name) {
    auto it = meshes.find(name);
    if (it != meshes.end()) return it->second;
    log_once(LogLevel::Warn, "mesh:" + name, "unknown mesh '" + name + "', drawing a cube");
    return meshes.at("cube");
  }

  bool init(const std::string& asset_dir, std::string* error);
  void release();
  void size_shadow_map();
  void collect(World& world);
  bool fit_shadow(const View& view, float aspect, Mat4* light_vp, float* texel_world);
  void shadow_pass(const Mat4& light_vp);
  void main_pass(const View& view, const Mat4& view_proj, const Mat4& light_vp, bool shadows_on,
                 float texel_world, int width, int height);
  // What the main pass has bound, so that draws change only what differs.
  struct Bound {
    unsigned texture = 0;
    // No variant has the value -1, so the first draw selects its program.
    int variant = -1;
    // The u_opaque value wanted now; use_variant() copies it into each program it switches to.
    float opaque = 1;
  };
  void use_variant(int variant, Bound* bound);
  void draw_item(const DrawItem& it, Bound* bound);
};

bool GlRenderer::Impl::init(const std::string& asset_dir, std::string* error) {
  // Each failure goes through here, so whatever was created up to that point is released and a
  // failed init() leaves no GL objects behind.
  auto fail = [&](std::string message) {
    if (error) *error = "renderer: " + std::move(message);
    release();
    return false;
  };
  if (!SDL_GL_GetCurrentContext()) return fail("no current OpenGL context (create the window's context first)");
  int version = engine::gl::gl_version();
  bool desktop = engine::gl::is_desktop_gl();
  // Versions are major * 10 + minor: a desktop 3.2 context reports 32 and is refused, while an ES
  // 3.0 context reports 30 and passes.
  if ((desktop && version < 33) || (!desktop && version < 30)) {
    return fail(std::string("OpenGL ") + (desktop ? "3.3" : "ES 3.0") + " or newer needed, the context has " +
                std::to_string(version / 10) + "." + std::to_string(version % 10));
  }

  std::string err;
  for (int v = 0; v < kForwardVariantCount; ++v) {
    std::string body = std::string(forward_variant_defines(static_cast<ForwardVariant>(v))) + kForwardFragmentShader;
    if (!forward[v].build("forward", kForwardVertexShader, body, &err)) return fail(err);
    GlProgram& f = forward[v];
    // Listed in the order of ForwardUniforms. GL gives location -1 to a uniform that a variant
    // compiles out and ignores writes to it, so main_pass() can set the same list on all variants.
    fu[v] = {f.uniform("u_model"),         f.uniform("u_normal_matrix"), f.uniform("u_view_proj"),
             f.uniform("u_light_view_proj"), f.uniform("u_uv_transform"), f.uniform("u_shadow_normal_offset"),
             f.uniform("u_color"),         f.uniform("u_opaque"),        f.uniform("u_camera_pos"),
             f.uniform("u_to_sun"),        f.uniform("u_sun_color"),     f.uniform("u_ambient_sky"),
             f.uniform("u_ambient_ground"), f.uniform("u_fog_color"),     f.uniform("u_fog_range"),
             f.uniform("u_shadow_params"), f.uniform("u_main_tex"),      f.uniform("u_shadow_map")};
    // Sampler units are kept by the program, so setting them once is enough, but the program must
    // be in use. Left at the default, both samplers would name unit 0, and GL refuses to draw with
    // two sampler types on one unit.
    glUseProgram(f.id());
    glUniform1i(fu[v].main_tex, kMainTextureUnit);
    glUniform1i(fu[v].shadow_map, kShadowTextureUnit);
  }
  if (!shadow.build("shadow", kShadowVertexShader, kShadowFragmentShader, &err)) return fail(err);
  su = {shadow.uniform("u_model"), shadow.uniform("u_light_view_proj")};
  glUseProgram(0);

  for (const auto& name : primitive_names()) meshes.emplace(name, GlMesh(build_primitive(name)));

  glGenTextures(1, &shadow_tex);
  // Needs the texture name generated just above. shadow_size is 0 at this point, so storage is
  // allocated whatever size the settings ask for.
  size_shadow_map();
  glBindTexture(GL_TEXTURE_2D, shadow_tex);
  // Linear filtering with comparison gives each PCF tap a 2x2 blend for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a texture read return how much of the footprint passes the depth comparison instead of
  // the depth itself, as sampler2DShadow requires.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Remembered so that the caller's framebuffer is bound again after the shadow map's is set up.
  GLint previous_fbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_fbo);
  glGenFramebuffers(1, &shadow_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
  GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are turned off; desktop GL 3.3
  // can otherwise call the framebuffer incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
  if (status != GL_FRAMEBUFFER_COMPLETE) return fail("shadow map framebuffer incomplete (status " + std::to_string(status) + ")");

  textures.init(asset_dir, static_cast<float>(settings.max_anisotropy));
  timer.init();

  GLenum gl_error = glGetError();
  if (gl_error != GL_NO_ERROR) {
    // Drain the queue so that the message names the first fault only.
    while (glGetError() != GL_NO_ERROR) {
    }
    return fail("OpenGL error " + std::to_string(gl_error) + " while setting up");
  }
  // Set last, so that render() does nothing until every step above has succeeded.
  ready = true;
  return true;
}

// Copes with a half-finished init(): names still 0 are skipped. The context must be current, since
// the meshes and programs delete their GL objects here.
void GlRenderer::Impl::release() {
  ready = false;
  timer.release();
  textures.release();
  meshes.clear();
  for (GlProgram& f : forward) f.release();
  shadow.release();
  if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
  if (shadow_tex) glDeleteTextures(1, &shadow_tex);
  shadow_fbo = shadow_tex = 0;
  // Makes the next size_shadow_map() allocate storage for the new texture even if the wanted size
  // has not changed.
  shadow_size = 0;
}

// (Re)allocates the shadow map at the size the settings ask for, within what
// the context allows.
void GlRenderer::Impl::size_shadow_map() {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // The inner max keeps the upper bound from falling below 256, as std::clamp requires. With a
  // limit of 4096, a setting of 8192 becomes 4096 and one of 100 becomes 256.
  int wanted = std::clamp(settings.shadow_map_size, 256, std::max(256, static_cast<int>(max_size)));
  // render() calls this every frame with shadows on, so an unchanged size must cost no
  // reallocation.
  if (wanted == shadow_size) return;
  shadow_size = wanted;
  glBindTexture(GL_TEXTURE_2D, shadow_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size, shadow_size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::Impl::collect(World& world) {
  items.clear();
  for (GameObject* o : world.objects_in_order()) {
    if (!o->active_in_hierarchy() || o->pending_destroy()) continue;
    for (MeshRenderer* mr : o->get_components<MeshRenderer>()) {
      if (!mr->enabled()) continue;
      const Material& mat = mr->material();
      if (mat.color.a <= 0.0f) continue;  // fully transparent: nothing to see
      DrawItem it;
      it.mesh = &mesh_for(mr->mesh);
      it.material = &mat;
      it.texture = textures.get(mat.main_texture);
      // The mesh is scaled by size and moved by offset first, then takes the object's transform.
      // With the object at x = 10, scaled by 2 and unrotated, an offset of x = 1 puts the mesh at
      // x = 12.
      it.model = o->transform().world_matrix() * Mat4::trs(mr->offset, Quat{}, mr->size);
      if (!normal_matrix(it.model, it.normal_matrix, &it.mirrored)) continue;  // squashed flat to nothing
      it.centre = transform_point(it.model, it.mesh->bounds_centre());
      it.radius = it.mesh->bounds_radius() * max_axis_scale(it.model);
      // The shadow map holds depth alone, so a see-through caster would throw a full shadow; such
      // items are left out, as are unlit ones.
      it.casts = mr->cast_shadows && !mat.unlit && mat.color.a >= 1.0f;
      items.push_back(it);
    }
  }
}

// An orthographic box from the sun around the bounding sphere of the view's
// first `shadow_distance` metres, snapped to whole shadow texels so that the
// shadows do not crawl while the camera moves.
bool GlRenderer::Impl::fit_shadow(const View& view, float aspect, Mat4* light_vp, float* texel_world) {
  // Shadows reach no farther than the camera sees. If that range ends before the near plane there
  // is nothing to shadow and the frame is drawn without.
  float far_d = std::min(settings.shadow_distance, view.far_clip);
  if (far_d <= view.near_clip) return false;
  Vec3 f = normalize(view.forward);
  Vec3 r = normalize(cross(f, view.up));
  Vec3 u = cross(r, f);
  // Half the view's height at distance 1. With a 90 degree field of view th is 1, so at d = 10 and
  // aspect 2 the corners lie 10 up or down and 20 to either side.
  float th = std::tan(view.fov_y * kDegToRad * 0.5f);
  Vec3 corners[8];
  int k = 0;
  for (float d : {view.near_clip, far_d})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) corners[k++] = view.eye + f * d + r * (sx * d * th * aspect) + u * (sy * d * th);
  Vec3 centre{};
  for (const Vec3& c : corners) centre += c;
  centre = centre / 8.0f;
  float radius = 0;
  for (const Vec3& c : corners) radius = std::max(radius, distance(c, centre));
  // Whole metres keep the radius, and with it the texel size, from changing by rounding noise as
  // the camera turns, which would shift the snapping grid. A radius of 41.3 becomes 42.
  radius = std::ceil(radius);

  Vec3 dir = normalize(settings.sun_direction);
  // A unit vector has length 1, so anything this short means the settings gave no usable sun
  // direction.
  if (length(dir) < 0.5f) return false;
  // look_at() needs an up vector that is not parallel to the view direction, so a nearly vertical
  // sun takes the z axis instead.
  Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  float texel = 2 * radius / static_cast<float>(shadow_size);
  Mat4 rot = Mat4::look_at({0, 0, 0}, dir, up);
  Vec3 c_ls = transform_point(rot, centre);
  // Snapping is done in the sun's rotated axes, where texels line up with x and y. With a texel of
  // 0.04, x = 1.23 is 30.75 texels and drops to 30, or 1.2. Depth needs no snapping.
  c_ls.x = std::floor(c_ls.x / texel) * texel;
  c_ls.y = std::floor(c_ls.y / texel) * texel;
  centre = transform_point(rot.inverse_rigid(), c_ls);

  // The sun's eye is set back beyond the sphere to take in casters outside the view. For a radius
  // of 42 it stands 142 metres from the centre and the box is 184 deep.
  float back = radius + kShadowCasterMargin;
  Mat4 light_view = Mat4::look_at(centre - dir * back, centre, up);
  Mat4 proj = Mat4::orthographic(-radius, radius, -radius, radius, 0.0f, back + radius);
  *light_vp = proj * light_view;
  *texel_world = texel;
  return true;
}

void GlRenderer::Impl::shadow_pass(const Mat4& light_vp) {
  // Casters are culled against the sun's box, not the camera's view, because something off screen
  // can still throw a shadow into it.
  Frustum light_box(light_vp);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glViewport(0, 0, shadow_size, shadow_size);
  // glClear obeys the depth mask, so writes must be on before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both faces: open shapes (planes, arrows) cast too; the slope-scaled offset
  // keeps lit faces from shadowing themselves.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadow.id());
  glUniformMatrix4fv(su.light_view_proj, 1, GL_FALSE, light_vp.m);
  for (const DrawItem& it : items) {
    if (!it.casts || !light_box.sees_sphere(it.centre, it.radius)) continue;
    glUniformMatrix4fv(su.model, 1, GL_FALSE, it.model.m);
    it.mesh->draw();
    // Both passes add to the same counters, so a visible object that casts a shadow counts twice.
    stats.draw_calls++;
    stats.triangles += it.mesh->triangle_count();
  }
  // The offset must not carry over into the main pass, where it would shift the depths of the
  // scene.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::use_variant(int variant, Bound* bound) {
  if (variant == bound->variant) return;
  glUseProgram(forward[variant].id());
  // Uniform values belong to a program, so the current u_opaque has to be written again after a
  // switch.
  glUniform1f(fu[variant].opaque, bound->opaque);
  bound->variant = variant;
}

void GlRenderer::Impl::draw_item(const DrawItem& it, Bound* bound) {
  const Material& m = *it.material;
  if (it.texture != bound->texture) {
    glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
    glBindTexture(GL_TEXTURE_2D, it.texture);
    bound->texture = it.texture;
  }
  use_variant(it.variant, bound);
  const ForwardUniforms& u = fu[it.variant];
  // A mirrored model reverses the winding of its triangles. Without the swap culling would remove
  // the near faces, and the shader would flip the normals of the rest.
  glFrontFace(it.mirrored ? GL_CW : GL_CCW);
  glUniformMatrix4fv(u.model, 1, GL_FALSE, it.model.m);
  glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, it.normal_matrix);
  glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform4f(u.uv_transform, m.main_texture_scale.x, m.main_texture_scale.y, m.main_texture_offset.x,
              m.main_texture_offset.y);
  it.mesh->draw();
  stats.draw_calls++;
  stats.triangles += it.mesh->triangle_count();
}

void GlRenderer::Impl::main_pass(const View& view, const Mat4& view_proj, const Mat4& light_vp, bool shadows_on,
                                 float texel_world, int width, int height) {
  // The shadow pass has bound its own framebuffer and viewport, so both are set again here.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_fbo));
  glViewport(0, 0, width, height);
  glClearColor(view.clear.r, view.clear.g, view.clear.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Vec3 to_sun = -normalize(settings.sun_direction);
  // smoothstep() needs start < end; a start at or past the end means a hard edge there.
  float fog_start = view.far_clip * settings.fog_start;
  float fog_end = std::max(view.far_clip * settings.fog_end, fog_start + 0.01f);
  float shadow_reach = std::min(settings.shadow_distance, view.far_clip);
  // Uniforms are not shared between programs, so every variant gets the frame's values, even one
  // that no item ends up using.
  for (int v = 0; v < kForwardVariantCount; ++v) {
    const ForwardUniforms& u = fu[v];
    glUseProgram(forward[v].id());
    glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, view_proj.m);
    glUniformMatrix4fv(u.light_view_proj, 1, GL_FALSE, light_vp.m);
    glUniform1f(u.shadow_normal_offset, texel_world * 1.5f);
    glUniform3f(u.camera_pos, view.eye.x, view.eye.y, view.eye.z);
    glUniform3f(u.to_sun, to_sun.x, to_sun.y, to_sun.z);
    glUniform3f(u.sun_color, settings.sun_color.r, settings.sun_color.g, settings.sun_color.b);
    glUniform3f(u.ambient_sky, settings.ambient_sky.r, settings.ambient_sky.g, settings.ambient_sky.b);
    glUniform3f(u.ambient_ground, settings.ambient_ground.r, settings.ambient_ground.g, settings.ambient_ground.b);
    // Fog takes the clear colour, so distant things fade into the background.
    glUniform3f(u.fog_color, view.clear.r, view.clear.g, view.clear.b);
    glUniform2f(u.fog_range, fog_start, fog_end);
    // Shadows fade out over the last fifth of their reach: with a reach of 100 metres, from 80 to
    // 100.
    glUniform3f(u.shadow_params, 1.0f / static_cast<float>(shadow_size), shadow_reach * 0.8f, shadow_reach);
  }
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_tex);

  // Each draw gets the cheapest variant that draws it the same: no shadow taps
  // for a thing wholly past the shadowed reach or outside the shadow map, where
  // every tap would read "lit".
  auto lit = static_cast<int>(!shadows_on                  ? ForwardVariant::LitNoShadow
                              : settings.shadow_wide_filter ? ForwardVariant::LitShadowWide
                                                            : ForwardVariant::LitShadowOne);
  Frustum frustum(view_proj);
  // Consulted only when shadows are on; with them off light_vp has not been fitted, and the test
  // on lit below comes first.
  Frustum light_box(light_vp);
  // The normal offset moves a lookup a little outside the thing's bounds.
  float lookup_margin = texel_world * 1.5f + 0.01f;
  opaque.clear();
  blended.clear();
  for (DrawItem& it : items) {
    if (!frustum.sees_sphere(it.centre, it.radius)) continue;
    // Measured to the centre of the bounds. Subtracting the radius gives the nearest point: a
    // centre at 130 with radius 20 starts at 110, past a shadow reach of 100.
    it.view_distance = distance(it.centre, view.eye);
    if (it.material->unlit) {
      it.variant = static_cast<int>(ForwardVariant::Unlit);
    } else if (lit != static_cast<int>(ForwardVariant::LitNoShadow) &&
               (it.view_distance - it.radius >= shadow_reach ||
                !light_box.sees_sphere(it.centre, it.radius + lookup_margin))) {
      it.variant = static_cast<int>(ForwardVariant::LitNoShadow);
    } else {
      it.variant = lit;
    }
    (it.material->color.a < 1.0f ? blended : opaque).push_back(&it);
  }
  // Opaque: the wide things (the ground, berms, road slabs) last, near to far by
  // the far side of their bounds, so that the depth test spares every pixel of
  // them that something in front already covers its shading (on a software
  // rasteriser that shading is the frame). The rest grouped by texture and mesh
  // to save binds; their order among themselves stays as it was, so where two
  // parts of a vehicle meet face to face the same one shows.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem* a, const DrawItem* b) {
    bool wide_a = a->radius > kWideRadius, wide_b = b->radius > kWideRadius;
    // If just one of the two is wide, the narrow one goes first.
    if (wide_a != wide_b) return wide_b;
    if (wide_a) {
      float fa = a->view_distance + a->radius, fb = b->view_distance + b->radius;
      if (fa != fb) return fa < fb;
    }
    return a->texture != b->texture ? a->texture < b->texture : a->mesh < b->mesh;
  });
  // Blending depends on order, so the farthest is drawn first. The stable sort keeps scene order
  // for equal distances, so such items do not swap between frames.
  std::stable_sort(blended.begin(), blended.end(),
                   [](const DrawItem* a, const DrawItem* b) { return a->view_distance > b->view_distance; });

  Bound bound;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  for (const DrawItem* it : opaque) draw_item(*it, &bound);

  if (!blended.empty()) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1. The colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended items are still tested against the opaque depth but write none, so one does not hide
    // another behind it.
    glDepthMask(GL_FALSE);
    bound.opaque = 0;
    // use_variant() returns early for the program already in use, so that one has to be told
    // directly. Others pick the value up from bound when switched to; with nothing drawn yet there
    // is no program to tell.
    if (bound.variant >= 0) glUniform1f(fu[bound.variant].opaque, 0.0f);
    for (const DrawItem* it : blended) draw_item(*it, &bound);
    // Turned back on because the depth mask also governs later depth clears.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Deletes GL objects if init() succeeded, so the context must still be current when the renderer
// is destroyed.
GlRenderer::~GlRenderer() { shutdown(); }

bool GlRenderer::init(const std::string& asset_dir, std::string* error) {
  // Lets init() be called again, for example with another asset directory, without leaking the
  // objects of the first call.
  impl_->release();
  return impl_->init(asset_dir, error);
}

void GlRenderer::shutdown() {
  if (impl_->ready) impl_->release();
}

bool GlRenderer::ready() const { return impl_->ready; }

void GlRenderer::render(Engine& engine, int width, int height) {
  auto started = std::chrono::steady_clock::now();
  Impl& s = *impl_;
  // Cleared before the early return, so a skipped frame reports zeros rather than the previous
  // frame's numbers.
  s.stats = {};
  if (!s.ready || width <= 0 || height <= 0) return;
  // Read before the shadow pass binds its own framebuffer. save_png() later uses the same value by
  // default.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.target_fbo);

  float aspect = static_cast<float>(width) / static_cast<float>(height);
  View view = choose_view(engine.world());
  Mat4 view_m = Mat4::look_at(view.eye, view.eye + view.forward, view.up);
  Mat4 view_proj = Mat4::perspective(view.fov_y, aspect, view.near_clip, view.far_clip) * view_m;

  // Must come before both passes, since they draw from the items it gathers.
  s.collect(engine.world());

  Mat4 light_vp;
  float texel_world = 0;
  // Goes before fit_shadow(), which divides by shadow_size to find the texel size.
  if (s.settings.shadows) s.size_shadow_map();
  bool shadows_on = s.settings.shadows && s.fit_shadow(view, aspect, &light_vp, &texel_world);
  // A scissor box or colour mask left on by earlier drawing would also limit the clears.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  if (shadows_on) {
    s.timer.begin(GpuPass::Shadow);
    s.shadow_pass(light_vp);
    s.timer.end();
  }
  s.timer.begin(GpuPass::World);
  s.main_pass(view, view_proj, light_vp, shadows_on, texel_world, width, height);
  s.timer.end();

  // Leave GL as a UI pass expects to find it.
  glBindVertexArray(0);
  glUseProgram(0);
  // Unit 1 is cleared first so that unit 0 is the active one at the end.
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  // Time spent on the CPU preparing and issuing the frame; the GPU may still be working on it.
  s.stats.cpu_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Reads back what the last render() drew into, or framebuffer 0 if nothing has been rendered yet.
bool GlRenderer::save_png(const std::string& path, int width, int height) {
  return save_png(path, width, height, static_cast<unsigned>(impl_->target_fbo));
}

bool GlRenderer::save_png(const std::string& path, int width, int height, unsigned framebuffer) {
  if (!impl_->ready || width <= 0 || height <= 0) {
    log_error("screenshot '" + path + "': the renderer is not set up or the size is empty");
    return false;
  }
  GLint previous_read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  // The window's framebuffer is read from its back buffer, so take the picture before the swap,
  // after which its contents are undefined. Other framebuffers are read from their first colour
  // attachment.
  glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  PixelImage bottom_up{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read));
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    log_error("screenshot '" + path + "': reading the framebuffer failed (GL error " + std::to_string(e) + ")");
    return false;
  }
  // GL's rows run bottom to top, PNG's top to bottom.
  PixelImage img{width, height, std::vector<uint8_t>(bottom_up.rgba.size())};
  const size_t row = static_cast<size_t>(width) * 4;
  // For a height of 3, output row 0 comes from row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(&bottom_up.rgba[(height - 1 - y) * row], row, &img.rgba[y * row]);
  std::string err;
  if (!write_png(path, img, 3, &err)) {
    log_error("screenshot: " + err);
    return false;
  }
  return true;
}

// Answers 0, GL's name for no texture, while the renderer is not set up, so the cache is not asked
// without a context.
unsigned GlRenderer::texture_id(const std::string& name) { return impl_->ready ? impl_->textures.get(name) : 0; }
GlTextureCache& GlRenderer::textures() { return impl_->textures; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }
// Handed out for writing. Most values are read on each render(), but max_anisotropy is passed to
// the texture cache in init().
RenderSettings& GlRenderer::settings() { return impl_->settings; }
GpuPassTimer& GlRenderer::pass_timer() { return impl_->timer; }

}  // namespace engine
