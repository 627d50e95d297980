// The GL keeps the attribute and output locations bound on a program until its next link, and has no call
// that reads them back. A kept program binary carries the locations of the link that made it, so the
// program cache must know them: once watching starts, the binding calls pass through here, whoever makes
// them, and are noted for each program watched since its creation.
#pragma once

#include <GL/glew.h>

#include <string>

// Starts noting the bindings made on `program`, a program object just created. Call after glewInit; it
// takes the binding calls over again if a later glewInit gave them back to the GL.
void watchBindingsOf(GLuint program);

// The bindings made on `program` since `watchBindingsOf`, in the order they were made; false when they
// are not all known (never watched, or a glewInit in between let some pass unseen).
bool bindingsOf(GLuint program, std::string& bindings);
