#version 150 core
#extension GL_ARB_explicit_attrib_location : require
// Full-screen quad of the post-processing chain: every post program gives the quad's inputs the same locations.
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec2 in_texcoords;
layout(location = 2) in vec3 in_color;

out vec2 v_texcoords;

void main() {
  v_texcoords = in_texcoords;
  gl_Position = in_position;
}
