#include "install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

// Set by the build: the routes from the launcher's folder to the game and to its data.
#ifndef HQ_GAME_FROM_LAUNCHER
#error "HQ_GAME_FROM_LAUNCHER must name the game binary relative to the launcher's folder"
#endif
#ifndef HQ_DATA_FROM_LAUNCHER
#error "HQ_DATA_FROM_LAUNCHER must name the data folder relative to the launcher's folder"
#endif

namespace {

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The folder of the running program itself, after every link on the way: a link to the launcher in
// another folder (/usr/games/harrowquill, say) still finds the game beside the real file.
bool launcherFolder(std::string& folder, std::string& error) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) {
    error = std::string("cannot tell where the launcher is installed (/proc/self/exe: ") +
            std::strerror(errno) + ")";
    return false;
  }
  folder = parentOf(std::string(buffer, static_cast<size_t>(length)));
  return true;
}

// The route from folder, taken step by step: folder is the kernel's own path of the launcher's folder, with
// no link or ".." left in it, so a ".." step simply goes up one name. Paths stay readable in messages even
// where nothing exists.
std::string follow(std::string folder, const std::string& route) {
  size_t start = 0;
  while (start <= route.size()) {
    size_t end = route.find('/', start);
    if (end == std::string::npos) end = route.size();
    const std::string step = route.substr(start, end - start);
    if (step == "..")
      folder = parentOf(folder);
    else if (!step.empty() && step != ".")
      folder += (folder == "/" ? "" : "/") + step;
    start = end + 1;
  }
  return folder;
}

}  // namespace

bool InstallPaths::find(std::string& error) {
  std::string folder;
  if (!launcherFolder(folder, error)) return false;
  gameBinary = follow(folder, HQ_GAME_FROM_LAUNCHER);
  dataFolder = follow(folder, HQ_DATA_FROM_LAUNCHER);
  defaultConfig = dataFolder + "/config.cfg";
  return true;
}

bool InstallPaths::check(std::string& error) const {
  struct stat entry {};
  if (stat(dataFolder.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode)) {
    error = "the game's data is not installed: no folder " + dataFolder + "; reinstall the game";
    return false;
  }
  if (access(defaultConfig.c_str(), R_OK) != 0) {
    error = "the game's data is incomplete: cannot read " + defaultConfig + " (" + std::strerror(errno) +
            "); reinstall the game";
    return false;
  }
  if (stat(gameBinary.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode) ||
      access(gameBinary.c_str(), X_OK) != 0) {
    error = "the game is not installed: no program " + gameBinary + "; reinstall the game";
    return false;
  }
  return true;
}
