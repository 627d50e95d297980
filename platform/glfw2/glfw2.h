// The GLFW 2.7 calls the game is written against, served by GLFW 3.
// Key codes are those of 2.7: printable keys are their upper-case characters, Esc is 257, F1..F12 are
// 258..269. Event polling happens inside glfwSwapBuffers, as with 2.7's automatic polling.
#pragma once

namespace glfw2 {

constexpr int GLFW_KEY_SPACE = 32;
constexpr int GLFW_KEY_SPECIAL = 256;
constexpr int GLFW_KEY_ESC = 257;
constexpr int GLFW_KEY_F1 = 258;
constexpr int GLFW_KEY_F2 = 259;
constexpr int GLFW_KEY_F3 = 260;
constexpr int GLFW_KEY_F4 = 261;
constexpr int GLFW_KEY_F5 = 262;
constexpr int GLFW_KEY_F6 = 263;
constexpr int GLFW_KEY_F7 = 264;
constexpr int GLFW_KEY_F8 = 265;
constexpr int GLFW_KEY_F9 = 266;
constexpr int GLFW_KEY_F10 = 267;
constexpr int GLFW_KEY_F11 = 268;
constexpr int GLFW_KEY_F12 = 269;
constexpr int GLFW_KEY_LAST = 325;

constexpr int GLFW_MOUSE_BUTTON_LEFT = 0;
constexpr int GLFW_MOUSE_BUTTON_RIGHT = 1;
constexpr int GLFW_MOUSE_BUTTON_MIDDLE = 2;
constexpr int GLFW_MOUSE_BUTTON_LAST = 7;

constexpr int GLFW_RELEASE = 0;
constexpr int GLFW_PRESS = 1;

constexpr int GLFW_WINDOW = 0x00010001;
constexpr int GLFW_FULLSCREEN = 0x00010002;
constexpr int GLFW_OPENED = 0x00020001;

constexpr int GLFW_OPENGL_VERSION_MAJOR = 0x00020014;
constexpr int GLFW_OPENGL_VERSION_MINOR = 0x00020015;
constexpr int GLFW_OPENGL_FORWARD_COMPAT = 0x00020016;
constexpr int GLFW_OPENGL_DEBUG_CONTEXT = 0x00020017;
constexpr int GLFW_OPENGL_PROFILE = 0x00020018;
constexpr int GLFW_OPENGL_CORE_PROFILE = 0x00050001;
constexpr int GLFW_OPENGL_COMPAT_PROFILE = 0x00050002;

int glfwInit();
void glfwOpenWindowHint(int target, int hint);
// Returns 1 when the window and its context exist, 0 otherwise.
int glfwOpenWindow(int width, int height, int redbits, int greenbits, int bluebits, int alphabits,
                   int depthbits, int stencilbits, int mode);
// GLFW_OPENED is 1 from glfwOpenWindow until the window system asks the window to close.
int glfwGetWindowParam(int param);
void* glfwGetProcAddress(const char* procname);
// Presents the back buffer, then processes pending window and input events.
void glfwSwapBuffers();
int glfwGetKey(int key);
int glfwGetMouseButton(int button);
void glfwGetMousePos(int* xpos, int* ypos);
void glfwSetMousePos(int xpos, int ypos);
double glfwGetTime();
void glfwSetTime(double time);

// Test seam: while injection is on, keys, mouse buttons, the mouse position and (when set) the time come
// from here instead of the window system, so game logic can be driven frame by frame, with or without a
// window.
struct InjectedInput {
  bool active = false;
  bool keys[GLFW_KEY_LAST + 1] = {};
  bool mouseButtons[GLFW_MOUSE_BUTTON_LAST + 1] = {};
  int mouseX = 0;
  int mouseY = 0;
  bool timeActive = false;
  double time = 0.0;
};
InjectedInput& injectedInput();
void injectKey(int key, bool held);
void injectMouseButton(int button, bool held);
void injectTime(double seconds);
void stopInjecting();

// Test seam: called with the back buffer complete, right before each swap, so a test can read the frame.
void setBeforeSwap(void (*callback)());

}  // namespace glfw2
