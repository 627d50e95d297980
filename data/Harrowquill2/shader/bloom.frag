#version 150 core
// Horizontal half of a separable Gaussian blur (9 taps folded into 5 bilinear reads).
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

void main() {
  float texel = 1.0 / float(textureSize(tex, 0).x);
  vec3 sum = textureLod(tex, v_texcoords, 0.0).rgb * 0.2270270;
  sum += textureLod(tex, v_texcoords + vec2(1.3846154 * texel, 0.0), 0.0).rgb * 0.3162162;
  sum += textureLod(tex, v_texcoords - vec2(1.3846154 * texel, 0.0), 0.0).rgb * 0.3162162;
  sum += textureLod(tex, v_texcoords + vec2(3.2307692 * texel, 0.0), 0.0).rgb * 0.0702703;
  sum += textureLod(tex, v_texcoords - vec2(3.2307692 * texel, 0.0), 0.0).rgb * 0.0702703;
  out_color = vec4(sum, 1.0);
}
