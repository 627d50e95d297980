/*
 * Translates 2.7-style calls into GLFW 3 calls on a single window. Window hints are stored first
 * and reach GLFW only when glfwOpenWindow runs; the window it creates stays in state() and serves
 * the swap, input and cursor functions. Input queries look at injectedInput() first, so while
 * injection is active the real devices are not consulted. Otherwise, key and button answers are
 * refreshed by the event polling in glfwSwapBuffers, so the game loop has to keep swapping to see
 * new input.
 */
#include "platform/glfw2/glfw2.h"

#include <GLFW/glfw3.h>

namespace glfw2 {
namespace {

// Every piece of state this layer keeps, in one place.
struct WindowState {
  // Null until glfwOpenWindow succeeds; nothing in this layer sets it back to null afterwards.
  GLFWwindow* window = nullptr;
  void (*beforeSwap)() = nullptr;
  void (*windowHintSpy)(int glfw3Hint, int value) = nullptr;
  // Version 1.0 is GLFW 3's own default too, and lets the driver choose the context version.
  int versionMajor = 1;
  int versionMinor = 0;
  int profile = 0;
  bool forwardCompat = false;
  int swapInterval = -1;
};

WindowState& state() {
  static WindowState s;
  return s;
}

bool isKeyCode(int code) {
  return code >= 0 && code <= key::last;
}

bool isMouseButton(int button) {
  return button >= 0 && button <= mouse::last;
}

// 2.7's special keys from key::esc on, in 2.7's order, as GLFW 3 names them. Printable keys share their
// codes between the two versions.
constexpr int kSpecialKeys[] = {
    GLFW_KEY_ESCAPE,       GLFW_KEY_F1,
    GLFW_KEY_F2,           GLFW_KEY_F3,
    GLFW_KEY_F4,           GLFW_KEY_F5,
    GLFW_KEY_F6,           GLFW_KEY_F7,
    GLFW_KEY_F8,           GLFW_KEY_F9,
    GLFW_KEY_F10,          GLFW_KEY_F11,
    GLFW_KEY_F12,          GLFW_KEY_F13,
    GLFW_KEY_F14,          GLFW_KEY_F15,
    GLFW_KEY_F16,          GLFW_KEY_F17,
    GLFW_KEY_F18,          GLFW_KEY_F19,
    GLFW_KEY_F20,          GLFW_KEY_F21,
    GLFW_KEY_F22,          GLFW_KEY_F23,
    GLFW_KEY_F24,          GLFW_KEY_F25,
    GLFW_KEY_UP,           GLFW_KEY_DOWN,
    GLFW_KEY_LEFT,         GLFW_KEY_RIGHT,
    GLFW_KEY_LEFT_SHIFT,   GLFW_KEY_RIGHT_SHIFT,
    GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL,
    GLFW_KEY_LEFT_ALT,     GLFW_KEY_RIGHT_ALT,
    GLFW_KEY_TAB,          GLFW_KEY_ENTER,
    GLFW_KEY_BACKSPACE,    GLFW_KEY_INSERT,
    GLFW_KEY_DELETE,       GLFW_KEY_PAGE_UP,
    GLFW_KEY_PAGE_DOWN,    GLFW_KEY_HOME,
    GLFW_KEY_END,          GLFW_KEY_KP_0,
    GLFW_KEY_KP_1,         GLFW_KEY_KP_2,
    GLFW_KEY_KP_3,         GLFW_KEY_KP_4,
    GLFW_KEY_KP_5,         GLFW_KEY_KP_6,
    GLFW_KEY_KP_7,         GLFW_KEY_KP_8,
    GLFW_KEY_KP_9,         GLFW_KEY_KP_DIVIDE,
    GLFW_KEY_KP_MULTIPLY,  GLFW_KEY_KP_SUBTRACT,
    GLFW_KEY_KP_ADD,       GLFW_KEY_KP_DECIMAL,
    GLFW_KEY_KP_EQUAL,     GLFW_KEY_KP_ENTER,
    GLFW_KEY_NUM_LOCK,     GLFW_KEY_CAPS_LOCK,
    GLFW_KEY_SCROLL_LOCK,  GLFW_KEY_PAUSE,
    GLFW_KEY_LEFT_SUPER,   GLFW_KEY_RIGHT_SUPER,
    GLFW_KEY_MENU,
};
// 325 - 257 + 1 makes 69 entries. Only the count is checked: two swapped entries would still
// compile, so the order has to be kept by hand.
static_assert(sizeof(kSpecialKeys) / sizeof(kSpecialKeys[0]) == key::last - key::esc + 1,
              "one GLFW 3 key for every 2.7 special key");

// The pad's buttons and axes are copied by number.
static_assert(
    pad::a == GLFW_GAMEPAD_BUTTON_A && pad::b == GLFW_GAMEPAD_BUTTON_B && pad::x == GLFW_GAMEPAD_BUTTON_X &&
        pad::y == GLFW_GAMEPAD_BUTTON_Y && pad::leftBumper == GLFW_GAMEPAD_BUTTON_LEFT_BUMPER &&
        pad::rightBumper == GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER && pad::back == GLFW_GAMEPAD_BUTTON_BACK &&
        pad::start == GLFW_GAMEPAD_BUTTON_START && pad::guide == GLFW_GAMEPAD_BUTTON_GUIDE &&
        pad::leftThumb == GLFW_GAMEPAD_BUTTON_LEFT_THUMB &&
        pad::rightThumb == GLFW_GAMEPAD_BUTTON_RIGHT_THUMB && pad::dpadUp == GLFW_GAMEPAD_BUTTON_DPAD_UP &&
        pad::dpadRight == GLFW_GAMEPAD_BUTTON_DPAD_RIGHT && pad::dpadDown == GLFW_GAMEPAD_BUTTON_DPAD_DOWN &&
        pad::dpadLeft == GLFW_GAMEPAD_BUTTON_DPAD_LEFT && pad::buttonCount == GLFW_GAMEPAD_BUTTON_LAST + 1,
    "the pad's buttons as GLFW 3 numbers them");
static_assert(pad::leftX == GLFW_GAMEPAD_AXIS_LEFT_X && pad::leftY == GLFW_GAMEPAD_AXIS_LEFT_Y &&
                  pad::rightX == GLFW_GAMEPAD_AXIS_RIGHT_X && pad::rightY == GLFW_GAMEPAD_AXIS_RIGHT_Y &&
                  pad::leftTrigger == GLFW_GAMEPAD_AXIS_LEFT_TRIGGER &&
                  pad::rightTrigger == GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER &&
                  pad::axisCount == GLFW_GAMEPAD_AXIS_LAST + 1,
              "the pad's axes as GLFW 3 numbers them");

// Codes 32 to 255 pass through unchanged, and 257 to 325 index the table, so F1 (258) reads entry
// 1. Code 256 and everything outside these ranges give GLFW_KEY_UNKNOWN, which must not be passed
// on to GLFW 3, where it is an invalid key.
int toGlfw3Key(int code) {
  if (code >= GLFW_KEY_SPACE && code < key::special) return code;
  if (code >= key::esc && code <= key::last) return kSpecialKeys[code - key::esc];
  return GLFW_KEY_UNKNOWN;
}

// Every GLFW 3 window hint goes through here, so that a test can see what reached GLFW.
void sendWindowHint(int glfw3Hint, int value) {
  ::glfwWindowHint(glfw3Hint, value);
  if (state().windowHintSpy) state().windowHintSpy(glfw3Hint, value);
}

}  // namespace

int glfwInit() {
  return ::glfwInit() == GLFW_TRUE ? 1 : 0;
}

// Only remembers the value: glfwOpenWindow resets GLFW's hints before it sends its own, so a hint
// handed to GLFW here would be lost. Targets not compared below are ignored.
void glfwOpenWindowHint(int target, int value) {
  WindowState& s = state();
  if (target == hint::openglVersionMajor) s.versionMajor = value;
  if (target == hint::openglVersionMinor) s.versionMinor = value;
  if (target == hint::openglProfile) s.profile = value;
  if (target == hint::openglForwardCompat) s.forwardCompat = value != 0;
}

int glfwOpenWindow(int width, int height, int redbits, int greenbits, int bluebits, int alphabits,
                   int depthbits, int stencilbits, int mode) {
  WindowState& s = state();
  // One window at a time: a second call fails and leaves the first window and its context alone.
  if (s.window) return 0;
  // 0 bits means "no preference" in 2.7; GLFW 3 says that with GLFW_DONT_CARE.
  auto bits = [](int n) { return n > 0 ? n : GLFW_DONT_CARE; };
  ::glfwDefaultWindowHints();
  sendWindowHint(GLFW_RED_BITS, bits(redbits));
  sendWindowHint(GLFW_GREEN_BITS, bits(greenbits));
  sendWindowHint(GLFW_BLUE_BITS, bits(bluebits));
  sendWindowHint(GLFW_ALPHA_BITS, bits(alphabits));
  sendWindowHint(GLFW_DEPTH_BITS, bits(depthbits));
  sendWindowHint(GLFW_STENCIL_BITS, bits(stencilbits));
  sendWindowHint(GLFW_CONTEXT_VERSION_MAJOR, s.versionMajor);
  sendWindowHint(GLFW_CONTEXT_VERSION_MINOR, s.versionMinor);
  // With no profile asked for, neither hint is sent and GLFW's default of any profile stands. GLFW
  // refuses a specific profile for versions below 3.2, so the version hints have to match.
  if (s.profile == profile::core) sendWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  if (s.profile == profile::compat) sendWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
  if (s.forwardCompat) sendWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  sendWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  // A null monitor makes GLFW open an ordinary window, so every mode value but fullscreen ends up
  // windowed.
  GLFWmonitor* monitor = mode == glfw2::mode::fullscreen ? ::glfwGetPrimaryMonitor() : nullptr;
  // GLFW 3 needs a title; 2.7 gave every window a default one too.
  s.window = ::glfwCreateWindow(width, height, "Harrowquill", monitor, nullptr);
  // The stored window is still null after a failure, so the caller may change the hints and try
  // again.
  if (!s.window) return 0;
  ::glfwMakeContextCurrent(s.window);
  return 1;
}

int glfwGetWindowParam(int param) {
  const WindowState& s = state();
  if (param == param::opened) return s.window && !::glfwWindowShouldClose(s.window) ? 1 : 0;
  return 0;
}

void glfwSwapInterval(int interval) {
  // GLFW sets the interval on the current context, which exists only once the window does. An
  // earlier call is dropped without being recorded, and swapInterval() keeps answering -1.
  if (!state().window) return;
  state().swapInterval = interval;
  ::glfwSwapInterval(interval);
}

int swapInterval() {
  return state().swapInterval;
}

// GLFW looks functions up in the current context, so this is useful only after glfwOpenWindow has
// succeeded.
void* glfwGetProcAddress(const char* procname) {
  return reinterpret_cast<void*>(::glfwGetProcAddress(procname));
}

void glfwSwapBuffers() {
  if (!state().window) return;
  // Has to come before the swap, after which the contents of the back buffer are undefined.
  if (state().beforeSwap) state().beforeSwap();
  ::glfwSwapBuffers(state().window);
  ::glfwPollEvents();
}

int glfwGetKey(int code) {
  const InjectedInput& in = injectedInput();
  // The range check comes first because it guards the array index; a bad code reads as released.
  if (in.active) return isKeyCode(code) && in.keys[code] ? action::press : action::release;
  const int key3 = toGlfw3Key(code);
  if (!state().window || key3 == GLFW_KEY_UNKNOWN) return action::release;
  return ::glfwGetKey(state().window, key3) == GLFW_PRESS ? action::press : action::release;
}

int glfwGetMouseButton(int button) {
  const InjectedInput& in = injectedInput();
  if (in.active) return isMouseButton(button) && in.mouseButtons[button] ? action::press : action::release;
  if (!state().window || !isMouseButton(button)) return action::release;
  return ::glfwGetMouseButton(state().window, button) == GLFW_PRESS ? action::press : action::release;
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
  // The cast cuts towards zero, so a cursor at 10.9 reads as 10. Either pointer may be null, and
  // with neither injection nor a window the position is 0, 0.
  if (xpos) *xpos = static_cast<int>(x);
  if (ypos) *ypos = static_cast<int>(y);
}

void glfwSetMousePos(int xpos, int ypos) {
  InjectedInput& in = injectedInput();
  // Stores the new position so that the next glfwGetMousePos returns it, as it would after moving
  // the real cursor.
  if (in.active) {
    in.mouseX = xpos;
    in.mouseY = ypos;
    return;
  }
  if (state().window) ::glfwSetCursorPos(state().window, xpos, ypos);
}

GamepadState readGamepad() {
  InjectedInput& in = injectedInput();
  if (in.active) {
    ++in.gamepadReads;
    return in.gamepad;
  }
  GamepadState pad;
  // Takes the lowest-numbered joystick that has a gamepad mapping and passes over the others. If
  // reading that one fails, the search ends there rather than switching to another pad.
  for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid) {
    if (::glfwJoystickIsGamepad(jid) != GLFW_TRUE) continue;
    const char* name = ::glfwGetGamepadName(jid);
    // The name is copied because GLFW owns the string and may free it once the pad is gone. It
    // stays filled in even if the read below fails, so callers must go by `connected`.
    pad.name = name ? name : "";
    GLFWgamepadstate raw;
    // Unplugged between the two calls, or unreadable: nothing may stay held.
    if (::glfwGetGamepadState(jid, &raw) != GLFW_TRUE) return pad;
    pad.connected = true;
    for (int button = 0; button < pad::buttonCount; ++button)
      pad.buttons[button] = raw.buttons[button] == GLFW_PRESS;
    for (int axis = 0; axis < pad::axisCount; ++axis) pad.axes[axis] = raw.axes[axis];
    return pad;
  }
  return pad;
}

double glfwGetTime() {
  const InjectedInput& in = injectedInput();
  // Time has a switch of its own: injecting keys leaves the real clock running, and injecting the
  // time leaves the real devices in use.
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

// The first injected key also cuts off the real mouse and gamepad, since all of them share the
// `active` switch. A key stays held until it is injected again with false or injection stops.
void injectKey(int code, bool held) {
  InjectedInput& in = injectedInput();
  in.active = true;
  if (isKeyCode(code)) in.keys[code] = held;
}

void injectMouseButton(int button, bool held) {
  InjectedInput& in = injectedInput();
  in.active = true;
  if (isMouseButton(button)) in.mouseButtons[button] = held;
}

void injectGamepad(const GamepadState& state) {
  InjectedInput& in = injectedInput();
  in.active = true;
  in.gamepad = state;
}

void injectTime(double seconds) {
  InjectedInput& in = injectedInput();
  in.timeActive = true;
  in.time = seconds;
}

// Assigning a fresh object clears held keys, the pad, the read count and the injected time
// together, so nothing carries over into the next test.
void stopInjecting() {
  injectedInput() = InjectedInput{};
}

void setBeforeSwap(void (*callback)()) {
  state().beforeSwap = callback;
}

void setWindowHintSpy(void (*spy)(int glfw3Hint, int value)) {
  state().windowHintSpy = spy;
}

}  // namespace glfw2
