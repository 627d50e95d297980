/*
 * Puts a disk lookup in front of glLinkProgram. Everything the link depends on is joined into one
 * string, whose checksum names the file and whose full text is stored in it ahead of the binary.
 * linkThroughCache builds that string before linking, tries load, and on failure compiles, links
 * and stores under the same string. An empty string means no cache or unknown bindings, and makes
 * both load and store give up. A GL context must be current throughout.
 */
#include "assets/program_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/cache_file.h"
#include "assets/link_bindings.h"

namespace {

constexpr char kMagic[8] = {'H', 'Q', 'P', 'R', 'O', 'G', '0', '1'};

// Copied to and from disk as raw memory: 8 + 8 + 4 + 4 = 24 bytes, with reserved filling the tail
// that would otherwise be padding. A change of layout needs a new kMagic, so that older files are
// turned down.
struct Header {
  char magic[8] = {};
  uint64_t inputsLength = 0;
  uint32_t binaryFormat = 0;
  uint32_t reserved = 0;
};

std::string glString(GLenum name) {
  // glGetString returns null on an error, and a std::string must not be built from null.
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

// Which GL made a binary: another driver or version may read it differently, if at all.
const std::string& glIdentity() {
  // Read once, on first use, so a context must be current by then.
  static const std::string identity = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" +
                                      glString(GL_VERSION) + "\n" + glString(GL_SHADING_LANGUAGE_VERSION) +
                                      "\n";
  return identity;
}

// The binary formats the GL takes back; none when it lacks the calls.
std::vector<GLint> binaryFormats() {
  GLint count = 0;
  // GLEW leaves these pointers null when the driver lacks the functions; count then stays 0 and
  // the cache is passed over.
  if (glProgramBinary && glGetProgramBinary) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  std::vector<GLint> formats(static_cast<size_t>(std::max(count, 0)));
  if (!formats.empty()) glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
  return formats;
}

std::string sized(const char* what, const std::string& text) {
  // The length in front keeps the joined parts unambiguous: "ab" becomes "vertex 2:ab", so no
  // source text can pass for the start of the next part.
  return std::string(what) + " " + std::to_string(text.size()) + ":" + text + "\n";
}

// Everything a link of `program` with these sources depends on; empty when its bindings are not all known.
std::string linkInputs(GLuint program, const std::string& vertexSource, const std::string& fragmentSource) {
  std::string bindings;
  if (!bindingsOf(program, bindings)) return std::string();
  return glIdentity() + sized("vertex", vertexSource) + sized("fragment", fragmentSource) +
         sized("bindings", bindings);
}

bool linked(GLuint program) {
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status == GL_TRUE;
}

}  // namespace

std::string ProgramCache::fileName(const std::string& inputs) {
  const uint64_t sum = cacheChecksum(reinterpret_cast<const unsigned char*>(inputs.data()), inputs.size());
  static const char kDigits[] = "0123456789abcdef";
  std::string name;
  // Sixteen hex digits, highest first with leading zeros kept, so names have equal length. Two
  // inputs may share a checksum, which is why load compares the full text as well.
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(sum >> shift) & 0xf];
  return name + ".program";
}

bool ProgramCache::load(GLuint program, const std::string& inputs) const {
  if (folder.empty() || inputs.empty()) return false;
  const std::vector<GLint> formats = binaryFormats();
  if (formats.empty()) return false;
  std::vector<unsigned char> bytes;
  if (!readCacheFile(folder, fileName(inputs), bytes) || bytes.size() < sizeof(Header)) return false;
  Header header;
  std::memcpy(&header, bytes.data(), sizeof header);
  const size_t afterHeader = bytes.size() - sizeof header;
  // Equal lengths and at least one byte beyond the inputs are required before the comparison
  // below, which keeps it inside the buffer and the later subtraction above zero. With 100 bytes
  // of inputs, a 124-byte file is refused and a 125-byte one goes on.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.inputsLength != inputs.size() ||
      afterHeader <= header.inputsLength)
    return false;
  const unsigned char* storedInputs = bytes.data() + sizeof header;
  if (std::memcmp(storedInputs, inputs.data(), inputs.size()) != 0) return false;
  if (std::find(formats.begin(), formats.end(), static_cast<GLint>(header.binaryFormat)) == formats.end())
    return false;
  const unsigned char* binary = storedInputs + inputs.size();
  const auto binaryLength = static_cast<GLsizei>(afterHeader - inputs.size());
  glProgramBinary(program, header.binaryFormat, binary, binaryLength);
  // The GL reports a refused binary through the link status.
  return linked(program);
}

bool ProgramCache::store(GLuint program, const std::string& inputs) const {
  if (folder.empty() || inputs.empty() || binaryFormats().empty() || !linked(program)) return false;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return false;
  Header header;
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.inputsLength = inputs.size();
  std::vector<unsigned char> bytes(sizeof header + inputs.size() + static_cast<size_t>(length));
  unsigned char* binary = bytes.data() + sizeof header + inputs.size();
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, binary);
  // A shorter answer would leave zero bytes at the end of the file's binary.
  if (written != length) return false;
  header.binaryFormat = format;
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, inputs.data(), inputs.size());
  return writeCacheFile(folder, fileName(inputs), std::move(bytes));
}

ProgramCache& programCache() {
  static ProgramCache cache;
  return cache;
}

GLuint createCachedProgram() {
  const GLuint program = glCreateProgram();
  // Watching starts at creation, before a caller can bind a location.
  if (program != 0) watchBindingsOf(program);
  return program;
}

void linkThroughCache(GLuint program, const std::string& vertexSource, const std::string& fragmentSource,
                      const std::function<void()>& compileAttached) {
  const ProgramCache& cache = programCache();
  const std::string inputs =
      cache.folder.empty() ? std::string() : linkInputs(program, vertexSource, fragmentSource);
  if (cache.load(program, inputs)) return;
  compileAttached();
  // The hint only affects later links, so it has to come before glLinkProgram.
  if (!inputs.empty() && glProgramParameteri)
    glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  // The result is ignored because a failed store only costs another compile at the next start;
  // store itself turns away a program that did not link.
  cache.store(program, inputs);
}
