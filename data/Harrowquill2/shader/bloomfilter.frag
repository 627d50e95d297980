#version 150 core
// Bright pass: keeps what shines above the threshold, so only highlights bloom.
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

const float kThreshold = 0.62;

void main() {
  vec3 c = textureLod(tex, v_texcoords, 0.0).rgb;
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  float keep = smoothstep(kThreshold, kThreshold + 0.25, luma);
  out_color = vec4(c * keep, 1.0);
}
