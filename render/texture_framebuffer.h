// A framebuffer that draws into level 0 of a colour texture, for passes that render straight into the
// texture the next pass reads.
#pragma once

#include <GL/glew.h>

GLuint framebufferFor(GLuint texture);
