// Where the installed game lies, found from the launcher's own place, so that the same files work under
// any prefix: /usr from the package, /usr/local from `cmake --install`, or a package unpacked anywhere.
#pragma once

#include <string>

struct InstallPaths {
  std::string gameBinary;     // the unchanged game, which reads ../Harrowquill2/ from its working folder
  std::string dataFolder;     // read-only data: shader/, textures/, models/, sounds/, config.cfg
  std::string defaultConfig;  // dataFolder's config.cfg, every player's first configuration

  // Fills the paths from the launcher's own location. False with the reason in error.
  bool find(std::string& error);
  // True when the game and its data are there to be used; otherwise error says what is missing.
  bool check(std::string& error) const;
};
