/*
 * Holds the GLSL text for the shadow pass and the lit pass, and picks the defines that turn one
 * fragment body into four variants. In the lit pass the vertex shader passes on world position,
 * normal, texture coordinates and light-space position; the fragment shader adds sky and ground
 * ambient to sunlight scaled by shadow visibility, then blends towards the fog colour by distance.
 * The defines must come before the body, since its preprocessor lines test them.
 */
#include "engine/render/gl/ForwardShaders.h"

namespace engine {

// The shadow lookup position is pushed out along the normal before projection, while gl_Position
// uses the true one. Texture coordinates are scaled, then shifted: a_uv 0.5 with tiling 4 and
// offset 0.25 gives 2.25.
const char* const kForwardVertexShader = R"glsl(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform vec4 u_uv_transform;        // xy: tiling, zw: offset
uniform float u_shadow_normal_offset;  // metres along the normal, against acne

out vec3 v_world_pos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_light_pos;

void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec3 n = normalize(u_normal_matrix * a_normal);
  v_world_pos = world.xyz;
  v_normal = n;
  v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
  v_light_pos = u_light_view_proj * vec4(world.xyz + n * u_shadow_normal_offset, 1.0);
  gl_Position = u_view_proj * world;
}
)glsl";

// Built in variants by the defines in front of it (see ForwardShaders.h): a
// software rasteriser runs both sides of every branch for every pixel, so what
// a draw does not need is compiled out rather than switched off.
const char* const kForwardFragmentShader = R"glsl(
in vec3 v_world_pos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_light_pos;

uniform sampler2D u_main_tex;
uniform sampler2DShadow u_shadow_map;
uniform vec4 u_color;
uniform float u_opaque;
uniform vec3 u_camera_pos;
uniform vec3 u_to_sun;              // unit vector towards the sun
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;           // start, end (metres from the camera)
uniform vec3 u_shadow_params;       // x: texel size, y/z: fade-out start/end distance

layout(location = 0) out vec4 frag_color;

#if !defined(UNLIT) && SHADOW_TAPS > 0
float sun_visibility(float view_distance) {
  // Past the shadowed reach nothing is sampled (most of the distant ground).
  float fade = clamp((view_distance - u_shadow_params.y) / max(u_shadow_params.z - u_shadow_params.y, 0.001), 0.0, 1.0);
  if (fade >= 1.0) return 1.0;
  vec3 p = v_light_pos.xyz / v_light_pos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 4
  // Four comparison taps half a texel off the centre: each blends 2x2 texels,
  // together a tent over 3x3, as smooth as nine point taps at under half the cost.
  float h = 0.5 * u_shadow_params.x;
  float lit = 0.25 * (texture(u_shadow_map, vec3(p.xy + vec2(-h, -h), p.z)) +
                      texture(u_shadow_map, vec3(p.xy + vec2(h, -h), p.z)) +
                      texture(u_shadow_map, vec3(p.xy + vec2(-h, h), p.z)) +
                      texture(u_shadow_map, vec3(p.xy + vec2(h, h), p.z)));
#else
  float lit = texture(u_shadow_map, p);  // one tap: the comparison's own 2x2 blend
#endif
  return mix(lit, 1.0, fade);
}
#endif

void main() {
  vec4 base = u_color * texture(u_main_tex, v_uv);
  float view_distance = length(v_world_pos - u_camera_pos);
#ifdef UNLIT
  vec3 rgb = base.rgb;
#else
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, u_to_sun), 0.0);
#if SHADOW_TAPS > 0
  float vis = ndl > 0.0 ? sun_visibility(view_distance) : 1.0;
#else
  float vis = 1.0;
#endif
  vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
  vec3 rgb = base.rgb * (ambient + u_sun_color * (ndl * vis));
#endif
  float fog = smoothstep(u_fog_range.x, u_fog_range.y, view_distance);
  rgb = mix(rgb, u_fog_color, fog);
  frag_color = vec4(clamp(rgb, 0.0, 1.0), mix(base.a, 1.0, u_opaque));
}
)glsl";

// Each variant defines SHADOW_TAPS because the fragment body compares it in preprocessor
// conditions, and GLSL does not treat an undefined name there as 0.
const char* forward_variant_defines(ForwardVariant v) {
  switch (v) {
    case ForwardVariant::LitShadowWide: return "#define SHADOW_TAPS 4\n";
    case ForwardVariant::LitShadowOne: return "#define SHADOW_TAPS 1\n";
    case ForwardVariant::LitNoShadow: return "#define SHADOW_TAPS 0\n";
    // UNLIT leaves out the normal, sun and ambient work; texture, colour and fog remain.
    case ForwardVariant::Unlit: return "#define SHADOW_TAPS 0\n#define UNLIT\n";
  }
  // Reached only by a value outside the enum.
  return "";
}

// Takes just the position, at location 0 as in the forward shader, so the same vertex arrays serve
// both passes.
const char* const kShadowVertexShader = R"glsl(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_light_view_proj;
void main() {
  gl_Position = u_light_view_proj * (u_model * vec4(a_position, 1.0));
}
)glsl";

// Empty because the pass stores depth alone, which GL writes from gl_Position without any shader
// output.
const char* const kShadowFragmentShader = R"glsl(
void main() {
}
)glsl";

}  // namespace engine
