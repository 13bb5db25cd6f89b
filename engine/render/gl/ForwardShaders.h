// ForwardShaders: GLSL bodies of the forward renderer, in the subset shared by
// GLSL 3.30 core and GLSL ES 3.00 (GlShader puts the #version line in front).
//
//   forward  lit pass: sun with a PCF-filtered shadow map, sky/ground ambient,
//            main texture with tiling and offset, unlit switch, distance fog
//   shadow   depth-only pass from the sun
#pragma once

namespace engine {

extern const char* const kForwardVertexShader;
extern const char* const kForwardFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;

}  // namespace engine
