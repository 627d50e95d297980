// Guards the window hints on their way to GLFW 3: the layer's constants were once spelled like GLFW 3's
// macros, which replaced them inside the layer, so the core-profile hint the game gives never reached
// GLFW 3 (Mesa happened to give a core context anyway). Each case opens its window in a process of its
// own, because the layer opens one window per process, as 2.7 did.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/config_file.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"

namespace {

int& profileHintSent() {
  static int value = 0;
  return value;
}

void recordProfileHint(int glfw3Hint, int value) {
  if (glfw3Hint == GLFW_OPENGL_PROFILE) profileHintSent() = value;
}

GLint contextProfileMask() {
  GLint mask = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  return mask;
}

// Ends the process with what reached GLFW 3 and what the context is, for the parent to match.
[[noreturn]] void reportAndExit() {
  std::fprintf(stderr, "profile hint %#x, profile mask %d\n", profileHintSent(), contextProfileMask());
  std::exit(0);
}

void openWindowWithProfile(int profile) {
  glfw2::setWindowHintSpy(&recordProfileHint);
  if (!glfw2::glfwInit()) std::exit(2);
  glfw2::glfwOpenWindowHint(glfw2::hint::openglVersionMajor, 3);
  glfw2::glfwOpenWindowHint(glfw2::hint::openglVersionMinor, 2);
  glfw2::glfwOpenWindowHint(glfw2::hint::openglProfile, profile);
  if (!glfw2::glfwOpenWindow(64, 64, 0, 0, 0, 0, 24, 8, glfw2::mode::window)) std::exit(3);
  reportAndExit();
}

void openGameWindow() {
  glfw2::setWindowHintSpy(&recordProfileHint);
  static Renderer renderer;
  if (!renderer.init(64, 64)) std::exit(3);
  reportAndExit();
}

class WindowHintsTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

struct ProfileCase {
  const char* name;
  int profile;
  const char* expected;  // GLFW 3's hint value and the context's GL_CONTEXT_PROFILE_MASK
};

// A compatibility context shows the hint taking effect: without a profile hint GLFW 3 asks for a core one.
constexpr ProfileCase kProfiles[] = {
    {"core", glfw2::profile::core, "profile hint 0x32001, profile mask 1\n"},
    {"compatibility", glfw2::profile::compat, "profile hint 0x32002, profile mask 2\n"},
};

TEST_F(WindowHintsTest, ProfileHintReachesGlfw3AndShapesTheContext) {
  for (const ProfileCase& c : kProfiles) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(openWindowWithProfile(c.profile), testing::ExitedWithCode(0), c.expected);
  }
}

TEST_F(WindowHintsTest, TheGamesWindowAsksGlfw3ForACoreProfile) {
  EXPECT_EXIT(openGameWindow(), testing::ExitedWithCode(0), "profile hint 0x32001, profile mask 1\n");
}

// The game's window waits for the display unless the configuration says otherwise: a fast graphics card
// would otherwise draw frames no display shows.
[[noreturn]] void openGameWindowWithVsync(const char* configText) {
  readConfigText(config(), configText);
  static Renderer renderer;
  if (!renderer.init(64, 64)) std::exit(3);
  std::fprintf(stderr, "swap interval %d\n", glfw2::swapInterval());
  std::exit(0);
}

TEST_F(WindowHintsTest, TheGamesWindowWaitsForTheDisplayUnlessVsyncIsOff) {
  const struct {
    const char* config;
    const char* expected;
  } cases[] = {{"", "swap interval 1\n"}, {"vsync 1", "swap interval 1\n"}, {"vsync 0", "swap interval 0\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EXIT(openGameWindowWithVsync(c.config), testing::ExitedWithCode(0), c.expected);
  }
}

}  // namespace
