#version 150 core
// Speed blur: smears the picture (tex) towards the centre of the screen, further the faster the scooter
// goes. Always the same number of reads, spread over a reach that grows with the speed, so top speed
// costs no more than coasting. The glow (tex2, the grid of one cell per 4 x 4 pixels) is added as the mix
// adds it: while moving, the mix and the blur are one pass, and the glow is too soft to show a smear.
uniform sampler2D tex;
uniform sampler2D tex2;
uniform float speed;
in vec2 v_texcoords;
out vec4 out_color;

const int kTaps = 4;
const float kStrength = 0.045;
const float kBlock = 4.0;
const float kGlow = 1.1;

void main() {
  float strength = clamp(speed, 0.0, 1.5);
  vec2 reach = (vec2(0.5) - v_texcoords) * strength * kStrength;
  // The first read lies on the pixel itself: a plain fetch, with no filtering to work out.
  vec3 sum = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
  for (int i = 1; i < kTaps; ++i) {
    sum += textureLod(tex, v_texcoords + reach * (float(i) / float(kTaps - 1)), 0.0).rgb;
  }
  vec2 pixel = v_texcoords * vec2(textureSize(tex, 0));
  vec3 glow = texture(tex2, pixel / (kBlock * vec2(textureSize(tex2, 0)))).rgb;
  out_color = vec4(sum / float(kTaps) + glow * kGlow, 1.0);
}
