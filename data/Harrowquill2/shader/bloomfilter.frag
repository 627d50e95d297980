#version 150 core
// Bright pass: keeps what shines above the threshold, so only highlights bloom. It writes the glow grid,
// one cell per 4 x 4 pixels of the picture: each pixel of the cell's block is weighed on its own, at
// full detail, and the block's kept light is averaged into the cell.
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

const int kBlock = 4;
const float kThreshold = 0.62;

vec3 kept(vec3 c) {
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  return c * smoothstep(kThreshold, kThreshold + 0.25, luma);
}

void main() {
  ivec2 last = textureSize(tex, 0) - 1;
  // The target is the grid: one cell per block, the last one perhaps cut short by the picture's edge.
  ivec2 cells = (last + kBlock) / kBlock;
  ivec2 corner = min(ivec2(v_texcoords * vec2(cells)), cells - 1) * kBlock;
  vec3 sum = vec3(0.0);
  for (int y = 0; y < kBlock; ++y) {
    for (int x = 0; x < kBlock; ++x) {
      sum += kept(texelFetch(tex, min(corner + ivec2(x, y), last), 0).rgb);
    }
  }
  out_color = vec4(sum / float(kBlock * kBlock), 1.0);
}
