#version 150 core
// Horizontal half of a separable Gaussian blur over the glow grid (mipmap level 2 of the input, one
// cell per 4 x 4 pixels): five cells, binomial weights.
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

const int kGlowLevel = 2;
const float kWeights[3] = float[3](0.375, 0.25, 0.0625);

vec3 cellAt(ivec2 cell, ivec2 cells) {
  return texelFetch(tex, clamp(cell, ivec2(0), cells - 1), kGlowLevel).rgb;
}

void main() {
  ivec2 cells = textureSize(tex, kGlowLevel);
  ivec2 cell = min(ivec2(v_texcoords * vec2(cells)), cells - 1);
  vec3 sum = cellAt(cell, cells) * kWeights[0];
  for (int k = 1; k <= 2; ++k) {
    sum += (cellAt(cell + ivec2(k, 0), cells) + cellAt(cell - ivec2(k, 0), cells)) * kWeights[k];
  }
  out_color = vec4(sum, 1.0);
}
