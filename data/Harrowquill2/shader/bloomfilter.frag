#version 150 core
// Bright pass: keeps what shines above the threshold, so only highlights bloom. The glow is worked out
// on a grid a quarter of the picture's width and height: each cell takes its 4 x 4 block of the scene
// from mipmap level 2, so every pixel of a block gets the same value and the glow passes can run at
// the grid's size with the same result.
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

const int kGlowLevel = 2;
const float kThreshold = 0.62;

void main() {
  ivec2 cells = textureSize(tex, kGlowLevel);
  ivec2 cell = min(ivec2(v_texcoords * vec2(cells)), cells - 1);
  vec3 c = texelFetch(tex, cell, kGlowLevel).rgb;
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  float keep = smoothstep(kThreshold, kThreshold + 0.25, luma);
  out_color = vec4(c * keep, 1.0);
}
