#include "player_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "folder_entry.h"

namespace {

constexpr const char* kDataFolderName = "Harrowquill2";
constexpr const char* kWorkingFolderName = "bin";

// The files the player (or the game on the player's behalf) writes. The game writes the record through a
// link at its name, so none of these may ever be a link.
enum class FirstContents { none, defaultConfig, noRecordYet };
struct PlayerEntry {
  const char* name;
  EntryKind kind;
  FirstContents made;  // what the launcher puts there when it is missing
};
constexpr PlayerEntry kPlayerEntries[] = {
    {"config.cfg", EntryKind::file, FirstContents::defaultConfig},
    {"record.txt", EntryKind::file, FirstContents::noRecordYet},
    {"ghost.run", EntryKind::file, FirstContents::none},  // made by the game with a record
    {"courses", EntryKind::folder, FirstContents::none},  // made by the game when it builds a course
    {"cache", EntryKind::folder, FirstContents::none},    // compressed textures, linked programs
};
constexpr const char* kNoRecordYet = "0:0:0\n";  // the game's own "no record yet"

bool isPlayerName(const std::string& name) {
  for (const PlayerEntry& entry : kPlayerEntries)
    if (name == entry.name) return true;
  return false;
}

void say(const std::string& line) {
  std::fprintf(stderr, "harrowquill: %s\n", line.c_str());
}

std::string kindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::folder:
      return "a folder";
    case EntryKind::file:
      return "a file";
    case EntryKind::link:
      return "a link";
    default:
      return "neither a file nor a folder";
  }
}

std::string plantedLink(const std::string& path, const std::string& target, const std::string& folder) {
  return path + " is a link to '" + target + "'; the game keeps its files inside " + folder +
         ", so remove the link";
}

bool ownedByMe(int fd) {
  struct stat entry {};
  return fstat(fd, &entry) == 0 && entry.st_uid == geteuid();
}

// Every missing folder on the way, 0700 as the XDG rules ask; the errno of the first failure is kept for
// the message should the folder still not open.
int makeFolders(const std::string& folder) {
  int failure = 0;
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string step = folder.substr(0, slash);
    if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST && failure == 0) failure = errno;
    if (slash == std::string::npos) break;
  }
  return failure;
}

std::set<std::string> installedEntries(const std::string& dataFolder) {
  std::set<std::string> names;
  DIR* listing = opendir(dataFolder.c_str());
  if (!listing) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && !isPlayerName(name)) names.insert(name);
  }
  closedir(listing);
  return names;
}

bool readWhole(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

}  // namespace

PlayerTree::~PlayerTree() {
  for (int fd : {dataFd_, binFd_, folderFd_})
    if (fd >= 0) close(fd);
}

bool PlayerTree::open(const std::string& folder, std::string& error) {
  folder_ = folder;
  // The folder itself may be a link the player made (records kept on another disk); below it, none is.
  const int failure = makeFolders(folder);
  folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) {
    error = "cannot make the folder for your records and settings, " + folder + ": " +
            std::strerror(failure ? failure : errno);
    return false;
  }
  if (!ownedByMe(folderFd_)) {
    error = folder + " belongs to another user, so your records and settings cannot be kept there";
    return false;
  }
  return openInside(folderFd_, folder, kWorkingFolderName, binFd_, error) &&
         openInside(folderFd_, folder, kDataFolderName, dataFd_, error);
}

bool PlayerTree::openInside(int parent, const std::string& parentPath, const std::string& name, int& fd,
                            std::string& error) const {
  const std::string path = parentPath + "/" + name;
  fd = openFolderAt(parent, name);
  if (fd >= 0) {
    if (ownedByMe(fd)) return true;
    error = path + " belongs to another user; move it away";
    return false;
  }
  const int cause = errno;
  EntryKind kind = EntryKind::missing;
  std::string ignored;
  if (lookAt(parent, name, kind, ignored) && kind == EntryKind::link)
    error = plantedLink(path, linkTarget(parent, name), folder_);
  else if (cause == ENOTDIR || cause == EEXIST)
    error = path + " is not a folder; move it away";
  else
    error = "cannot make " + path + ": " + std::strerror(cause);
  return false;
}

bool PlayerTree::linkData(const InstallPaths& install, std::string& error) {
  const std::string dataPath = folder_ + "/" + kDataFolderName;
  for (const std::string& name : installedEntries(install.dataFolder)) {
    const std::string target = install.dataFolder + "/" + name;
    EntryKind kind = EntryKind::missing;
    if (!lookAt(dataFd_, name, kind, error)) {
      error = "cannot look at " + dataPath + "/" + name + ": " + error;
      return false;
    }
    if (kind == EntryKind::link && linkTarget(dataFd_, name) == target) continue;
    if (kind != EntryKind::missing && kind != EntryKind::link) {
      say("keeping your own " + dataPath + "/" + name + " in place of the installed " + target);
      continue;
    }
    if (!placeLink(dataFd_, name, target, error)) {
      error = "cannot link " + dataPath + "/" + name + " to " + target + ": " + error;
      return false;
    }
  }
  dropStaleLinks(install);
  return true;
}

// A link into the data folder whose entry is gone was ours, from an older package.
void PlayerTree::dropStaleLinks(const InstallPaths& install) const {
  const int listingFd = dup(dataFd_);
  if (listingFd < 0) return;
  DIR* listing = fdopendir(listingFd);
  if (!listing) {
    close(listingFd);
    return;
  }
  const std::string ours = install.dataFolder + "/";
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    EntryKind kind = EntryKind::missing;
    std::string ignored;
    // A link at a player's name is no data link: keepPlayerFiles refuses it, and it stays for the player.
    if (isPlayerName(name) || !lookAt(dataFd_, name, kind, ignored) || kind != EntryKind::link) continue;
    const std::string target = linkTarget(dataFd_, name);
    struct stat named {};
    if (target.compare(0, ours.size(), ours) == 0 && lstat(target.c_str(), &named) != 0 && errno == ENOENT)
      unlinkat(dataFd_, name.c_str(), 0);
  }
  closedir(listing);
}

bool PlayerTree::keepPlayerFiles(const InstallPaths& install, std::string& error) {
  const std::string dataPath = folder_ + "/" + kDataFolderName;
  for (const PlayerEntry& wanted : kPlayerEntries) {
    const std::string path = dataPath + "/" + wanted.name;
    EntryKind kind = EntryKind::missing;
    if (!lookAt(dataFd_, wanted.name, kind, error)) {
      error = "cannot look at " + path + ": " + error;
      return false;
    }
    if (kind == EntryKind::link) {
      error = plantedLink(path, linkTarget(dataFd_, wanted.name), folder_);
      return false;
    }
    if (kind != EntryKind::missing && kind != wanted.kind) {
      error = path + " is " + kindName(kind) + " but should be " + kindName(wanted.kind) + "; move it away";
      return false;
    }
    if (kind != EntryKind::missing || wanted.made == FirstContents::none) continue;
    std::string contents = kNoRecordYet;
    if (wanted.made == FirstContents::defaultConfig && !readWhole(install.defaultConfig, contents)) {
      error = "cannot read the default configuration " + install.defaultConfig;
      return false;
    }
    if (!createFileOnce(dataFd_, wanted.name, contents, error)) {
      error = "cannot make " + path + ": " + error;
      return false;
    }
  }
  return true;
}

bool PlayerTree::enter(std::string& error) const {
  if (fchdir(binFd_) == 0) return true;
  error = "cannot enter " + folder_ + "/" + kWorkingFolderName + ": " + std::strerror(errno);
  return false;
}
