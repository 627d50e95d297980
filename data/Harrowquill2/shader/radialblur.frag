#version 150 core
// Speed blur: smears the picture (tex) towards the centre of the screen, further the faster the scooter
// goes. Always the same number of reads, spread over a reach that grows with the speed, so top speed
// costs no more than coasting. The glow (tex2, the grid of one cell per 4 x 4 pixels) is added as the mix
// adds it: while moving, the mix and the blur are one pass, and the glow is too soft to show a smear.
//
// The streaks are soft by nature, so they are made at half the picture's size, a quarter of the pixels:
// as loaded, this file draws there the three reads along the line towards the centre with three quarters
// of the weight, plus the glow. Built again with STREAKS_FINISH defined, it finishes the full-size
// picture: each pixel's own colour with the last quarter of the weight, plus the streaks (tex2 there)
// magnified with linear filtering. Where the reach is short, near the centre of the screen, the streaks
// would only soften what the eye follows (the rider, the number wheels): there the pixel's own colour
// takes their weight back, fully where the reach is under a pixel. With STREAKS_FINISH and STRETCHED both
// defined, it finishes a picture drawn smaller than the window straight onto the window.
uniform sampler2D tex;
uniform sampler2D tex2;
uniform float speed;
in vec2 v_texcoords;
out vec4 out_color;

const int kTaps = 4;
const float kStrength = 0.045;
const float kBlock = 4.0;
const float kGlow = 1.1;
const float kSharpReach = 4.0;  // pixels of reach from which the streaks take their full weight

// How far the reads from `at` (texture coordinates of a picture of `size`) reach towards the centre.
vec2 reachFrom(vec2 at) {
  return (vec2(0.5) - at) * clamp(speed, 0.0, 1.5) * kStrength;
}

// The streaks' share of their full weight: from none at a reach of one pixel to all at kSharpReach.
float streakWeight(vec2 reach, vec2 size) {
  return clamp((length(reach * size) - 1.0) / (kSharpReach - 1.0), 0.0, 1.0);
}

#ifdef STREAKS_FINISH
void main() {
  vec2 size = vec2(textureSize(tex, 0));
#ifdef STRETCHED
  // Drawn over the window from a smaller picture: both the picture and the streaks are magnified.
  vec3 own = texture(tex, v_texcoords).rgb;
  vec2 pixel = v_texcoords * size;
#else
  vec3 own = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
  vec2 pixel = gl_FragCoord.xy;
#endif
  float weight = streakWeight(reachFrom(v_texcoords), size);
  // Streak texel i covers the picture's pixels 2i and 2i + 1: its centre lies at 2i + 1.
  vec3 streaks = texture(tex2, pixel / (2.0 * vec2(textureSize(tex2, 0)))).rgb;
  out_color = vec4(own * (1.0 - weight * float(kTaps - 1) / float(kTaps)) + streaks, 1.0);
}
#else
void main() {
  ivec2 pictureSize = textureSize(tex, 0);
  vec2 size = vec2(pictureSize);
  // This pixel stands for a 2 x 2 block of the picture, the last one perhaps cut short by its edge: read
  // along the line from the block's centre.
  vec2 blocks = vec2((pictureSize + 1) / 2);
  vec2 centre = (2.0 * floor(min(v_texcoords * blocks, blocks - 1.0)) + 1.0) / size;
  vec2 reach = reachFrom(centre);
  vec3 sum = vec3(0.0);
  for (int i = 1; i < kTaps; ++i) {
    sum += textureLod(tex, centre + reach * (float(i) / float(kTaps - 1)), 0.0).rgb;
  }
  vec3 glow = texture(tex2, centre * size / (kBlock * vec2(textureSize(tex2, 0)))).rgb;
  out_color = vec4(streakWeight(reach, size) * sum / float(kTaps) + glow * kGlow, 1.0);
}
#endif
