// Usage: assetgen <dir> [models|images|sounds|icons]...
// Writes the game's assets into <dir> (normally data/Harrowquill2); with no kind named, the models, images
// and sounds. The desktop icons are no game data and are asked for alone: assetgen packaging icons.
#include <cstdio>
#include <string>

#include "assetgen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assetgen <dir> [models|images|sounds|icons]...\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  auto wanted = [&](const char* kind) {
    if (argc == 2) return std::string(kind) != "icons";
    for (int i = 2; i < argc; ++i)
      if (std::string(argv[i]) == kind) return true;
    return false;
  };
  if (wanted("models")) generateModels(dir);
  if (wanted("images")) generateImages(dir);
  if (wanted("sounds")) generateSounds(dir);
  if (wanted("icons")) generateIcons(dir);
  return 0;
}
