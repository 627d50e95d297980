#version 150 core
// Lit scene. Model and projection matrices take column vectors from the left; the view matrices take
// the world point as a row vector (the camera keeps its placement transposed).
in vec4 in_position;
in vec3 in_normal;
in vec2 in_texcoords;
in vec3 in_color;

uniform mat4 transform_matrix;
uniform mat4 view_matrix;
uniform mat4 transp_inv_transform_matrix;
uniform mat4 projection_matrix;
uniform mat4 lightmatrix;
uniform mat4 lightprojmatrix;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_texcoords;
out vec3 v_color;
out vec4 v_lightclip;

void main() {
  vec4 world = transform_matrix * in_position;
  v_world = world.xyz;
  v_normal = (transp_inv_transform_matrix * vec4(in_normal, 0.0)).xyz;
  v_texcoords = in_texcoords;
  v_color = in_color;
  v_lightclip = lightprojmatrix * (world * lightmatrix);
  gl_Position = projection_matrix * (world * view_matrix);
}
