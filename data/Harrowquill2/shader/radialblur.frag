#version 150 core
// Speed blur: smears the picture towards the centre of the screen, more the faster the scooter goes.
// At speed 0 every tap reads the same texel, so the picture passes unchanged.
uniform sampler2D tex;
uniform float speed;
in vec2 v_texcoords;
out vec4 out_color;

const int kTaps = 6;
const float kStrength = 0.045;

void main() {
  vec2 toCentre = vec2(0.5) - v_texcoords;
  float reach = clamp(speed, 0.0, 1.5) * kStrength;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < kTaps; ++i) {
    float t = float(i) / float(kTaps - 1);
    sum += textureLod(tex, v_texcoords + toCentre * reach * t, 0.0).rgb;
  }
  out_color = vec4(sum / float(kTaps), 1.0);
}
