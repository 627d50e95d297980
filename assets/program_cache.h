// Linked programs kept on disk between starts, one file per link, so that a start after the first
// neither compiles nor links a shader: the GL takes each program back whole from the binary it handed out.
// Besides the time, this keeps the GLSL compiler out of the process, and with it the several megabytes
// that its first use takes for good. A file names everything the link depended on (the GL that made it,
// both sources and the locations bound before the link) and ends with a checksum: a file that differs in
// any of these, is cut short or is reached through a link is never used, and a binary that the GL
// refuses is replaced by a fresh link.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>

struct ProgramCache {
  std::string folder;  // ends with a path separator; empty for no cache

  // Links `program` from the file kept for `inputs`; false, with the program unlinked, when there is no
  // such file or the GL refuses it.
  bool load(GLuint program, const std::string& inputs) const;
  // Keeps the binary of `program`, just linked from `inputs`; false when it cannot.
  bool store(GLuint program, const std::string& inputs) const;
  // The file name kept for `inputs`.
  static std::string fileName(const std::string& inputs);
};

// The cache that the game's programs link through; without a folder until start-up names one.
ProgramCache& programCache();

// A new program object whose bindings the cache can know.
GLuint createCachedProgram();

// Links `program` (made by `createCachedProgram`), whose attached shaders hold these sources: from the
// cache when an earlier start kept the same link, and otherwise by `compileAttached`, which compiles
// whichever attached shader still needs it, and `glLinkProgram`, keeping the result for the next start.
void linkThroughCache(GLuint program, const std::string& vertexSource, const std::string& fragmentSource,
                      const std::function<void()>& compileAttached);
