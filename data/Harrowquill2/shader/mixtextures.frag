#version 150 core
// Adds the glow (tex2) onto the picture (tex). The glow is a grid of one cell per 4 x 4 pixels, magnified
// with linear filtering: each cell's value sits at the centre of its block. Built with STRETCHED defined,
// it draws over the whole window a picture drawn smaller.
uniform sampler2D tex;
uniform sampler2D tex2;
in vec2 v_texcoords;
out vec4 out_color;

const float kBlock = 4.0;
const float kGlow = 1.1;

void main() {
#ifdef STRETCHED
  // The target is the window and the picture smaller: the picture is magnified with linear filtering,
  // as a stretch after the chain would have done.
  vec3 picture = texture(tex, v_texcoords).rgb;
#else
  // The picture is as large as the target: each pixel reads its own texel, with no filtering to work out.
  vec3 picture = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
#endif
  vec2 pixel = v_texcoords * vec2(textureSize(tex, 0));
  vec3 glow = texture(tex2, pixel / (kBlock * vec2(textureSize(tex2, 0)))).rgb;
  out_color = vec4(picture + glow * kGlow, 1.0);
}
