/*
 * Puts noting functions in place of GLEW's pointers for binding attribute and output locations;
 * each notes the call, then passes it to the GL's own entry point. The notes sit per program in
 * one ledger, stamped with the takeover round in which the watch began. Starting a watch takes the
 * pointers over when they are not ours, and the notes are handed out only while the pointers are
 * still ours and the round is unchanged.
 */
#include "assets/link_bindings.h"

#include <unordered_map>

namespace {

struct Watch {
  unsigned round = 0;  // the takeover the bindings were noted under
  std::string bindings;
};

struct Ledger {
  PFNGLBINDATTRIBLOCATIONPROC bindAttribute = nullptr;  // the GL's own entry points
  PFNGLBINDFRAGDATALOCATIONPROC bindOutput = nullptr;
  PFNGLBINDFRAGDATALOCATIONINDEXEDPROC bindOutputIndexed = nullptr;
  unsigned round = 0;  // counts takeovers: a program watched under an earlier one may have missed some
  std::unordered_map<GLuint, Watch> programs;
};

Ledger& ledger() {
  static Ledger instance;
  return instance;
}

void note(GLuint program, const char* kind, GLuint location, GLuint index, const GLchar* name) {
  auto found = ledger().programs.find(program);
  if (found == ledger().programs.end()) return;
  const std::string text = name ? name : "";
  // The length in front of the name keeps records apart whatever the name holds: "pos" at location
  // 3 becomes "attribute 3 0 3:pos".
  found->second.bindings += std::string(kind) + " " + std::to_string(location) + " " + std::to_string(index) +
                            " " + std::to_string(text.size()) + ":" + text + "\n";
}

void GLAPIENTRY noteAttribute(GLuint program, GLuint location, const GLchar* name) {
  note(program, "attribute", location, 0, name);
  ledger().bindAttribute(program, location, name);
}

void GLAPIENTRY noteOutput(GLuint program, GLuint colour, const GLchar* name) {
  note(program, "output", colour, 0, name);
  ledger().bindOutput(program, colour, name);
}

void GLAPIENTRY noteOutputIndexed(GLuint program, GLuint colour, GLuint index, const GLchar* name) {
  note(program, "output", colour, index, name);
  ledger().bindOutputIndexed(program, colour, index, name);
}

// A GL without indexed outputs has no such call for anyone to make.
bool watching() {
  return __glewBindAttribLocation == noteAttribute && __glewBindFragDataLocation == noteOutput &&
         (__glewBindFragDataLocationIndexed == noteOutputIndexed || !__glewBindFragDataLocationIndexed);
}

// Puts our calls in front of the GL's; false when the GL lacks one of them.
bool takeOver() {
  if (watching()) return true;
  Ledger& l = ledger();
  // Our own function must not be saved as the GL's, or passing a call on would call itself without
  // end.
  if (__glewBindAttribLocation != noteAttribute) l.bindAttribute = __glewBindAttribLocation;
  if (__glewBindFragDataLocation != noteOutput) l.bindOutput = __glewBindFragDataLocation;
  if (__glewBindFragDataLocationIndexed != noteOutputIndexed)
    l.bindOutputIndexed = __glewBindFragDataLocationIndexed;
  if (!l.bindAttribute || !l.bindOutput) return false;
  __glewBindAttribLocation = noteAttribute;
  __glewBindFragDataLocation = noteOutput;
  if (l.bindOutputIndexed) __glewBindFragDataLocationIndexed = noteOutputIndexed;
  // Bindings may have gone by unseen before this point, so raising the round makes bindingsOf
  // refuse every earlier watch.
  ++l.round;
  return watching();
}

}  // namespace

void watchBindingsOf(GLuint program) {
  if (!takeOver()) {
    ledger().programs.erase(program);
    return;
  }
  // Replaces any older entry, since the GL may give a deleted program's number to a new one.
  ledger().programs[program] = Watch{ledger().round, std::string()};
}

bool bindingsOf(GLuint program, std::string& bindings) {
  bindings.clear();
  const auto found = ledger().programs.find(program);
  if (!watching() || found == ledger().programs.end() || found->second.round != ledger().round) return false;
  bindings = found->second.bindings;
  return true;
}
