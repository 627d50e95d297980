// How long start-up spends in the OBJ loader: a generated grid of 200k triangles with positions, texture
// coordinates and normals (the size of a dense floor model), then every model the game ships.
// Prints the median of a few loads per file; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "platform/config.h"

namespace {

constexpr int kRuns = 5;
constexpr int kGridSide = 317;  // 316 x 316 cells, two triangles each: about 200k faces

std::string writeGrid(const std::string& folder) {
  std::ofstream out(folder + "grid.obj");
  out << "mtllib grid.mtl\n";
  for (int z = 0; z < kGridSide; ++z) {
    for (int x = 0; x < kGridSide; ++x)
      out << "v " << x * 0.25f << " " << 0.01f * ((x * z) % 7) << " " << -z * 0.25f << "\n";
  }
  for (int z = 0; z < kGridSide; ++z) {
    for (int x = 0; x < kGridSide; ++x)
      out << "vt " << x / float(kGridSide) << " " << z / float(kGridSide) << "\n";
  }
  out << "vn 0 1 0\nusemtl ground\n";
  for (int z = 0; z + 1 < kGridSide; ++z) {
    for (int x = 0; x + 1 < kGridSide; ++x) {
      const int a = z * kGridSide + x + 1, b = a + 1, c = a + kGridSide, d = c + 1;
      out << "f " << a << "/" << a << "/1 " << b << "/" << b << "/1 " << d << "/" << d << "/1\n";
      out << "f " << a << "/" << a << "/1 " << d << "/" << d << "/1 " << c << "/" << c << "/1\n";
    }
  }
  std::ofstream(folder + "grid.mtl") << "newmtl ground\nKd 0.4 0.5 0.3\n";
  return "grid.obj";
}

void timeLoads(const std::string& folder, const std::string& name, bool collision) {
  config().modelFolder = folder;
  std::vector<double> ms;
  std::vector<double> cpuMs;  // the machine is often shared: processor time tells what wall time cannot
  int faces = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    Mesh* mesh = new Mesh(name, collision, false);
    cpuMs.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    faces = mesh->faceCount;
    // Meshes are never freed by the game; here the arrays go, the collision model stays.
    delete mesh;
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpuMs.begin(), cpuMs.end());
  std::printf("%-24s %8d faces  collision %-3s  median %8.2f ms wall, %8.2f ms processor\n", name.c_str(),
              faces, collision ? "on" : "off", ms[kRuns / 2], cpuMs[kRuns / 2]);
}

}  // namespace

int main() {
  const std::string scratch = std::filesystem::temp_directory_path().string() + "/bench_meshload/";
  std::filesystem::create_directories(scratch);
  const std::string grid = writeGrid(scratch);
  timeLoads(scratch, grid, false);
  timeLoads(scratch, grid, true);
  std::filesystem::remove_all(scratch);

  const std::string models = std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/models/";
  if (!std::filesystem::is_directory(models)) return 0;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(models)) {
    if (entry.path().extension() == ".obj") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) timeLoads(models, name, false);
  return 0;
}
