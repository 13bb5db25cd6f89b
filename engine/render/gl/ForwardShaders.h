// ForwardShaders: GLSL bodies of the forward renderer, in the subset shared by
// GLSL 3.30 core and GLSL ES 3.00 (GlShader puts the #version line in front).
//
//   forward  lit pass: sun with a PCF-filtered shadow map, sky/ground ambient,
//            main texture with tiling and offset, distance fog; compiled in
//            variants (the defines go in front of the body)
//   shadow   depth-only pass from the sun
#pragma once

namespace engine {

// Lit with four shadow taps (soft edges), with one, without shadows; unlit.
enum class ForwardVariant { LitShadowWide, LitShadowOne, LitNoShadow, Unlit };
inline constexpr int kForwardVariantCount = 4;
const char* forward_variant_defines(ForwardVariant v);

extern const char* const kForwardVertexShader;
extern const char* const kForwardFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;

}  // namespace engine
