// The GLFW 2.7 calls the game is written against, served by GLFW 3.
// Key codes are those of 2.7: printable keys are their upper-case characters, Esc is 257, F1..F12 are
// 258..269. Event polling happens inside glfwSwapBuffers, as with 2.7's automatic polling.
#pragma once

#include <string>

namespace glfw2 {

// The layer's constants carry 2.7's values under names of their own: this layer's source includes GLFW 3's
// header, whose macros would silently replace any constant spelled the GLFW way.

// Key codes of 2.7. Printable keys are their upper-case characters ('W', '1'); these are the others.
namespace key {
constexpr int space = 32;
constexpr int special = 256;  // first of the special keys
constexpr int esc = 257;
constexpr int f1 = 258;
constexpr int f2 = 259;
constexpr int f3 = 260;
constexpr int f4 = 261;
constexpr int f5 = 262;
constexpr int f6 = 263;
constexpr int f7 = 264;
constexpr int f8 = 265;
constexpr int f9 = 266;
constexpr int f10 = 267;
constexpr int f11 = 268;
constexpr int f12 = 269;
constexpr int last = 325;  // the menu key; no 2.7 key code is higher
}  // namespace key

namespace mouse {
constexpr int left = 0;
constexpr int right = 1;
constexpr int middle = 2;
constexpr int last = 7;
}  // namespace mouse

// What glfwGetKey and glfwGetMouseButton answer.
namespace action {
constexpr int release = 0;
constexpr int press = 1;
}  // namespace action

// The last argument of glfwOpenWindow.
namespace mode {
constexpr int window = 0x00010001;
constexpr int fullscreen = 0x00010002;
}  // namespace mode

// glfwGetWindowParam's parameters.
namespace param {
constexpr int opened = 0x00020001;
}  // namespace param

// glfwOpenWindowHint's targets, and the values of hint::openglProfile.
namespace hint {
constexpr int openglVersionMajor = 0x00020014;
constexpr int openglVersionMinor = 0x00020015;
constexpr int openglForwardCompat = 0x00020016;
constexpr int openglDebugContext = 0x00020017;
constexpr int openglProfile = 0x00020018;
}  // namespace hint

namespace profile {
constexpr int core = 0x00050001;
constexpr int compat = 0x00050002;
}  // namespace profile

int glfwInit();
void glfwOpenWindowHint(int target, int value);
// Returns 1 when the window and its context exist, 0 otherwise.
int glfwOpenWindow(int width, int height, int redbits, int greenbits, int bluebits, int alphabits,
                   int depthbits, int stencilbits, int mode);
// param::opened is 1 from glfwOpenWindow until the window system asks the window to close.
int glfwGetWindowParam(int param);
void* glfwGetProcAddress(const char* procname);
// Presents the back buffer, then processes pending window and input events.
void glfwSwapBuffers();
// Swaps wait for this many vertical blanks (0: never wait) of the window's context.
void glfwSwapInterval(int interval);
// The interval last asked for; -1 before any.
int swapInterval();
// Codes outside 0..key::last, and buttons outside 0..mouse::last, are never pressed.
int glfwGetKey(int code);
int glfwGetMouseButton(int button);
void glfwGetMousePos(int* xpos, int* ypos);
void glfwSetMousePos(int xpos, int ypos);
double glfwGetTime();
void glfwSetTime(double time);

// Gamepads: beyond 2.7, read through GLFW 3's gamepad API, whose built-in mapping database lays every
// known pad out the same way (the buttons and axes below, numbered as GLFW 3 numbers them).
namespace pad {
constexpr int a = 0;
constexpr int b = 1;
constexpr int x = 2;
constexpr int y = 3;
constexpr int leftBumper = 4;
constexpr int rightBumper = 5;
constexpr int back = 6;
constexpr int start = 7;
constexpr int guide = 8;
constexpr int leftThumb = 9;
constexpr int rightThumb = 10;
constexpr int dpadUp = 11;
constexpr int dpadRight = 12;
constexpr int dpadDown = 13;
constexpr int dpadLeft = 14;
constexpr int buttonCount = 15;

// Sticks run from -1 to 1 (x to the right, y downwards); triggers from -1 released to 1 fully pressed.
constexpr int leftX = 0;
constexpr int leftY = 1;
constexpr int rightX = 2;
constexpr int rightY = 3;
constexpr int leftTrigger = 4;
constexpr int rightTrigger = 5;
constexpr int axisCount = 6;
}  // namespace pad

struct GamepadState {
  bool connected = false;  // false: no gamepad, or its state could not be read
  std::string name;        // as the mapping database names the pad
  bool buttons[pad::buttonCount] = {};
  float axes[pad::axisCount] = {0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f};  // at rest
};

// The first joystick GLFW knows as a gamepad, as it is now; a pad at rest and not connected when there is
// none or its state cannot be read.
GamepadState readGamepad();

// Test seam: while injection is on, keys, mouse buttons, the mouse position, the gamepad and (when set) the
// time come from here instead of the window system, so game logic can be driven frame by frame, with or
// without a window.
struct InjectedInput {
  bool active = false;
  bool keys[key::last + 1] = {};
  bool mouseButtons[mouse::last + 1] = {};
  int mouseX = 0;
  int mouseY = 0;
  GamepadState gamepad;  // none connected unless a test plugs one in
  int gamepadReads = 0;  // how often readGamepad was asked
  bool timeActive = false;
  double time = 0.0;
};
InjectedInput& injectedInput();
// Codes and buttons out of range change nothing.
void injectKey(int code, bool held);
void injectMouseButton(int button, bool held);
// The state readGamepad answers from now on; a state that is not connected unplugs the pad.
void injectGamepad(const GamepadState& state);
void injectTime(double seconds);
void stopInjecting();

// Test seam: called with the back buffer complete, right before each swap, so a test can read the frame.
void setBeforeSwap(void (*callback)());

// Test seam: sees every window hint the layer hands to GLFW 3 (GLFW 3's own hint names and values).
void setWindowHintSpy(void (*spy)(int glfw3Hint, int value));

}  // namespace glfw2
