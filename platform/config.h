// The process-wide settings: what the configuration file gives, and the render and input switches
// that the key commands change while the game runs. Every mutable global of the game lives here, on the
// lowest floor, so that every layer that reads a switch includes downwards.
#pragma once

#include <cstdint>
#include <string>

// Which course is raced.
enum class CourseChoice { classic, seeded, daily };

// How the 3D picture is sized against the window.
enum class ResolutionMode { full, fixed, automatic };

struct Config {
  // From "../Harrowquill2/config.cfg".
  std::string modelFolder = "undefined";    // "mp": prefix of every model file path
  std::string textureFolder = "undefined";  // "tp": read and kept, textures come from a fixed folder
  std::string soundFolder = "undefined";    // "sp": prefix of every sound file path
  int width = 800;
  int height = 600;
  bool freeCamera = false;   // "fc"
  bool music = true;         // "music"
  bool bloom = true;         // "bloom"
  bool wireframe = false;    // "wf": only decides what the first wireframe toggle does
  bool transparency = true;  // "trnsp"
  // "resolution": beyond the classic keys. Full size unless the file asks otherwise.
  ResolutionMode resolutionMode = ResolutionMode::full;
  float resolutionScale = 1.0f;  // fixed mode: fraction of the window's width and height
  float targetFps = 60.0f;       // automatic mode
  bool ghost = true;             // "ghost": beyond the classic keys; 0 hides the best run's ghost
  bool vsync = true;             // "vsync": beyond the classic keys; 0 lets frames swap without waiting
  bool gamepad = true;           // "gamepad": beyond the classic keys; 0 reads no gamepad
  // "course": beyond the classic keys. The shipped course, a course made from a seed, or the day's course.
  CourseChoice course = CourseChoice::classic;
  uint32_t courseSeed = 0;  // seeded courses

  // Where the course being raced keeps its files, set at start-up from "course": its own models (floor,
  // obstacles, gate), its record and its ghost. The shipped course's models come from "mp".
  std::string courseFolder;  // empty: the model folder
  std::string recordPath = "../Harrowquill2/record.txt";
  std::string ghostPath = "../Harrowquill2/ghost.run";

  // Not read from the file.
  bool shadowSwitch = true;
  int mipmapMode = 2;            // 1 linear mipmaps, 2 none, 3 nearest mipmap
  bool magFilterSwitch = false;  // on: nearest-neighbour magnification
  bool mouseLook = true;
};

// The one instance the game reads and changes.
Config& config();
