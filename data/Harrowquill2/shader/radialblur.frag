#version 150 core
// Speed blur: smears the picture towards the centre of the screen, further the faster the scooter goes.
// Always the same number of reads, spread over a reach that grows with the speed, so top speed costs no
// more than coasting.
uniform sampler2D tex;
uniform float speed;
in vec2 v_texcoords;
out vec4 out_color;

const int kTaps = 4;
const float kStrength = 0.045;

void main() {
  float strength = clamp(speed, 0.0, 1.5);
  vec2 reach = (vec2(0.5) - v_texcoords) * strength * kStrength;
  // The first read lies on the pixel itself: a plain fetch, with no filtering to work out.
  vec3 sum = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
  for (int i = 1; i < kTaps; ++i) {
    sum += textureLod(tex, v_texcoords + reach * (float(i) / float(kTaps - 1)), 0.0).rgb;
  }
  out_color = vec4(sum / float(kTaps), 1.0);
}
