// A game folder tree in /tmp for tests that start the game as a player does: bin/ (the working folder
// while the tree lives) and Harrowquill2/ with links to the shipped shaders and textures, its own
// config.cfg and a record of 0:0:0. Removed again, with everything the game wrote, when the tree goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class GameTree {
 public:
  // `switches`: the configuration after the folders and the window size, e.g. "fc 0 music 1 bloom 1".
  explicit GameTree(const std::string& switches) {
    namespace fs = std::filesystem;
    std::string name = (fs::temp_directory_path() / "hq-game-XXXXXX").string();
    root_ = mkdtemp(name.data());
    fs::create_directories(root_ / "bin");
    fs::create_directories(data());
    fs::create_directory_symlink(shipped() / "shader", data() / "shader");
    fs::create_directory_symlink(shipped() / "textures", data() / "textures");
    std::ofstream(data() / "config.cfg") << "mp " << (shipped() / "models").string() << "/\nsp "
                                         << (shipped() / "sounds").string() << "/\nwidth 800 height 600\n"
                                         << switches << "\n";
    std::ofstream(data() / "record.txt") << "0:0:0";
    previous_ = fs::current_path();
    fs::current_path(root_ / "bin");
  }
  ~GameTree() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  GameTree(const GameTree&) = delete;
  GameTree& operator=(const GameTree&) = delete;

  std::filesystem::path data() const { return root_ / "Harrowquill2"; }

 private:
  static std::filesystem::path shipped() {
    return std::filesystem::path(HQ_SOURCE_DIR) / "data" / "Harrowquill2";
  }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};
