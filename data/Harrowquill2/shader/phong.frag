#version 150 core
// Per-pixel Blinn-Phong from every light, a colour texture tinted by the vertex colour, a tangent-space
// bump map and a filtered shadow-map test.
const int kMaxLights = 8;

uniform float in_lightcount;
uniform vec3 in_lightpos[kMaxLights];
uniform float in_lightintensity[kMaxLights];
uniform float in_ambientcoefficient;
uniform float in_diffusecoefficient;
uniform float in_specularcoefficient;
uniform float in_shininess;
uniform sampler2D in_tex;
uniform sampler2D in_bump;
uniform sampler2DShadow in_shadowmap;  // compares in hardware, filtered over 2 x 2 texels

in vec3 v_world;
in vec3 v_normal;
in vec2 v_texcoords;
in vec3 v_color;
in vec4 v_lightclip;
in vec3 v_gradientU;
in vec3 v_gradientV;
in vec3 v_toEye;
in vec3 v_toLight[4];

out vec4 out_color;

// The tangent frame from the gradients of u and v over the surface, which the vertex arrays carry: the
// directions in which the bump map's x and y grow, scaled alike so that their ratio holds.
mat3 tangentFrame(vec3 n) {
  vec3 t = v_gradientU;
  vec3 b = v_gradientV;
  float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
  return mat3(t * scale, b * scale, n);
}

// Built with UNBUMPED defined for surfaces whose bump image is plain white: the same normal, without
// paying for the read and the tangent frame.
vec3 bumpedNormal(vec3 n) {
#ifdef UNBUMPED
  return n;
#else
  vec3 bump = texture(in_bump, v_texcoords).rgb;
  // A plain white bump image means "no bump map"; a real normal map is never white.
  if (min(bump.r, min(bump.g, bump.b)) > 0.98) return n;
  vec3 tangentNormal = normalize(bump * 2.0 - 1.0);
  return normalize(tangentFrame(n) * tangentNormal);
#endif
}

// 1 where the light camera sees the fragment unoccluded, 0 in full shadow; soft at the edges.
float lightVisibility(vec3 n) {
#ifdef UNSHADOWED
  // Built for runs of triangles wholly outside the light camera's view, and for frames without shadows:
  // the test below would light every fragment there fully, so the read is left out.
  return 1.0;
#else
  // With shadows off no depth texture is bound here: nothing shades.
  ivec2 size = textureSize(in_shadowmap, 0);
  if (size.x < 2 || v_lightclip.w <= 0.0) return 1.0;
  vec3 ndc = v_lightclip.xyz / v_lightclip.w;
  if (any(greaterThan(abs(ndc), vec3(1.0)))) return 1.0;
  vec3 coord = ndc * 0.5 + 0.5;
  // Perspective depth is dense near the light: scale the bias with the slope.
  float bias = 0.0008 + 0.002 * (1.0 - abs(n.y));
  return texture(in_shadowmap, vec3(coord.xy, coord.z - bias));
#endif
}

// Starlight from the whole sky round the course: both driving surfaces face it and catch the most, the
// slabs' sides less. It keeps a deck far from the lamps readable, and what the shadow covers gets less.
const vec3 kSkyFill = vec3(0.30, 0.31, 0.37);
const vec3 kSideFill = vec3(0.06, 0.06, 0.08);

// Blinn-Phong highlight with Schlick's cheap stand-in for pow(x, shininess).
float highlight(float cosine, float shininess) {
  return cosine / (shininess - shininess * cosine + cosine);
}

// Self-lit surfaces (the sky, the explosion) need none of the lighting below. A software rasteriser
// runs both sides of a branch, so the renderer draws them with this file compiled a second time with
// SELF_LIT defined, which leaves the lighting out altogether.
vec4 selfLit(vec4 texel) {
  return vec4(in_ambientcoefficient * (texel.rgb * v_color), texel.a);
}

#ifdef DEPTH_ONLY
// Built for laying down the depth of surfaces that a second pass blends over the picture (the ghost): it
// shades nothing, so the rasteriser carries none of the lit build's inputs and runs no lighting.
void main() {
  out_color = vec4(0.0);
}
#elif defined SOLID_TEXELS_ONLY
// Built for a depth-only pass over see-through surfaces (the explosion): it keeps only the texels that
// let nothing through, so that what they hide can be left unlit. The colour goes nowhere.
void main() {
  vec4 texel = texture(in_tex, v_texcoords);
  if (texel.a < 1.0) discard;
  out_color = texel;
}
#elif defined SELF_LIT
void main() {
  out_color = selfLit(texture(in_tex, v_texcoords));
}
#else
void main() {
  vec4 texel = texture(in_tex, v_texcoords);
  if (in_diffusecoefficient == 0.0 && in_specularcoefficient == 0.0) {
    out_color = selfLit(texel);
    return;
  }
  vec3 albedo = texel.rgb * v_color;
  vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
  n = bumpedNormal(n);
  vec3 toEye = normalize(v_toEye);
  float shininess = max(in_shininess, 1.0);

  float diffuse = 0.0;
  float specular = 0.0;
#ifdef LIGHT_COUNT
  // Built for the scene's number of lights: a loop of known length, which the compiler unrolls.
  const int count = min(LIGHT_COUNT, kMaxLights);
#else
  int count = min(int(in_lightcount + 0.5), kMaxLights);
#endif
  for (int i = 0; i < count; ++i) {
    vec3 toLight = normalize(i < 4 ? v_toLight[i] : in_lightpos[i] - v_world);
    float lambert = max(dot(n, toLight), 0.0);
    diffuse += in_lightintensity[i] * lambert;
    if (lambert > 0.0)
      specular += in_lightintensity[i] * highlight(max(dot(n, normalize(toLight + toEye)), 0.0), shininess);
  }
  float shade = mix(0.45, 1.0, lightVisibility(n));
  vec3 fill = shade * mix(kSideFill, kSkyFill, abs(n.y));
  vec3 colour = (in_ambientcoefficient + fill) * albedo +
                shade * (in_diffusecoefficient * diffuse * albedo + vec3(in_specularcoefficient * specular * 0.5));
  out_color = vec4(colour, texel.a);
}
#endif
