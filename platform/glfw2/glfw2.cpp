#include "platform/glfw2/glfw2.h"

#include <GLFW/glfw3.h>

namespace glfw2 {
namespace {

// Every piece of state this layer keeps, in one place.
struct WindowState {
  GLFWwindow* window = nullptr;
  void (*beforeSwap)() = nullptr;
  int versionMajor = 1;
  int versionMinor = 0;
  int profile = 0;
  bool forwardCompat = false;
};

WindowState& state() {
  static WindowState s;
  return s;
}

// GLFW 2.7 special key codes (257 and up) to GLFW 3 key codes; printable keys share their codes.
int toGlfw3Key(int key) {
  if (key < 256) return key;
  if (key == 257) return GLFW_KEY_ESCAPE;
  if (key >= 258 && key <= 282) return GLFW_KEY_F1 + (key - 258);  // F1..F25
  switch (key) {
    case 283:
      return GLFW_KEY_UP;
    case 284:
      return GLFW_KEY_DOWN;
    case 285:
      return GLFW_KEY_LEFT;
    case 286:
      return GLFW_KEY_RIGHT;
    case 287:
      return GLFW_KEY_LEFT_SHIFT;
    case 288:
      return GLFW_KEY_RIGHT_SHIFT;
    case 289:
      return GLFW_KEY_LEFT_CONTROL;
    case 290:
      return GLFW_KEY_RIGHT_CONTROL;
    case 291:
      return GLFW_KEY_LEFT_ALT;
    case 292:
      return GLFW_KEY_RIGHT_ALT;
    case 293:
      return GLFW_KEY_TAB;
    case 294:
      return GLFW_KEY_ENTER;
    case 295:
      return GLFW_KEY_BACKSPACE;
    default:
      return GLFW_KEY_UNKNOWN;
  }
}

}  // namespace

int glfwInit() {
  return ::glfwInit() == GLFW_TRUE ? 1 : 0;
}

void glfwOpenWindowHint(int target, int hint) {
  WindowState& s = state();
  if (target == GLFW_OPENGL_VERSION_MAJOR) s.versionMajor = hint;
  if (target == GLFW_OPENGL_VERSION_MINOR) s.versionMinor = hint;
  if (target == GLFW_OPENGL_PROFILE) s.profile = hint;
  if (target == GLFW_OPENGL_FORWARD_COMPAT) s.forwardCompat = hint != 0;
}

int glfwOpenWindow(int width, int height, int redbits, int greenbits, int bluebits, int alphabits,
                   int depthbits, int stencilbits, int mode) {
  WindowState& s = state();
  if (s.window) return 0;
  // 0 bits means "no preference" in 2.7; GLFW 3 says that with GLFW_DONT_CARE.
  auto bits = [](int n) { return n > 0 ? n : GLFW_DONT_CARE; };
  ::glfwDefaultWindowHints();
  ::glfwWindowHint(GLFW_RED_BITS, bits(redbits));
  ::glfwWindowHint(GLFW_GREEN_BITS, bits(greenbits));
  ::glfwWindowHint(GLFW_BLUE_BITS, bits(bluebits));
  ::glfwWindowHint(GLFW_ALPHA_BITS, bits(alphabits));
  ::glfwWindowHint(GLFW_DEPTH_BITS, bits(depthbits));
  ::glfwWindowHint(GLFW_STENCIL_BITS, bits(stencilbits));
  ::glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, s.versionMajor);
  ::glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, s.versionMinor);
  if (s.profile == 0x00050001) ::glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  if (s.profile == 0x00050002) ::glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
  if (s.forwardCompat) ::glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  ::glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  GLFWmonitor* monitor = mode == 0x00010002 ? ::glfwGetPrimaryMonitor() : nullptr;
  // GLFW 3 needs a title; 2.7 gave every window a default one too.
  s.window = ::glfwCreateWindow(width, height, "Harrowquill", monitor, nullptr);
  if (!s.window) return 0;
  ::glfwMakeContextCurrent(s.window);
  return 1;
}

int glfwGetWindowParam(int param) {
  const WindowState& s = state();
  if (param == 0x00020001) return s.window && !::glfwWindowShouldClose(s.window) ? 1 : 0;
  return 0;
}

void* glfwGetProcAddress(const char* procname) {
  return reinterpret_cast<void*>(::glfwGetProcAddress(procname));
}

void glfwSwapBuffers() {
  if (!state().window) return;
  if (state().beforeSwap) state().beforeSwap();
  ::glfwSwapBuffers(state().window);
  ::glfwPollEvents();
}

int glfwGetKey(int key) {
  const InjectedInput& in = injectedInput();
  if (in.active) return key >= 0 && key <= GLFW_KEY_LAST && in.keys[key] ? 1 : 0;
  int key3 = toGlfw3Key(key);
  if (!state().window || key3 == GLFW_KEY_UNKNOWN) return 0;
  return ::glfwGetKey(state().window, key3) == GLFW_PRESS ? 1 : 0;
}

int glfwGetMouseButton(int button) {
  const InjectedInput& in = injectedInput();
  if (in.active) return button >= 0 && button <= GLFW_MOUSE_BUTTON_LAST && in.mouseButtons[button] ? 1 : 0;
  if (!state().window || button < 0 || button > GLFW_MOUSE_BUTTON_LAST) return 0;
  return ::glfwGetMouseButton(state().window, button) == GLFW_PRESS ? 1 : 0;
}

void glfwGetMousePos(int* xpos, int* ypos) {
  const InjectedInput& in = injectedInput();
  double x = 0.0, y = 0.0;
  if (in.active) {
    x = in.mouseX;
    y = in.mouseY;
  } else if (state().window) {
    ::glfwGetCursorPos(state().window, &x, &y);
  }
  if (xpos) *xpos = static_cast<int>(x);
  if (ypos) *ypos = static_cast<int>(y);
}

void glfwSetMousePos(int xpos, int ypos) {
  InjectedInput& in = injectedInput();
  if (in.active) {
    in.mouseX = xpos;
    in.mouseY = ypos;
    return;
  }
  if (state().window) ::glfwSetCursorPos(state().window, xpos, ypos);
}

double glfwGetTime() {
  const InjectedInput& in = injectedInput();
  if (in.timeActive) return in.time;
  return ::glfwGetTime();
}

void glfwSetTime(double time) {
  InjectedInput& in = injectedInput();
  if (in.timeActive) {
    in.time = time;
    return;
  }
  ::glfwSetTime(time);
}

InjectedInput& injectedInput() {
  static InjectedInput input;
  return input;
}

void injectKey(int key, bool held) {
  InjectedInput& in = injectedInput();
  in.active = true;
  if (key >= 0 && key <= GLFW_KEY_LAST) in.keys[key] = held;
}

void injectMouseButton(int button, bool held) {
  InjectedInput& in = injectedInput();
  in.active = true;
  if (button >= 0 && button <= GLFW_MOUSE_BUTTON_LAST) in.mouseButtons[button] = held;
}

void injectTime(double seconds) {
  InjectedInput& in = injectedInput();
  in.timeActive = true;
  in.time = seconds;
}

void stopInjecting() {
  injectedInput() = InjectedInput{};
}

void setBeforeSwap(void (*callback)()) {
  state().beforeSwap = callback;
}

}  // namespace glfw2
