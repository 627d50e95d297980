// The installed game's starter: lays out the player's own working tree under $XDG_DATA_HOME/harrowquill
// and starts the unchanged game in it. Anything wrong is said in one line on standard error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "install_paths.h"
#include "player_folder.h"
#include "player_tree.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int fail(const std::string& reason) {
  std::fprintf(stderr, "harrowquill: %s\n", reason.c_str());
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: %s (it takes no arguments; settings live in config.cfg)\n", argv[0]);
    return kUsage;
  }

  // The installed game and its data.
  InstallPaths install;
  std::string error;
  if (!install.find(error) || !install.check(error)) return fail(error);

  // The player's folder.
  std::string folder, notice;
  if (!choosePlayerFolder(folder, notice, error)) return fail(error);
  if (!notice.empty()) std::fprintf(stderr, "harrowquill: %s\n", notice.c_str());

  // The working tree.
  PlayerTree tree;
  if (!tree.open(folder, error) || !tree.linkData(install, error) || !tree.keepPlayerFiles(install, error) ||
      !tree.enter(error))
    return fail(error);

  // The game, from the tree's bin/.
  char name[] = "harrowquill";
  char* const arguments[] = {name, nullptr};
  execv(install.gameBinary.c_str(), arguments);
  return fail("cannot start " + install.gameBinary + ": " + std::strerror(errno));
}
