/*
 * Hands a model list to one thread and collects the results after joining it. The list has no
 * lock, so take always joins before it reads or clears an entry.
 */
#include "assets/model_prefetch.h"

#include "assets/mesh.h"

void ModelPrefetch::start(std::vector<Model> wanted) {
  if (worker_.joinable() || !models.empty()) return;
  models = std::move(wanted);
  worker_ = std::thread([this] {
    for (Model& model : models)
      model.mesh = Mesh::loadHeldBack(model.folder, model.file, model.collision, model.randomColours);
  });
}

void ModelPrefetch::wait() {
  if (worker_.joinable()) worker_.join();
}

Mesh* ModelPrefetch::take(const std::string& folder, const std::string& file, bool collision,
                          bool randomColours) {
  wait();
  for (Model& model : models) {
    // Skipping entries already taken lets a duplicate in the list answer a second call with the
    // same arguments.
    if (!model.mesh || model.folder != folder || model.file != file || model.collision != collision ||
        model.randomColours != randomColours)
      continue;
    Mesh* mesh = model.mesh;
    model.mesh = nullptr;
    mesh->sayHeldBack();
    return mesh;
  }
  return nullptr;
}
