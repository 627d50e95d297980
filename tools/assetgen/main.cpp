// Usage: assetgen <data dir> [models|images|sounds]...
// Writes the game's assets into <data dir> (normally data/Harrowquill2); with no kind named, all of them.
#include <cstdio>
#include <string>

#include "assetgen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assetgen <data dir> [models|images|sounds]...\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  auto wanted = [&](const char* kind) {
    if (argc == 2) return true;
    for (int i = 2; i < argc; ++i)
      if (std::string(argv[i]) == kind) return true;
    return false;
  };
  if (wanted("models")) generateModels(dir);
  if (wanted("images")) generateImages(dir);
  if (wanted("sounds")) generateSounds(dir);
  return 0;
}
