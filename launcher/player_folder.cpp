/*
 * Works out the player's folder from XDG_DATA_HOME, or failing that from HOME, as text alone:
 * nothing here touches the disk, so the folder may not exist yet.
 */
#include "player_folder.h"

#include <cstdlib>

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool absolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

}  // namespace

bool choosePlayerFolder(std::string& folder, std::string& notice, std::string& error) {
  const std::string dataHome = variable("XDG_DATA_HOME");
  if (absolute(dataHome)) {
    folder = dataHome + "/harrowquill";
    return true;
  }
  const std::string home = variable("HOME");
  if (!absolute(home)) {
    error = "no place for your records and settings: neither XDG_DATA_HOME nor HOME is an absolute path";
    return false;
  }
  folder = home + "/.local/share/harrowquill";
  // Unset and empty both arrive here as empty and pass without a notice; a value such as 'data'
  // gets one.
  if (!dataHome.empty())
    notice = "XDG_DATA_HOME '" + dataHome + "' is not an absolute path, so it is ignored; using " + folder;
  return true;
}
