// The per-player working tree that the unchanged game runs in:
//
//   <folder>/bin/                  the game's working folder
//   <folder>/Harrowquill2/         what the game reads as ../Harrowquill2/
//       shader, textures, ...      links to the installed data, renewed at every start
//       config.cfg                 the player's own, copied from the installed default once
//       record.txt, ghost.run,     the player's records, never replaced or removed here
//       courses/ ...               and anything else the game makes
//
// Everything below <folder> is reached through open folder descriptors without following links, so a link
// planted in the tree never leads the launcher, or the game's writes, outside it.
#pragma once

#include <string>

#include "install_paths.h"

class PlayerTree {
 public:
  PlayerTree() = default;
  ~PlayerTree();
  PlayerTree(const PlayerTree&) = delete;
  PlayerTree& operator=(const PlayerTree&) = delete;

  // Makes (mode 0700, like every XDG folder) and opens folder, bin/ and Harrowquill2/; each must be a real
  // folder of this user. False with a one-line reason in error.
  bool open(const std::string& folder, std::string& error);
  // Links every installed data entry into Harrowquill2/, so that a new package reaches the player at once,
  // and drops links of ours whose entry the package no longer has.
  bool linkData(const InstallPaths& install, std::string& error);
  // Checks the player's files (no links, the right kind) and makes the configuration and the record when
  // they are missing. Nothing that exists is ever changed.
  bool keepPlayerFiles(const InstallPaths& install, std::string& error);
  // Makes bin/ the working folder.
  bool enter(std::string& error) const;

 private:
  bool openInside(int parent, const std::string& parentPath, const std::string& name, int& fd,
                  std::string& error) const;
  void dropStaleLinks(const InstallPaths& install) const;

  std::string folder_;
  int folderFd_ = -1;
  int binFd_ = -1;
  int dataFd_ = -1;  // Harrowquill2/
};
