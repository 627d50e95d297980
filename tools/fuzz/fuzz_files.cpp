#include "tools/fuzz/fuzz_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

namespace {

constexpr char kPrefix[] = "hq-fuzz.";

void removeFolder(const std::string& folder) {
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      if (entry->d_name[0] != '.') std::remove((folder + "/" + entry->d_name).c_str());
    }
    closedir(listing);
  }
  rmdir(folder.c_str());
}

// libFuzzer often ends with _Exit, which runs no exit handler: folders of runs that are gone are
// cleared by the next run. A folder's name carries the id of the process that made it.
void removeFoldersOfEndedRuns(const std::string& parent) {
  DIR* listing = opendir(parent.c_str());
  if (!listing) return;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.rfind(kPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + sizeof kPrefix - 1, nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) removeFolder(parent + "/" + name);
  }
  closedir(listing);
}

std::string makeFolder() {
  const std::string parent = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  removeFoldersOfEndedRuns(parent);
  const std::string folder = parent + "/" + kPrefix + std::to_string(getpid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::perror(folder.c_str());
    std::abort();
  }
  return folder + "/";
}

// Runs at exit, after static objects may already be gone: it only uses the never-destroyed folder name.
void removeScratch() {
  removeFolder(scratchFolder());
}

}  // namespace

const std::string& scratchFolder() {
  // Never destroyed, so that the exit handler can still use it.
  static const std::string* folder = [] {
    auto* made = new std::string(makeFolder());
    std::atexit(removeScratch);
    return made;
  }();
  return *folder;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = scratchFolder() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace fuzz
