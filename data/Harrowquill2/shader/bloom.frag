#version 150 core
// Horizontal half of a separable Gaussian blur over the glow grid, one cell per 4 x 4 pixels of the
// picture: five cells, binomial weights.
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

const float kWeights[3] = float[3](0.375, 0.25, 0.0625);

vec3 cellAt(ivec2 cell, ivec2 last) {
  return texelFetch(tex, clamp(cell, ivec2(0), last), 0).rgb;
}

void main() {
  ivec2 last = textureSize(tex, 0) - 1;
  // The target is as large as the grid: the pixel's own cell.
  ivec2 cell = min(ivec2(v_texcoords * vec2(last + 1)), last);
  vec3 sum = cellAt(cell, last) * kWeights[0];
  for (int k = 1; k <= 2; ++k) {
    sum += (cellAt(cell + ivec2(k, 0), last) + cellAt(cell - ivec2(k, 0), last)) * kWeights[k];
  }
  out_color = vec4(sum, 1.0);
}
