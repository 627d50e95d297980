#version 150 core
// Horizontal half of a separable Gaussian blur: five texels folded into three bilinear reads.
uniform sampler2D tex;
in vec2 v_texcoords;
out vec4 out_color;

void main() {
  vec2 step = vec2(1.3333333 / float(textureSize(tex, 0).x), 0.0);
  vec3 sum = textureLod(tex, v_texcoords, 0.0).rgb * 0.2941176;
  sum += textureLod(tex, v_texcoords + step, 0.0).rgb * 0.3529412;
  sum += textureLod(tex, v_texcoords - step, 0.0).rgb * 0.3529412;
  out_color = vec4(sum, 1.0);
}
