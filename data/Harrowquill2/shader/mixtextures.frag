#version 150 core
// Adds the glow (tex2) onto the picture (tex).
uniform sampler2D tex;
uniform sampler2D tex2;
in vec2 v_texcoords;
out vec4 out_color;

const float kGlow = 1.1;

void main() {
  // The picture is as large as the target: each pixel reads its own texel, with no filtering to work out.
  vec3 picture = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
  vec3 glow = texture(tex2, v_texcoords).rgb;
  out_color = vec4(picture + glow * kGlow, 1.0);
}
