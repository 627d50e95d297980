/*
 * Makes the textures and icons folders and hands each path to its painters; mkdir creates one
 * level, so the parent must exist.
 */
#include <sys/stat.h>

#include "assetgen.h"
#include "image_gen.h"

void generateImages(const std::string& dataDir) {
  std::string dir = dataDir + "textures/";
  mkdir(dir.c_str(), 0755);
  paintSky(dir);
  paintFloors(dir);
  paintSigns(dir);
  paintEffects(dir);
  paintVehicle(dir);
  paintProps(dir);
  paintObstacles(dir);
}

void generateIcons(const std::string& iconDir) {
  std::string dir = iconDir + "icons/";
  mkdir(dir.c_str(), 0755);
  paintIcons(dir);
}
