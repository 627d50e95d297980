// Loads a known list of models on a worker thread while the main thread opens the window and builds the
// programs and textures: model files are parsed and their collision models built on the other core. No
// GL work happens on the worker; what a model would have printed is said when it is taken, in the order
// the models are taken.
#pragma once

#include <string>
#include <thread>
#include <vector>

struct Mesh;

struct ModelPrefetch {
  struct Model {
    std::string folder;
    std::string file;
    bool collision = false;
    bool randomColours = false;
    Mesh* mesh = nullptr;  // filled by the worker; null again once taken
  };

  // Starts loading the models, in the order given. Once only.
  void start(std::vector<Model> wanted);
  // Waits for the worker to finish. Harmless when nothing was started.
  void wait();
  // The loaded mesh made with exactly these arguments, after saying its problems; each is taken once.
  // Null when none is waiting: the caller then loads it itself.
  Mesh* take(const std::string& folder, const std::string& file, bool collision, bool randomColours);

  std::vector<Model> models;

 private:
  std::thread worker_;
};
