#version 150 core
// Speed blur: smears the picture towards the centre of the screen, more the faster the scooter goes.
// The number of reads grows with the speed; at speed 0 the single read passes the picture unchanged.
uniform sampler2D tex;
uniform float speed;
in vec2 v_texcoords;
out vec4 out_color;

const int kMaxTaps = 6;
const float kStrength = 0.045;

void main() {
  float strength = clamp(speed, 0.0, 1.5);
  int taps = 1 + int(ceil(strength / 1.5 * float(kMaxTaps - 1)));
  if (strength <= 0.0) taps = 1;
  vec2 reach = (vec2(0.5) - v_texcoords) * strength * kStrength;
  // The first read lies on the pixel itself: a plain fetch, with no filtering to work out.
  vec3 sum = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
  for (int i = 1; i < taps; ++i) {
    float t = float(i) / float(taps - 1);
    sum += textureLod(tex, v_texcoords + reach * t, 0.0).rgb;
  }
  out_color = vec4(sum / float(taps), 1.0);
}
