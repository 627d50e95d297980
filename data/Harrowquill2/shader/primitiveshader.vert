#version 150 core
// Plain coloured geometry; kept for debugging drawings.
in vec4 in_position;
in vec3 in_color;
uniform mat4 projection_matrix;
uniform mat4 view_matrix;
uniform mat4 transform_matrix;
out vec3 v_color;

void main() {
  v_color = in_color;
  gl_Position = projection_matrix * ((transform_matrix * in_position) * view_matrix);
}
