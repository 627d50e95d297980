#version 150 core
// Lit scene. Model and projection matrices take column vectors from the left; the view matrices take
// the world point as a row vector (the camera keeps its placement transposed).
in vec4 in_position;
in vec3 in_normal;
in vec2 in_texcoords;
in vec3 in_color;
// How u and v grow over the surface (model space): the bump map's tangent frame, worked out at load time.
in vec3 in_gradient_u;
in vec3 in_gradient_v;

uniform mat4 transform_matrix;
uniform mat4 view_matrix;
uniform mat4 transp_inv_transform_matrix;
uniform mat4 projection_matrix;
uniform mat4 lightmatrix;
uniform mat4 lightprojmatrix;
uniform mat4 inverse_view_matrix;
uniform float in_lightcount;
uniform vec3 in_lightpos[8];

out vec3 v_world;
out vec3 v_normal;
out vec2 v_texcoords;
out vec3 v_color;
out vec4 v_lightclip;
out vec3 v_gradientU;
out vec3 v_gradientV;
// Towards the eye and the first four lights, unnormalised: these vary linearly over a triangle, so the
// fragment shader gets exact per-pixel directions without a matrix or a light position of its own.
out vec3 v_toEye;
out vec3 v_toLight[4];
// Every build of the program must put a vertex at the very same depth: one build lays the ghost's depth
// for another to draw its colour against.
invariant gl_Position;

void main() {
  vec4 world = transform_matrix * in_position;
  v_world = world.xyz;
  v_normal = (transp_inv_transform_matrix * vec4(in_normal, 0.0)).xyz;
  // Gradients, like normals, follow the inverse transpose.
  v_gradientU = (transp_inv_transform_matrix * vec4(in_gradient_u, 0.0)).xyz;
  v_gradientV = (transp_inv_transform_matrix * vec4(in_gradient_v, 0.0)).xyz;
  v_texcoords = in_texcoords;
  v_color = in_color;
  v_lightclip = lightprojmatrix * (world * lightmatrix);
  gl_Position = projection_matrix * (world * view_matrix);
  // The camera matrix holds the placement transposed: the eye sits in its last row.
  vec3 eye = vec3(inverse_view_matrix[0][3], inverse_view_matrix[1][3], inverse_view_matrix[2][3]);
  v_toEye = eye - world.xyz;
  for (int i = 0; i < 4; ++i) v_toLight[i] = in_lightpos[i] - world.xyz;
}
